/*
 * Builds the profile sheet's panels, keeps a working copy of the store's profile in step with the
 * fields, and saves that copy through the store. Each text edit calls `edited`, which copies the
 * texts into the copy and recomputes the field messages. Those messages stay hidden until `save`
 * first sets `m_showsErrors`. `save` validates and starts `runSave` detached; `runSave` awaits the
 * store and then either closes the sheet or shows the reason in the footer. `m_syncing` marks
 * programmatic writes to a field so they are not read back as edits. The security sheet is opened
 * and closed only through `setSecurityAction`.
 */
#include "signin/ProfileSheet.h"

#include "model/DetachedTask.h"
#include "session/LoginMemory.h"
#include "signin/AccountSecuritySheet.h"
#include "signin/AuthenticationForm.h"
#include "signin/RegistrationPayeeFields.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/AvatarEditor.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/PrefixedTextField.h"
#include "ui/ProfileFields.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ProfileSheet::ProfileSheet(WorkspaceStore *store, std::function<void()> signOut, QWidget *parent)
    : ProfileSheet(store, std::move(signOut), LoginMemory::shared(), parent)
{
}

ProfileSheet::ProfileSheet(WorkspaceStore *store, std::function<void()> signOut,
                           LoginMemory &memory, QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_signOut(std::move(signOut))
    , m_memory(memory)
    , m_isGuest(store ? store->isGuest() : true)
{
    const ProfileSheetMetrics &m = metrics();
    setWindowTitle(QStringLiteral("个人资料"));
    setFixedSize(m.width, m.height);
    // The working copy: the store's profile as it is when the sheet opens.
    if (store)
        m_profile = store->profile();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    EditorHeaderArguments header;
    header.title = QStringLiteral("个人资料");
    column->addWidget(new EditorHeader(header, this));

    auto *page = new ScrollablePage(this);
    page->column()->layout()->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    page->column()->layout()->setSpacing(m.spacing);
    m_scroll = page;

    // Account.
    auto *account = new Panel(QStringLiteral("账号"));
    m_username = new PrefixedTextField(QStringLiteral("@"));
    m_username->lineEdit()->setAccessibleName(QStringLiteral("用户名"));
    m_username->setText(m_profile.username);
    // Set after the initial text, so the filter works on what is typed from here on and not on the
    // stored username shown at open.
    m_username->lineEdit()->setValidator(
        new InputFilter(&normalizedUsernameInput, m_username->lineEdit()));
    m_usernameField = new FormField(QStringLiteral("用户名"), m_username);
    m_usernameField->setRequired(true);
    account->addWidget(m_usernameField);
    account->addWidget(new PaletteLabel(
        QStringLiteral("3–30 个字符，可使用英文字母、数字、句点及下划线；不区分大小写。"),
        roleColor(PaletteRole::secondaryText), uiFont(m.notePixelSize), TextWrap::wrap));
    m_email = new EmailField(m_profile.email.value_or(QString()), !m_isGuest);
    account->addWidget(m_email);
    page->addWidget(account);

    // Payee details.
    auto *payee = new Panel(QStringLiteral("收款人资料"));
    m_avatar = new AvatarEditor(m_profile);
    payee->addWidget(m_avatar);
    m_firstName = new ProfileField(QStringLiteral("名（英文）"), m_profile.firstName, true);
    m_lastName = new ProfileField(QStringLiteral("姓（英文）"), m_profile.lastName, !m_isGuest);
    // Both name fields share one filter for English names.
    for (ProfileField *name : {m_firstName, m_lastName}) {
        name->textField()->setValidator(
            new InputFilter(&RegistrationPayeeFields::normalizeEnglishName, name->textField()));
        payee->addWidget(name);
    }
    m_number = new MemberNumberField(m_profile.studentNumber, true);
    payee->addWidget(m_number);
    m_phone = new PrefixedTextField(QStringLiteral("+852"));
    m_phone->lineEdit()->setPlaceholderText(QStringLiteral("8 位手机号码"));
    m_phone->lineEdit()->setAccessibleName(QStringLiteral("FPS 手机号码"));
    m_phone->setText(m_profile.phone);
    m_phone->lineEdit()->setValidator(
        new InputFilter(&RegistrationPayeeFields::filterPhone, m_phone->lineEdit()));
    m_phoneField = new FormField(QStringLiteral("FPS 手机号码"), m_phone);
    m_phoneField->setRequired(true);
    payee->addWidget(m_phoneField);
    m_fpsName = new FPSNameField(m_profile.fpsName, true);
    payee->addWidget(m_fpsName);
    page->addWidget(payee);

    // Account security, only where there is a backend to ask.
    if (store && store->cloudAPI()) {
        m_securityPanel = new Panel(QStringLiteral("账户安全"));
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        auto *password = new AppButton(QStringLiteral("修改密码"));
        auto *deletion = new AppButton(QStringLiteral("注销账户"));
        deletion->setRole(ButtonRole::destructive);
        row->addWidget(password);
        row->addStretch(1);
        row->addWidget(deletion);
        m_securityPanel->addLayout(row);
        connect(password, &AppButton::clicked, this,
                [this] { setSecurityAction(SecurityAction::password); });
        connect(deletion, &AppButton::clicked, this,
                [this] { setSecurityAction(SecurityAction::deletion); });
        page->addWidget(m_securityPanel);
    }
    column->addWidget(page, 1);

    EditorFooterArguments footer;
    footer.buttonTitle = QStringLiteral("保存");
    footer.primaryKind = AppButtonKind::primary;
    if (m_signOut) {
        footer.leadingTitle = QStringLiteral("退出登录");
        footer.leadingAction = [this] {
            signOutNow();
        };
    }
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        save();
    };
    m_footer = new EditorFooter(std::move(footer), this);
    column->addWidget(m_footer);

    // Every text field goes to one handler, which rereads all of them except the e-mail. The
    // e-mail is copied by its own connection below, and the avatar by the editor's signal.
    for (QLineEdit *edit : std::initializer_list<QLineEdit *>{
             m_username->lineEdit(), m_email->textField(), m_firstName->textField(),
             m_lastName->textField(), m_number->textField(), m_phone->lineEdit(),
             m_fpsName->textField()})
        connect(edit, &QLineEdit::textChanged, this, &ProfileSheet::edited);
    // Any edit of the e-mail makes it present, an empty one included; an
    // address never touched keeps its absence.
    connect(m_email->textField(), &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_syncing)
            m_profile.email = text;
    });
    connect(m_avatar, &AvatarEditor::profileEdited, this, [this](const PayeeProfile &withAvatar) {
        // Only the avatar fields are taken, because the editor was built from the profile at open
        // and its other fields would overwrite later edits.
        m_profile.avatarData = withAvatar.avatarData;
        m_profile.avatarStorageKey = withAvatar.avatarStorageKey;
        refreshFieldErrors();
    });
}

const ProfileSheetMetrics &ProfileSheet::metrics()
{
    static const ProfileSheetMetrics m;
    return m;
}

std::optional<QString> ProfileSheet::fieldError(PayeeProfileField field) const
{
    // Before the first save no field shows a message, however invalid the copy is.
    if (!m_showsErrors)
        return std::nullopt;
    // Recomputed from the whole working copy on each call, so one `refreshFieldErrors` validates
    // the profile seven times, once per field.
    const QMap<PayeeProfileField, QString> errors =
        validationErrors(m_profile, m_isGuest, !m_isGuest);
    const auto it = errors.constFind(field);
    if (it == errors.constEnd())
        return std::nullopt;
    return *it;
}

void ProfileSheet::edited()
{
    // Ignores the write `save` makes to the username field, which would otherwise be read back
    // mid-update.
    if (m_syncing)
        return;
    m_profile.username = m_username->text();
    m_profile.firstName = m_firstName->text();
    m_profile.lastName = m_lastName->text();
    m_profile.studentNumber = m_number->text();
    m_profile.phone = m_phone->text();
    m_profile.fpsName = m_fpsName->text();
    refreshFieldErrors();
}

void ProfileSheet::refreshFieldErrors()
{
    const auto apply = [this](FormField *field, PayeeProfileField key) {
        const std::optional<QString> message = fieldError(key);
        // Only a changed message is set, so fields whose message is unchanged are left alone on
        // each keystroke.
        if (message != field->error())
            field->setError(message);
    };
    apply(m_usernameField, PayeeProfileField::username);
    apply(m_email, PayeeProfileField::email);
    apply(m_firstName, PayeeProfileField::firstName);
    apply(m_lastName, PayeeProfileField::lastName);
    apply(m_number, PayeeProfileField::studentNumber);
    apply(m_phoneField, PayeeProfileField::phone);
    apply(m_fpsName, PayeeProfileField::fpsName);
}

void ProfileSheet::save()
{
    if (m_busy)
        return;
    // The username is trimmed and lower-cased before validation, so " Ann.Lee " becomes "ann.lee".
    // The field is updated to match with `m_syncing` set, so that write is not taken for an edit.
    m_profile.username = m_profile.username.trimmed().toLower();
    m_syncing = true;
    setIfDifferent(m_username->lineEdit(), m_profile.username);
    m_syncing = false;

    // From here on, messages stay shown for the rest of the sheet's life.
    m_showsErrors = true;
    refreshFieldErrors();
    const QMap<PayeeProfileField, QString> errors =
        validationErrors(m_profile, m_isGuest, !m_isGuest);
    // A single problem shows its own message in the footer. Several show a summary built from
    // their count; three invalid fields, for example, give the summary for 3.
    if (errors.size() == 1) {
        setError(errors.first());
        return;
    }
    if (errors.size() > 1) {
        setError(AuthenticationText::problemSummary(int(errors.size())));
        return;
    }
    // Busy is set first, so a second press returns at the guard above while the store call runs.
    setBusy(true);
    startDetached(this, &ProfileSheet::runSave, m_profile);
}

QCoro::Task<> ProfileSheet::runSave(PayeeProfile profile)
{
    // Both are guarded across the await, since the sheet may be closed and deleted, and the store
    // destroyed, while the update runs.
    const QPointer<ProfileSheet> self(this);
    const QPointer<WorkspaceStore> store = m_store;
    bool saved = false;
    if (store)
        saved = co_await store->updateProfile(std::move(profile));
    // If the sheet is gone, nothing else is touched, including the store's persistence error.
    if (!self)
        co_return;
    if (saved) {
        // Closed while still busy: nothing may be pressed on the way out.
        accept();
        co_return;
    }
    // The store is rechecked because it may have been destroyed during the await. Its own reason
    // wins over the generic message.
    const std::optional<QString> reason = store ? store->persistenceError() : std::nullopt;
    setError(reason ? *reason : saveFailedMessage);
    // The footer shows the reason; the window's alert would only repeat it.
    if (reason)
        store->setPersistenceError(std::nullopt);
    // Re-enables the fields and footer so the user can correct the input and try again.
    setBusy(false);
}

void ProfileSheet::signOutNow()
{
    // Copied before accept, so the callback runs from a local copy even if closing ends the
    // sheet's life.
    const std::function<void()> signOut = m_signOut;
    accept();
    if (signOut)
        signOut();
}

void ProfileSheet::setSecurityAction(std::optional<SecurityAction> action)
{
    if (m_securityAction == action)
        return;
    // The old sheet is disconnected before it is rejected, so its finished signal no longer
    // reaches `securityFinished`.
    if (m_securitySheet) {
        m_securitySheet->disconnect(this);
        m_securitySheet->done(QDialog::Rejected);
        m_securitySheet = nullptr;
    }
    m_securityAction = action;
    // Clearing the action, or having no store, ends here with no sheet open.
    if (!action || !m_store)
        return;
    // Finishing a deletion closes this sheet as well and signs out where
    // this sheet can; the security sheet then makes sure the session ends.
    const QPointer<ProfileSheet> self(this);
    // Holds a guarded pointer, so the callback does nothing if it runs after this sheet is gone.
    auto signedOut = [self] {
        if (!self)
            return;
        const std::function<void()> signOut = self->m_signOut;
        self->accept();
        if (signOut)
            signOut();
    };
    auto *sheet = new AccountSecuritySheet(m_store, *action == SecurityAction::deletion,
                                           std::move(signedOut), m_memory, this);
    // The sheet deletes itself when closed; `m_securitySheet` is a QPointer, so it reads null
    // afterwards.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, &ProfileSheet::securityFinished);
    m_securitySheet = sheet;
    sheet->open();
}

void ProfileSheet::securityFinished()
{
    // Resets to none when the security sheet finishes, so the same action can be chosen again past
    // the equality check in `setSecurityAction`.
    m_securitySheet = nullptr;
    m_securityAction = std::nullopt;
}

void ProfileSheet::setBusy(bool busy)
{
    m_busy = busy;
    // While busy, the sheet cannot be dismissed and the scroll area's fields are disabled, so the
    // profile cannot be edited during the request.
    setDismissible(!busy);
    DisabledFocus::setPartEnabled(m_scroll, !busy);
    m_footer->setBusy(busy);
}

void ProfileSheet::setError(const QString &error)
{
    // Kept here as well as in the footer so that `error()` can report it.
    m_error = error;
    m_footer->setError(error);
}
