#include "people/JoinApplicationsPanel.h"

#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "people/PeopleWidgets.h"
#include "store/WorkspaceStore.h"
#include "ui/AppButton.h"
#include "ui/ContentUnavailableView.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/DisabledFocus.h"
#include "ui/MemberIdentity.h"
#include "ui/PaintedButton.h"
#include "ui/Panel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// While an approval runs, the panel holds the keyboard in place of the row
// it rebuilds: assistive technology hears it by its name and description
// ("处理中…") as a busy part of the page, not as an unnamed pane it passes
// over.
class JoinApplicationsPanelAccessible : public QAccessibleWidget {
public:
    explicit JoinApplicationsPanelAccessible(JoinApplicationsPanel *panel)
        : QAccessibleWidget(panel, QAccessible::Client)
    {
    }

    QAccessible::Role role() const override
    {
        return panel()->busyID() ? QAccessible::Section : QAccessible::Client;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (panel()->busyID())
            state.busy = true;
        return state;
    }

private:
    JoinApplicationsPanel *panel() const { return static_cast<JoinApplicationsPanel *>(widget()); }
};

QAccessibleInterface *joinApplicationsPanelFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("JoinApplicationsPanel") && object && object->isWidgetType())
        return new JoinApplicationsPanelAccessible(static_cast<JoinApplicationsPanel *>(object));
    return nullptr;
}
} // namespace

JoinApplicationsPanel::JoinApplicationsPanel(WorkspaceStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    static const bool heard = [] {
        QAccessible::installFactory(joinApplicationsPanelFactory);
        return true;
    }();
    Q_UNUSED(heard);
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, this, [this] { rebuild(); });
    rebuild();
}

QString JoinApplicationsPanel::targetText(const WorkspaceStore &store,
                                          const JoinApplication &application)
{
    if (!application.groupID)
        return u"加入团队："_s + store.teamDisplayName();
    for (const MemberGroup &group : store.memberGroups())
        if (group.id == *application.groupID)
            return u"加入成员组："_s + group.name;
    return u"加入成员组：成员组"_s;
}

QCoro::Task<> JoinApplicationsPanel::approve(JoinApplication application)
{
    QPointer<JoinApplicationsPanel> self(this);
    QPointer<WorkspaceStore> store = m_store;
    if (!store || m_busyID)
        co_return;
    // The rows wait while the decision runs; the keyboard stays here rather
    // than wandering off to the next control of the window.
    QWidget *focused = window()->focusWidget();
    const bool hadFocus = focused && isAncestorOf(focused);
    const auto *pressed = qobject_cast<const PaintedButton *>(focused);
    m_focusShows = hadFocus && pressed && pressed->hasVisibleFocus();
    if (hadFocus) {
        // Meanwhile it is the page's control with the keyboard, not a part
        // that parked it: the page would hand a parked keyboard on to
        // whatever stands where the pressed button stood.
        setFocusPolicy(Qt::ClickFocus);
        setFocus(Qt::OtherFocusReason);
    }
    m_busyID = application.userID;
    rebuild();
    TeamMutation mutation;
    mutation.userID = application.userID;
    mutation.approve = true;
    const bool decided = co_await store->performTeamAction(u"review"_s, std::move(mutation));
    if (!self)
        co_return;
    holdWhileRebuilt();
    setFocusPolicy(Qt::NoFocus);
    m_busyID.reset();
    rebuild();
    // The keyboard taken elsewhere meanwhile (by the user, or by the page
    // whose empty state replaced the panel) stays there.
    if (!hadFocus || window()->focusWidget() != this)
        co_return;
    const Qt::FocusReason reason = m_focusShows ? Qt::TabFocusReason : Qt::OtherFocusReason;
    if (decided)
        emit decisionMade(reason);
    else
        focusApprovalLater(application.userID, reason);
}

void JoinApplicationsPanel::focusApprovalLater(const QUuid &userID, Qt::FocusReason reason)
{
    // Refused: back on the same request's "通过", once the new rows show
    // (from the event loop).
    QPointer<JoinApplicationsPanel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, userID, reason] {
            if (!self || self->window()->focusWidget() != self)
                return;
            if (QWidget *button = self->m_approveButtons.value(userID))
                button->setFocus(reason);
        },
        Qt::QueuedConnection);
}

QCoro::Task<std::optional<QString>>
JoinApplicationsPanel::confirmRejection(JoinApplication application)
{
    QPointer<WorkspaceStore> store = m_store;
    if (!store)
        co_return rejectFailedMessage;
    TeamMutation mutation;
    mutation.userID = application.userID;
    mutation.approve = false;
    const bool done = co_await store->performTeamAction(u"review"_s, std::move(mutation));
    if (done)
        co_return std::nullopt;
    if (store && store->persistenceError())
        co_return *store->persistenceError();
    co_return rejectFailedMessage;
}

void JoinApplicationsPanel::openRejection(const JoinApplication &application)
{
    DestructiveConfirmationArguments confirmation;
    confirmation.title = u"拒绝加入申请"_s;
    confirmation.warning = u"此申请将不会通过"_s;
    confirmation.message =
        u"拒绝后，申请人无法通过这次申请加入团队或成员组。如需再次加入，需要重新提交申请。"_s;
    confirmation.confirmationPrompt = u"请输入以下名称确认："_s;
    confirmation.confirmationPlaceholder = u"完整输入名称"_s;
    confirmation.buttonTitle = u"拒绝申请"_s;
    QPointer<JoinApplicationsPanel> self(this);
    // The sheet would hand the keyboard back to the rejected request's
    // place, a decision of the next one.
    confirmation.completed = [self] {
        if (self && self->isVisible())
            emit self->decisionMade(Qt::OtherFocusReason);
    };
    confirmation.confirm = [self, application](QString) -> QCoro::Task<std::optional<QString>> {
        if (!self)
            co_return rejectFailedMessage;
        co_return co_await self->confirmRejection(application);
    };
    DestructiveConfirmationSheet::present(std::move(confirmation), this);
}

bool JoinApplicationsPanel::holdWhileRebuilt()
{
    if (!m_busyID)
        return false;
    if (QWidget *now = window()->focusWidget();
        now && now != this && isAncestorOf(now) && now->focusPolicy() == Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    return window()->focusWidget() == this;
}

void JoinApplicationsPanel::rebuild()
{
    // While an approval runs with the keyboard here, it rests on the panel
    // for the moment the rows are replaced, then over the new "处理中…".
    const bool waitsHere = holdWhileRebuilt();
    clearLayoutLater(m_layout);
    m_approveButtons.clear();
    if (!m_store)
        return;
    const QList<JoinApplication> applications = m_store->reviewableJoinApplications();
    // The keyboard waits on the panel itself while an approval runs: it is
    // heard as the list it stands for, and as busy.
    const QString title = u"待处理的加入申请 (%1)"_s.arg(applications.size());
    setAccessibleName(applications.isEmpty() ? u"没有待处理的加入申请"_s : title);
    setAccessibleDescription(m_busyID ? u"处理中…"_s : QString());
    if (applications.isEmpty()) {
        auto *panel = new Panel(QString(), this);
        auto *empty = new ContentUnavailableView(
            u"没有待处理的加入申请"_s, u"checkmark.circle"_s,
            u"团队和成员组的加入申请会出现在这里，仅显示你有权审核的申请。"_s, panel);
        panel->addWidget(empty);
        m_layout->addWidget(panel);
        return;
    }
    auto *panel = new Panel(title, this);
    for (const JoinApplication &application : applications) {
        auto *row = new QWidget(panel);
        DisabledFocus::setPartEnabled(row, !m_busyID);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(14);
        if (application.profile)
            line->addWidget(new MemberIdentity(*application.profile, row));
        else
            line->addWidget(new PaletteLabel(u"待加入成员"_s, roleColor(PaletteRole::primaryText),
                                             uiFont(14, QFont::Medium), TextWrap::singleLine, row));
        line->addStretch(1);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(5);
        auto *target = peopleSecondaryText(targetText(*m_store, application), 13, row);
        target->setTextAlignment(Qt::AlignRight);
        texts->addWidget(target);
        auto *date = peopleSecondaryText(
            formatDate(Date::fromSecondsSince1970(application.createdAt)), 12, row);
        date->setTextAlignment(Qt::AlignRight);
        texts->addWidget(date);
        line->addLayout(texts);
        // Read out of their row, the buttons of every row would sound alike:
        // each names the applicant it decides.
        const QString applicant =
            application.profile ? fullName(*application.profile) : u"待加入成员"_s;
        auto *reject = new AppButton(u"拒绝"_s, AppButtonStyle{AppButtonKind::danger}, row);
        reject->setAccessibleName(rejectName(applicant));
        connect(reject, &QAbstractButton::clicked, this,
                [this, application] { openRejection(application); });
        line->addWidget(reject);
        const bool running = m_busyID == application.userID;
        auto *approveButton = new AppButton(running ? u"处理中…"_s : u"通过"_s,
                                            AppButtonStyle{AppButtonKind::primary}, row);
        // Heard as shown: while it runs, "处理中…", described by what it does.
        approveButton->setAccessibleName(running ? u"处理中…"_s : approveName(applicant));
        if (running)
            approveButton->setAccessibleDescription(approveName(applicant));
        connect(approveButton, &QAbstractButton::clicked, this,
                [this, application] { approve(application); });
        line->addWidget(approveButton);
        m_approveButtons.insert(application.userID, approveButton);
        panel->addWidget(row);
    }
    m_layout->addWidget(panel);
    // The card is as tall as its rows, which stack from the top however
    // tall the page around it is.
    m_layout->addStretch(1);
    if (waitsHere && isVisible()) {
        // Shown now rather than on the layout's next turn, so that the
        // keyboard finds the running row where the pressed "通过" stood.
        panel->show();
        if (QWidget *running = m_approveButtons.value(*m_busyID))
            DisabledFocus::waitFor(running, m_focusShows);
    }
}
