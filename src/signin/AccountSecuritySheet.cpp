/*
 * Builds a sheet that either changes the password or requests the account's deletion, sends the
 * request, and reports the result in an alert. The constructor lays out the form for one mode
 * only: a deletion gets a notice and a confirmation field, and a change gets the new and repeated
 * password fields. Field messages stay hidden until the first submit; after that every edit reruns
 * the checks. submit validates, marks the sheet busy and starts runRequest detached. runRequest
 * awaits AccountSecurity and then shows either the error or the result alert. Closing that alert
 * runs acknowledge, which accepts the sheet and, after a deletion, signs out.
 */
#include "signin/AccountSecuritySheet.h"
#include "ui/AppAlert.h"

#include "model/DetachedTask.h"
#include "model/Formatters.h"
#include "session/AccountSecurity.h"
#include "session/LoginMemory.h"
#include "signin/AuthenticationForm.h"
#include "store/WorkspaceStore.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/PaletteLabel.h"
#include "ui/SheetActionBar.h"

#include <QVBoxLayout>

namespace {
// One text serves both the field check and the request check, so both show the same message for an
// empty current password.
const QString currentMissing = QStringLiteral("请输入当前密码。");

UniformTextField *passwordField(const QString &name, const QString &placeholder, QWidget *parent)
{
    auto *field = new UniformTextField(parent);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(name);
    return field;
}

// Both bounds are inclusive, and the count comes from characterCount rather than from the QString
// length: 8 and 128 pass, while 7 and 129 fail.
bool newPasswordInRange(const QString &password)
{
    const qsizetype count = characterCount(password);
    return count >= 8 && count <= 128;
}
} // namespace

// Delegates to the full constructor with the app's shared remembered login.
AccountSecuritySheet::AccountSecuritySheet(WorkspaceStore *store, bool deleting,
                                           std::function<void()> signedOut, QWidget *parent)
    : AccountSecuritySheet(store, deleting, std::move(signedOut), LoginMemory::shared(), parent)
{
}

AccountSecuritySheet::AccountSecuritySheet(WorkspaceStore *store, bool deleting,
                                           std::function<void()> signedOut, LoginMemory &memory,
                                           QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_deleting(deleting)
    , m_signedOut(std::move(signedOut))
    , m_memory(memory)
{
    const AccountSecuritySheetMetrics &m = metrics();
    const QString title = deleting ? QStringLiteral("注销账户") : QStringLiteral("修改密码");
    setWindowTitle(title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetNoConstraint);

    EditorHeaderArguments header;
    header.title = title;
    column->addWidget(new EditorHeader(header, this));

    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    body->setSpacing(m.spacing);

    // Only the deletion form creates m_confirmation, and only the change form creates m_new,
    // m_repeated and their FormFields; the other pointers stay null, and later code tests them or
    // branches on m_deleting before using them.
    if (deleting) {
        body->addWidget(new DestructiveActionNotice(
            QStringLiteral("账户将立即停用"),
            QStringLiteral("申请后账户立即停用。7天内用原密码重新登录，可以撤销注销；7天后，账号、"
                           "个人报销、附件和收款资料将被永久删除。请先导出需要保留的材料，并交接"
                           "预算、成员组及开发者权限。"),
            m_body));
        // Without a store the username is empty, so the phrase to type is the prefix alone.
        const QString username = store ? store->profile().username : QString();
        m_confirmation = new ConfirmationTextField(QStringLiteral("请输入以下英文文字确认："),
                                                   deletionPhrase(username),
                                                   QStringLiteral("完整输入英文确认文字"), m_body);
        body->addWidget(m_confirmation);
    }

    m_current = passwordField(QStringLiteral("当前密码"), QStringLiteral("输入当前密码"), m_body);
    m_currentField = new FormField(QStringLiteral("当前密码"), m_current, m_body);
    m_currentField->setRequired(true);
    body->addWidget(m_currentField);
    // Typing reruns the checks, but until the first submit fieldErrors returns nothing, so no
    // message appears while the user first fills the form.
    connect(m_current, &QLineEdit::textChanged, this, &AccountSecuritySheet::refreshFieldErrors);

    if (!deleting) {
        m_new = passwordField(QStringLiteral("新密码"), QStringLiteral("8–128 位字符"), m_body);
        m_newField = new FormField(QStringLiteral("新密码"), m_new, m_body);
        m_newField->setRequired(true);
        m_repeated =
            passwordField(QStringLiteral("确认新密码"), QStringLiteral("再次输入新密码"), m_body);
        m_repeatedField = new FormField(QStringLiteral("确认新密码"), m_repeated, m_body);
        m_repeatedField->setRequired(true);
        body->addWidget(m_newField);
        body->addWidget(m_repeatedField);
        body->addWidget(
            new PaletteLabel(QStringLiteral("密码修改后，旧密码和其他设备的会话立即失效。"),
                             roleColor(PaletteRole::secondaryText), uiFont(m.notePixelSize),
                             TextWrap::wrap, m_body));
        for (UniformTextField *field : {m_new, m_repeated})
            connect(field, &QLineEdit::textChanged, this,
                    &AccountSecuritySheet::refreshFieldErrors);
    }
    column->addWidget(m_body);
    column->addStretch(1);

    EditorFooterArguments footer;
    footer.buttonTitle = deleting ? QStringLiteral("确认注销账户") : QStringLiteral("更新密码");
    footer.primaryKind = deleting ? AppButtonKind::danger : AppButtonKind::primary;
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        submit();
    };
    m_footer = new EditorFooter(std::move(footer), this);
    column->addWidget(m_footer);
    // Sizes the sheet to its content at the fixed sheet width; refreshFieldErrors repeats this
    // because messages change the field heights.
    fitHeightToContent(metrics().sheetWidth);
}

const AccountSecuritySheetMetrics &AccountSecuritySheet::metrics()
{
    static const AccountSecuritySheetMetrics m;
    return m;
}

QString AccountSecuritySheet::deletionPhrase(const QString &username)
{
    // For example, the username "lin" gives "I CONFIRM DELETE ACCOUNT @lin". The comparison in
    // submit is exact, so case and spacing must match.
    return QStringLiteral("I CONFIRM DELETE ACCOUNT @") + username;
}

QString AccountSecuritySheet::alertMessage(const std::optional<Date> &deletionDue,
                                           const QString &credentialWarning)
{
    // Without a due date, the password-change message is followed by the warning; an empty warning
    // adds nothing. With a date, the warning is not used at all.
    if (!deletionDue)
        return QStringLiteral("旧密码已失效。") + credentialWarning;
    return QStringLiteral("账户已停用，将于 ") + formatDateTime(*deletionDue) +
           QStringLiteral(" 后永久删除。在此之前用原密码重新登录，可以撤销注销。");
}

AccountSecuritySheet::FieldErrors AccountSecuritySheet::checkFields(bool deleting,
                                                                    const QString &currentPassword,
                                                                    const QString &newPassword,
                                                                    const QString &repeatedPassword)
{
    // The current password is checked in both modes. A deletion returns before the new-password
    // checks, so those messages stay absent. For example, new "abc" and repeated "" give the range
    // message and the repeat-again message.
    FieldErrors errors;
    if (currentPassword.isEmpty())
        errors.currentPassword = currentMissing;
    if (deleting)
        return errors;
    if (!newPasswordInRange(newPassword))
        errors.newPassword = newPassword.isEmpty() ? QStringLiteral("请输入新密码。")
                                                   : QStringLiteral("新密码须为 8 至 128 位。");
    if (repeatedPassword != newPassword)
        errors.repeatedPassword = repeatedPassword.isEmpty()
                                      ? QStringLiteral("请再次输入新密码。")
                                      : QStringLiteral("两次输入的新密码不一致。");
    return errors;
}

AccountSecuritySheet::FieldErrors AccountSecuritySheet::fieldErrors() const
{
    if (!m_showsErrors)
        return {};
    // In the deletion form m_new and m_repeated are null, so empty strings are passed; checkFields
    // returns before it reads them.
    return checkFields(m_deleting, m_current->text(), m_new ? m_new->text() : QString(),
                       m_repeated ? m_repeated->text() : QString());
}

void AccountSecuritySheet::refreshFieldErrors()
{
    const FieldErrors errors = fieldErrors();
    m_currentField->setError(errors.currentPassword);
    if (m_newField)
        m_newField->setError(errors.newPassword);
    if (m_repeatedField)
        m_repeatedField->setError(errors.repeatedPassword);
    fitHeightToContent(metrics().sheetWidth);
}

void AccountSecuritySheet::submit()
{
    // Presses that arrive while a request is running are ignored.
    if (m_busy)
        return;
    // From here on, messages show under the fields and follow every edit.
    m_showsErrors = true;
    refreshFieldErrors();

    const FieldErrors errors = fieldErrors();
    QStringList messages;
    for (const std::optional<QString> &message :
         {errors.currentPassword, errors.newPassword, errors.repeatedPassword})
        if (message)
            messages.append(*message);
    // One failing field shows its own message. Several are replaced by a summary with their count;
    // an empty current password plus mismatched new passwords gives problemSummary(2).
    if (messages.size() == 1) {
        setError(messages.first());
        return;
    }
    if (messages.size() > 1) {
        setError(AuthenticationText::problemSummary(int(messages.size())));
        return;
    }

    // The request's own checks, each stopping with its message.
    if (m_current->text().isEmpty()) {
        setError(currentMissing);
        return;
    }
    if (m_deleting) {
        const QString username = m_store ? m_store->profile().username : QString();
        // The typed phrase is checked only here, never by checkFields, so it produces a footer
        // error but no field message.
        if (m_confirmation->text() != deletionPhrase(username)) {
            setError(QStringLiteral("英文确认文字不匹配。"));
            return;
        }
    } else if (!newPasswordInRange(m_new->text()) || m_new->text() != m_repeated->text()) {
        setError(QStringLiteral("新密码须为8至128位，且两次输入一致。"));
        return;
    }

    // The sheet becomes undismissable and its body disabled before the request starts. runRequest
    // clears this on both the error path and the success path.
    setBusy(true);
    startDetached(this, &AccountSecuritySheet::runRequest);
}

QCoro::Task<> AccountSecuritySheet::runRequest()
{
    // The sheet can be destroyed while the request is awaited. The texts are read before the
    // await, and the guard below stops any member access after resuming.
    const QPointer<AccountSecuritySheet> self(this);
    const QString current = m_current->text();
    auto request =
        m_deleting
            ? AccountSecurity::deleteAccount(m_store, m_memory, current, m_confirmation->text())
            : AccountSecurity::changePassword(m_store, m_memory, current, m_new->text());
    const AccountSecurity::Outcome outcome = co_await std::move(request);
    if (!self)
        co_return;
    if (outcome.error) {
        setError(*outcome.error);
        setBusy(false);
        co_return;
    }
    // The due date is kept for alertMessage and for deletionDue().
    m_deletionDue = outcome.deletionDue;
    for (UniformTextField *field : {m_current, m_new, m_repeated})
        if (field)
            field->clear();
    // The warning is set only when the remembered password could not be forgotten; only the
    // password-change message appends it.
    if (!outcome.credentialsForgotten)
        m_credentialWarning = credentialWarningText;
    setBusy(false);
    showResult();
}

void AccountSecuritySheet::showResult()
{
    // Stays true while the alert is open, and acknowledge resets it.
    m_success = true;
    const QString title = m_deleting ? QStringLiteral("已申请注销") : QStringLiteral("密码已更新");
    AppAlert *alert =
        AppAlert::present(this, {title, alertMessage(m_deletionDue, m_credentialWarning), {}});
    // However the alert closes (its button or Escape), it is acknowledged.
    connect(alert, &QDialog::finished, this, &AccountSecuritySheet::acknowledge);
    m_alert = alert;
}

void AccountSecuritySheet::acknowledge()
{
    m_success = false;
    // m_deleting and m_store are also copied to locals, so nothing after accept reads a member of
    // a sheet that may be gone.
    const bool deleting = m_deleting;
    // Held here: closing deletes the sheet once control returns.
    const std::function<void()> signedOut = m_signedOut;
    const QPointer<WorkspaceStore> store = m_store;
    accept();
    // A password change ends here with the sheet accepted; it does not sign out.
    if (!deleting)
        return;
    if (signedOut)
        signedOut();
    // The client holds no token any more: whatever `signedOut` did, the
    // workspace must not stay open.
    if (store)
        store->requestSignOut();
}

void AccountSecuritySheet::setBusy(bool busy)
{
    m_busy = busy;
    // A busy sheet cannot be dismissed, so it cannot close while its request is still pending.
    setDismissible(!busy);
    DisabledFocus::setPartEnabled(m_body, !busy);
    m_footer->setBusy(busy);
}

void AccountSecuritySheet::setError(const QString &error)
{
    // Kept so that error() returns what the footer shows.
    m_error = error;
    m_footer->setError(error);
}
