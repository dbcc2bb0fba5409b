/*
 * Derives the workspace window's state from a WorkspaceStore: which sidebar pages the user may
 * open, which page is selected, the badge counts, the detail column's identity and whether the
 * detail can show yet. The permission checks (budget administrator, team manager, member-group
 * administrator) feed visiblePages, and its result feeds selectedPage and startsSection. Nothing
 * is cached, so each call reads the store afresh. The coroutine wrappers take a QPointer and skip
 * the store call when the store is already gone.
 */
#include "app/WorkspaceWindowRules.h"

#include "cloud/CloudAPI.h"
#include "model/Date.h"
#include "model/Json.h"
#include "notifications/NotificationFeed.h"
#include "store/WorkspaceStore.h"

#include <QSet>

#include <cmath>

namespace WorkspaceWindowRules {

namespace {
using enum WorkspacePage;

// A group that has an administrator list is judged by that list alone, even if the list leaves out
// the owner; ownership counts only when the group has no list.
bool listsAdministrator(const MemberGroup &group, const QUuid &accountID)
{
    if (group.administratorIDs)
        return group.administratorIDs->contains(accountID);
    return group.ownerID == accountID;
}
} // namespace

// Stops at the first budget that lists the profile's account; with no budgets the answer is false.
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

// Walks allWorkspacePages in its order, so the sidebar order comes from that list and not from the
// switch.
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
            // The member-group scan is last, so its loop over every group runs only when the three
            // cheaper flags are all false.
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
    // Example: if chosen is reports for a user who administers no budget, reports is not in
    // visible, so the overview is returned; the same happens when nothing was chosen.
    if (chosen && visible.contains(*chosen))
        return *chosen;
    return overview;
}

QMap<WorkspacePage, int> badges(const WorkspaceStore &store)
{
    // Claims are matched to the user by payee username, not by account id.
    const QString me = store.profile().username;
    int changesRequested = 0;
    for (const Claim &claim : store.claims()) {
        if (claim.payee.username == me && claim.status == ClaimStatus::changesRequested)
            ++changesRequested;
    }
    // All three keys are always present, even with a zero count.
    return {
        {notifications, unreadNotificationCount(store)},
        {approvals,
         submittedManagedClaimCount(store) + int(reviewableJoinApplications(store).size())},
        {overview, changesRequested},
    };
}

// Example: team id "t1" and a page titled "Budgets" give "t1-Budgets"; with no team id the result
// is "guest-Budgets".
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
    // Index 0 and any out-of-range index never start a section.
    if (index <= 0 || index >= pages.size())
        return false;
    const WorkspacePage page = pages.at(index);
    if (page == people || page == developer)
        return true;
    // Example: for [overview, payouts, budgets] at index 2, budgets is a management page and
    // payouts is not, so a new section starts.
    return isManagementPage(page) != isManagementPage(pages.at(index - 1));
}

bool isDetailReady(const WorkspaceStore &store, WorkspacePage page)
{
    if (store.isLoading() || store.loadFailed())
        return false;
    // The developer page skips the team requirement but still needs a loaded store that has not
    // failed.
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
    return int(store.managedClaims(std::nullopt, {ClaimStatus::submitted}).size());
}

QList<JoinApplication> reviewableJoinApplications(const WorkspaceStore &store)
{
    return store.reviewableJoinApplications();
}

int unreadNotificationCount(const WorkspaceStore &store)
{
    // The same feed the notifications page lists, built once per change.
    return NotificationFeed::unreadCount(*NotificationFeed::of(store));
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

// Reports false at once when the store has gone, without sending the "switch" action.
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
