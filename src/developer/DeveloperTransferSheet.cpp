/*
 * Implements the sheet for handing the developer role to another member. Picking a member calls
 * selectTarget, which rebuilds a confirmation field asking for that member's phrase. The footer's
 * confirm calls submitAction, which needs a password and an exact phrase before transferTask sends
 * a "transfer" developer action with the target, phrase and password. On success the sheet awaits
 * the completion callback and then accepts. While busy, the body, the footer and dismissal are all
 * locked.
 */
#include "developer/DeveloperTransferSheet.h"

#include "cloud/CloudAPI.h"
#include "ui/ChoiceMenu.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/FormField.h"
#include "ui/Palette.h"
#include "ui/SheetActionBar.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// Every fitHeightToContent call passes this width, so height is refitted at one fixed width
// whenever content changes.
constexpr int sheetWidth = 600;

// The body lies on the page background right to the sheet's edges, as the
// header and footer lie on theirs; the sheet's own frame line shows only
// where nothing covers it.
class TransferSheetBody : public QWidget {
public:
    explicit TransferSheetBody(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Palette::background());
    }
};
} // namespace

DeveloperTransferSheet::DeveloperTransferSheet(QList<DeveloperCandidate> candidates,
                                               std::shared_ptr<CloudAPI> api,
                                               std::function<QCoro::Task<>()> completed,
                                               QWidget *parent)
    : SheetDialog(parent)
    , m_candidates(std::move(candidates))
    , m_api(std::move(api))
    , m_completed(std::move(completed))
{
    setWindowTitle(u"转让开发者权限"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Keeps the layout from pinning the sheet's size; fitHeightToContent sizes it instead.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    EditorHeaderArguments header;
    header.title = u"转让开发者权限"_s;
    column->addWidget(new EditorHeader(header, this));

    m_body = new TransferSheetBody(this);
    m_body->setObjectName(u"transferSheetBody"_s);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(24, 24, 24, 24);
    m_bodyLayout->setSpacing(18);
    m_bodyLayout->addWidget(new DestructiveActionNotice(
        u"你将立即失去开发者权限"_s,
        u"新开发者将可以查看实例用量、暂停上传及再次转让权限。此操作不会转让 Cloudflare 账户所有权。"_s,
        m_body));

    // The placeholder has an empty id. Choosing it leaves no candidate selected, so no
    // confirmation field appears.
    QList<Choice> choices{{QString(), u"请选择团队成员"_s}};
    for (const DeveloperCandidate &candidate : std::as_const(m_candidates))
        choices.append({candidate.id, candidate.name + u"（@"_s + candidate.username + u"）"_s});
    m_picker = new ChoiceMenu(u"转让给"_s, choices, QString(), m_body);
    m_picker->setAccessibleName(u"转让给"_s);
    m_bodyLayout->addWidget(new FormField(u"转让给"_s, m_picker, m_body));
    connect(m_picker, &ChoiceMenu::selectionChanged, this, &DeveloperTransferSheet::selectTarget);

    m_password = new UniformTextField(m_body);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(u"输入你的当前密码"_s);
    m_password->setAccessibleName(u"当前密码"_s);
    m_passwordField = new FormField(u"当前密码"_s, m_password, m_body);
    m_passwordField->setRequired(true);
    m_bodyLayout->addWidget(m_passwordField);
    // The password error updates on each keystroke, but only after a first submit has set
    // m_showsErrors.
    connect(m_password, &QLineEdit::textChanged, this,
            &DeveloperTransferSheet::refreshPasswordError);
    column->addWidget(m_body);
    column->addStretch(1);

    EditorFooterArguments footer;
    footer.buttonTitle = u"确认转让"_s;
    footer.primaryKind = AppButtonKind::danger;
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        submitAction();
    };
    m_footer = new EditorFooter(std::move(footer), this);
    column->addWidget(m_footer);
    fitHeightToContent(sheetWidth);
}

// For username "li" the phrase is "TRANSFER DEVELOPER TO @li", compared case-sensitively in
// submitAction.
QString DeveloperTransferSheet::confirmationPhrase(const QString &username)
{
    return u"TRANSFER DEVELOPER TO @"_s + username;
}

std::optional<DeveloperCandidate> DeveloperTransferSheet::selectedCandidate() const
{
    for (const DeveloperCandidate &candidate : m_candidates) {
        if (candidate.id == m_target)
            return candidate;
    }
    return std::nullopt;
}

void DeveloperTransferSheet::selectTarget(const QString &id)
{
    m_target = id;
    // The picker is touched only when it differs, so a call that came from the picker does not set
    // the same value back.
    if (m_picker->selection() != id)
        m_picker->setSelection(id);
    rebuildConfirmation();
}

void DeveloperTransferSheet::rebuildConfirmation()
{
    // The typed phrase outlives a change of member; it matches only the new
    // member's phrase.
    if (m_confirmation) {
        m_confirmationText = m_confirmation->text();
        // deleteLater removes the old field after the event loop returns. Nulling the pointer at
        // once means a submit in between sees no field.
        m_confirmation->deleteLater();
        m_confirmation = nullptr;
    }
    if (const std::optional<DeveloperCandidate> candidate = selectedCandidate()) {
        m_confirmation = new ConfirmationTextField(u"请输入以下英文文字确认："_s,
                                                   confirmationPhrase(candidate->username),
                                                   u"完整输入英文确认文字"_s, m_body);
        m_confirmation->setText(m_confirmationText);
        // Index 2 places the field after the notice (0) and the picker's field (1), and before the
        // password.
        m_bodyLayout->insertWidget(2, m_confirmation);
    }
    fitHeightToContent(sheetWidth);
}

void DeveloperTransferSheet::refreshPasswordError()
{
    const bool missing = m_showsErrors && m_password->text().isEmpty();
    m_passwordField->setError(missing ? std::optional<QString>(passwordMissing) : std::nullopt);
}

void DeveloperTransferSheet::submitAction()
{
    if (m_busy)
        return;
    m_showsErrors = true;
    refreshPasswordError();
    const QString password = m_password->text();
    // An empty password stops here, before the member or phrase is checked.
    if (password.isEmpty()) {
        setError(passwordMissing);
        return;
    }
    const std::optional<DeveloperCandidate> candidate = selectedCandidate();
    const QString typed = m_confirmation ? m_confirmation->text() : QString();
    // A missing client, no chosen member, or a phrase typed for another member all end in
    // confirmationMissing.
    if (m_api && candidate && typed == confirmationPhrase(candidate->username)) {
        setBusy(true);
        transferTask(candidate->id, typed, password);
        return;
    }
    setError(confirmationMissing);
}

QCoro::Task<> DeveloperTransferSheet::transferTask(QString targetID, QString confirmation,
                                                   QString password)
{
    QPointer<DeveloperTransferSheet> self(this);
    std::shared_ptr<CloudAPI> api = m_api;
    QMap<QString, QString> fields{
        {u"targetID"_s, targetID}, {u"confirmation"_s, confirmation}, {u"password"_s, password}};
    // This clears only the local copy; the map still carries the password into the request.
    password.clear();
    const CloudResult<Success> result =
        co_await api->developerAction(u"transfer"_s, std::move(fields), std::nullopt);
    if (!self)
        co_return;
    if (!result) {
        setError(result.error().description());
        setBusy(false);
        co_return;
    }
    // On success the password field is emptied before the callback runs.
    m_password->clear();
    if (m_completed) {
        std::function<QCoro::Task<>()> completed = m_completed;
        co_await completed();
        if (!self)
            co_return;
    }
    // Busy to the end: the sheet is going.
    accept();
}

void DeveloperTransferSheet::setBusy(bool busy)
{
    m_busy = busy;
    // While busy the sheet cannot be dismissed, so it stays open until the request returns.
    setDismissible(!busy);
    DisabledFocus::setPartEnabled(m_body, !busy);
    m_footer->setBusy(busy);
}

void DeveloperTransferSheet::setError(const QString &error)
{
    m_error = error;
    m_footer->setError(error);
    // The footer's error changes its height, so the sheet's height is refitted.
    fitHeightToContent(sheetWidth);
}
