#include "app/WorkspaceWindowRules.h"

#include "cloud/CloudAPI.h"
#include "model/Date.h"
#include "model/Json.h"
#include "store/WorkspaceStore.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace WorkspaceWindowRules {

namespace {
using enum WorkspacePage;

bool listsAdministrator(const MemberGroup &group, const QUuid &accountID)
{
    if (group.administratorIDs)
        return group.administratorIDs->contains(accountID);
    return group.ownerID == accountID;
}

// Activity kinds the notification feed turns into items.
const QSet<QString> &feedActivityKinds()
{
    static const QSet<QString> kinds{
        QStringLiteral("team.joined"),         QStringLiteral("team.rejected"),
        QStringLiteral("team.admin"),          QStringLiteral("team.adminRemoved"),
        QStringLiteral("team.removed"),        QStringLiteral("memberGroup.joined"),
        QStringLiteral("memberGroup.admin"),   QStringLiteral("budget.joined"),
        QStringLiteral("budget.left"),         QStringLiteral("budget.admin"),
        QStringLiteral("budget.adminRemoved"), QStringLiteral("budget.limit"),
        QStringLiteral("group.limit"),         QStringLiteral("claim.allowance"),
        QStringLiteral("claim.edited"),        QStringLiteral("budget.ended"),
        QStringLiteral("budget.reopened"),     QStringLiteral("budget.deadline"),
        QStringLiteral("payout.received"),
    };
    return kinds;
}

// Bursts of like budget activities (one action over every batch of a
// batched budget) make one feed item; the key tells them apart.
QString activityMergeKey(const Activity &activity)
{
    const bool merges = activity.groupID && (activity.kind == QLatin1String("budget.joined") ||
                                             activity.kind == QLatin1String("budget.admin"));
    if (!merges)
        return Json::uuidText(activity.id);
    const QString actor = activity.actorID ? Json::uuidText(*activity.actorID) : QString();
    const auto minute = static_cast<qint64>(std::trunc(activity.createdAt / 60));
    return activity.kind + Json::uuidText(*activity.groupID) + actor + QString::number(minute);
}
} // namespace

bool administersBudget(const WorkspaceStore &store)
{
    const QUuid me = store.profile().accountID;
    for (const Budget &budget : store.budgets()) {
        if (budget.administratorIDs.contains(me))
            return true;
    }
    return false;
}

bool managesTeam(const WorkspaceStore &store)
{
    return store.team() && store.team()->canManage;
}

bool administersMemberGroup(const WorkspaceStore &store)
{
    const QUuid me = store.profile().accountID;
    for (const MemberGroup &group : store.memberGroups()) {
        if (listsAdministrator(group, me))
            return true;
    }
    return false;
}

QList<WorkspacePage> visiblePages(const WorkspaceStore &store)
{
    const bool budgetAdmin = administersBudget(store);
    const bool teamManager = managesTeam(store);
    const bool guest = store.isGuest();
    QList<WorkspacePage> pages;
    for (WorkspacePage page : allWorkspacePages()) {
        bool shown = false;
        switch (page) {
        case notifications:
        case overview:
        case payouts:
        case people:
            shown = true;
            break;
        case budgets:
            shown = guest || teamManager || budgetAdmin;
            break;
        case approvals:
            shown = budgetAdmin || guest || teamManager || administersMemberGroup(store);
            break;
        case reports:
        case disbursements:
        case claimLedger:
            shown = budgetAdmin;
            break;
        case developer:
            shown = store.isDeveloper();
            break;
        }
        if (shown)
            pages.append(page);
    }
    return pages;
}

WorkspacePage selectedPage(const std::optional<WorkspacePage> &chosen,
                           const QList<WorkspacePage> &visible)
{
    if (chosen && visible.contains(*chosen))
        return *chosen;
    return overview;
}

QMap<WorkspacePage, int> badges(const WorkspaceStore &store)
{
    const QString me = store.profile().username;
    int changesRequested = 0;
    for (const Claim &claim : store.claims()) {
        if (claim.payee.username == me && claim.status == ClaimStatus::changesRequested)
            ++changesRequested;
    }
    return {
        {notifications, unreadNotificationCount(store)},
        {approvals,
         submittedManagedClaimCount(store) + int(reviewableJoinApplications(store).size())},
        {overview, changesRequested},
    };
}

QString detailIdentity(const WorkspaceStore &store, WorkspacePage selected)
{
    const QString team = store.teamID() ? *store.teamID() : QStringLiteral("guest");
    return team + QLatin1Char('-') + workspacePageTitle(selected);
}

bool isManagementPage(WorkspacePage page)
{
    switch (page) {
    case budgets:
    case approvals:
    case reports:
    case disbursements:
    case claimLedger:
        return true;
    default:
        return false;
    }
}

bool startsSection(const QList<WorkspacePage> &pages, qsizetype index)
{
    if (index <= 0 || index >= pages.size())
        return false;
    const WorkspacePage page = pages.at(index);
    if (page == people || page == developer)
        return true;
    return isManagementPage(page) != isManagementPage(pages.at(index - 1));
}

bool isDetailReady(const WorkspaceStore &store, WorkspacePage page)
{
    if (store.isLoading() || store.loadFailed())
        return false;
    return hasActiveTeam(store) || page == developer;
}

std::shared_ptr<CloudAPI> cloudAPI(const WorkspaceStore &store)
{
    return store.cloudAPI();
}

bool hasActiveTeam(const WorkspaceStore &store)
{
    return store.hasActiveTeam();
}

QString teamDisplayName(const WorkspaceStore &store)
{
    return store.teamDisplayName();
}

int submittedManagedClaimCount(const WorkspaceStore &store)
{
    const QUuid me = store.profile().accountID;
    QHash<QUuid, bool> administered;
    for (const Budget &budget : store.budgets()) {
        if (!administered.contains(budget.id))
            administered.insert(budget.id, budget.administratorIDs.contains(me));
    }
    int count = 0;
    for (const Claim &claim : store.claims()) {
        if (claim.status == ClaimStatus::submitted && administered.value(claim.budgetID, false))
            ++count;
    }
    return count;
}

QList<JoinApplication> reviewableJoinApplications(const WorkspaceStore &store)
{
    return store.reviewableJoinApplications();
}

int unreadNotificationCount(const WorkspaceStore &store)
{
    // The activity items of the feed: merged bursts count once, dismissed
    // items and items older than 90 days drop out, opened ones are read.
    constexpr double keptSeconds = 7776000;
    const double now = Clock::now().secondsSince1970();
    QSet<QString> seenKeys;
    int unread = 0;
    for (const Activity &activity : store.activities()) {
        if (!feedActivityKinds().contains(activity.kind))
            continue;
        const QString key = activityMergeKey(activity);
        if (seenKeys.contains(key))
            continue;
        seenKeys.insert(key);
        const QString id = Json::uuidText(activity.id);
        if (store.dismissedNotifications().contains(id) || activity.createdAt < now - keptSeconds)
            continue;
        if (activity.createdAt > store.activitySeenAt() && !store.readNotifications().contains(id))
            ++unread;
    }
    return unread;
}

QCoro::Task<> load(QPointer<WorkspaceStore> store)
{
    if (store)
        co_await store->load();
}

QCoro::Task<> refresh(QPointer<WorkspaceStore> store)
{
    if (store)
        co_await store->refresh();
}

QCoro::Task<bool> switchTeam(QPointer<WorkspaceStore> store, QString teamID)
{
    if (!store)
        co_return false;
    TeamMutation mutation;
    mutation.teamID = std::move(teamID);
    const bool switched =
        co_await store->performTeamAction(QStringLiteral("switch"), std::move(mutation));
    co_return switched;
}

} // namespace WorkspaceWindowRules
