/*
 * Builds the create-or-apply team sheet and runs its single request. The constructor lays out a
 * header, a body holding the one field, the hint and, when applying, the example code, then a
 * footer whose save calls submit. submit trims the text and turns on field errors. When the text
 * is not empty, it marks the sheet busy and starts runAction. runAction hands a TeamMutation to
 * the store, then either accepts the sheet or shows the store's reason (or failureMessage) and
 * clears busy. Each change to an error line refits the sheet's height at the fixed width.
 */
#include "signin/TeamAccountActionSheet.h"

#include "model/DetachedTask.h"
#include "model/TeamMutation.h"
#include "store/WorkspaceStore.h"
#include "ui/DisabledFocus.h"
#include "ui/EditorHeader.h"
#include "ui/PaletteLabel.h"
#include "ui/ProfileFields.h"
#include "ui/SheetActionBar.h"

#include <QFontDatabase>
#include <QVBoxLayout>

TeamAccountActionSheet::TeamAccountActionSheet(WorkspaceStore *store, TeamAccountAction action,
                                               QWidget *parent)
    : SheetDialog(parent)
    , m_store(store)
    , m_action(action)
    , m_texts(texts(action))
{
    const TeamAccountActionSheetMetrics &m = metrics();
    setWindowTitle(m_texts.title);
    setAccessibleName(m_texts.title);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Sized to the content at the fixed width by fitHeight.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    EditorHeaderArguments header;
    header.title = m_texts.title;
    column->addWidget(new EditorHeader(header, this));

    // The field, hint and example share this one parent, so setBusy can disable them all at once.
    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(m.padding, m.padding, m.padding, m.padding);
    body->setSpacing(m.spacing);
    // Typed text is taken as it is: no filter on this field.
    m_field = new ProfileField(m_texts.fieldTitle, QString(), true, std::nullopt, m_body);
    body->addWidget(m_field);
    m_hint = new PaletteLabel(m_texts.hint, roleColor(PaletteRole::secondaryText),
                              uiFont(m.hintPixelSize), TextWrap::wrap, m_body);
    body->addWidget(m_hint);
    if (m_texts.example) {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(m.examplePixelSize);
        mono.setWeight(QFont::Medium);
        m_example = new PaletteLabel(*m_texts.example, roleColor(PaletteRole::accent), mono,
                                     TextWrap::wrap, m_body);
        body->addWidget(m_example);
    }
    column->addWidget(m_body);
    // The stretch takes any spare height, which keeps the footer at the bottom.
    column->addStretch(1);

    EditorFooterArguments footer;
    footer.buttonTitle = m_texts.buttonTitle;
    footer.primaryKind = AppButtonKind::primary;
    footer.cancel = [this] {
        reject();
    };
    footer.save = [this] {
        submit();
    };
    m_footer = new EditorFooter(std::move(footer), this);
    column->addWidget(m_footer);

    // Each keystroke rechecks the field's message, so the empty-field line goes away once text
    // appears. The line shows only after the first submit has set m_showsErrors.
    connect(m_field, &ProfileField::textChanged, this, [this] { refreshFieldError(); });
    m_field->textField()->setFocus();
    // The layout puts no constraint on the sheet's size, so the height is set here from the
    // content at the fixed width.
    fitHeightToContent(metrics().sheetWidth);
}

const TeamAccountActionSheetMetrics &TeamAccountActionSheet::metrics()
{
    static const TeamAccountActionSheetMetrics m;
    return m;
}

TeamAccountActionTexts TeamAccountActionSheet::texts(TeamAccountAction action)
{
    // Only create returns from inside the switch; apply breaks out to the return below.
    switch (action) {
    case TeamAccountAction::create:
        return {
            .title = QStringLiteral("新建团队"),
            .fieldTitle = QStringLiteral("团队名称"),
            .hint = QStringLiteral("你将成为新团队的首位管理员。已有团队不受影响，可以随时切换。"),
            .example = std::nullopt,
            .buttonTitle = QStringLiteral("创建团队"),
            .emptyFieldMessage = QStringLiteral("请填写团队名称。"),
        };
    case TeamAccountAction::apply:
        break;
    }
    return {
        .title = QStringLiteral("通过邀请码申请加入"),
        .fieldTitle = QStringLiteral("邀请码"),
        .hint = QStringLiteral("支持团队或成员组邀请码。申请通过前不会开放新团队的预算资料。"),
        .example = QStringLiteral("例如 ") + exampleCode,
        .buttonTitle = QStringLiteral("提交申请"),
        .emptyFieldMessage = QStringLiteral("请填写邀请码。"),
    };
}

QString TeamAccountActionSheet::value() const
{
    return m_field->text();
}

std::optional<QString> TeamAccountActionSheet::fieldError() const
{
    // Example: before the first submit, an empty field gives nullopt. After it, "   " trims to
    // empty and the message is returned.
    if (!m_showsErrors || !value().trimmed().isEmpty())
        return std::nullopt;
    return m_texts.emptyFieldMessage;
}

void TeamAccountActionSheet::submit()
{
    // A press while a request is running does nothing.
    if (m_busy)
        return;
    const QString text = value().trimmed();
    // The field's error line fades in on its own.
    m_showsErrors = true;
    // The field's own line is refreshed before the emptiness check, so on empty text it shows
    // together with the footer's error.
    refreshFieldError();
    if (text.isEmpty()) {
        setError(m_texts.emptyFieldMessage);
        return;
    }
    // An earlier failure stays visible while this request runs.
    setBusy(true);
    // submit does not wait for the result; busy stays set until runAction clears it or the sheet
    // is accepted.
    startDetached(this, &TeamAccountActionSheet::runAction, text);
}

QCoro::Task<> TeamAccountActionSheet::runAction(QString text)
{
    // Both pointers are QPointers so they can be tested after the await, since the sheet or the
    // store may be destroyed while the request runs.
    QPointer<TeamAccountActionSheet> self(this);
    QPointer<WorkspaceStore> store = m_store;
    if (!store) {
        setError(failureMessage);
        setBusy(false);
        co_return;
    }
    TeamMutation mutation;
    // The trimmed text goes into name for create and into code for apply; every other mutation
    // field stays unset.
    if (m_action == TeamAccountAction::create)
        mutation.name = std::move(text);
    else
        mutation.code = std::move(text);
    const QString name = teamAccountActionName(m_action);
    QCoro::Task<bool> request = store->performTeamAction(name, std::move(mutation));
    const bool done = co_await std::move(request);
    // Once the sheet is gone, no member may be touched, so the coroutine just ends.
    if (!self)
        co_return;
    if (done) {
        // Busy to the end: the sheet is going.
        accept();
        co_return;
    }
    // The store may have been destroyed during the await; without it there is no reason, and
    // failureMessage is shown.
    std::optional<QString> reason = store ? store->persistenceError() : std::nullopt;
    setError(reason ? *reason : failureMessage);
    // The sheet shows the reason; the window's alert would only repeat it.
    if (reason)
        store->setPersistenceError(std::nullopt);
    setBusy(false);
}

void TeamAccountActionSheet::setBusy(bool busy)
{
    // Dismissal, the footer and the body's controls switch together, so a busy sheet can neither
    // be closed nor edited through them.
    m_busy = busy;
    setDismissible(!busy);
    m_footer->setBusy(busy);
    DisabledFocus::setPartEnabled(m_body, !busy);
}

void TeamAccountActionSheet::setError(const QString &error)
{
    m_error = error;
    // The footer's error line can change the content's height, so the sheet is refitted.
    m_footer->setError(error);
    fitHeightToContent(metrics().sheetWidth);
}

void TeamAccountActionSheet::refreshFieldError()
{
    const std::optional<QString> message = fieldError();
    // When the message has not changed, the field is left as it is and no refit happens.
    if (message == m_field->error())
        return;
    m_field->setError(message);
    fitHeightToContent(metrics().sheetWidth);
}
