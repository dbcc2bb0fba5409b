#pragma once

// Workspaces for the window's tests.

#include "session/GuestWorkspace.h"
#include "store/WorkspaceStore.h"

#include <memory>

namespace AppTest {
// A guest workspace as the guest entry fills it: over a new file in the
// temporary folder, loaded, without a backend client.
inline std::unique_ptr<WorkspaceStore> guestStore()
{
    auto store = std::make_unique<WorkspaceStore>(newGuestWorkspaceFilePath(), true);
    store->setIsGuest(true);
    GuestWorkspace guest = buildGuestWorkspace(store->profile(), store->budgets());
    WorkspaceStore::ChangeBatch batch(*store);
    store->setProfile(guest.profile);
    store->setMembers(guest.members);
    store->setMemberGroups(guest.memberGroups);
    store->setBudgets(guest.budgets);
    store->setGroups(guest.groups);
    store->setClaims(guest.claims);
    store->setActivities(guest.activities);
    store->setActivitySeenAt(guest.activitySeenAt);
    return store;
}

// A loaded local workspace in which the profile administers no budget: a
// plain member.
inline std::unique_ptr<WorkspaceStore> memberStore()
{
    auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    QList<Budget> budgets = store->budgets();
    for (Budget &budget : budgets)
        budget.administratorIDs.clear();
    store->setBudgets(budgets);
    return store;
}
} // namespace AppTest
