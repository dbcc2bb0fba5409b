#pragma once

// Workspaces for the window's tests.

#include "session/GuestWorkspace.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <memory>

namespace AppTest {
// A guest workspace as the guest entry fills it: over a new file in the
// temporary folder, loaded, without a backend client.
inline std::unique_ptr<WorkspaceStore> guestStore()
{
    auto store = std::make_unique<WorkspaceStore>(newGuestWorkspaceFilePath(), true);
    const WorkspaceRecordWriter records(*store);
    records.setIsGuest(true);
    GuestWorkspace guest = buildGuestWorkspace(store->profile(), store->budgets());
    WorkspaceStore::ChangeBatch batch(*store);
    records.setProfile(guest.profile);
    records.setMembers(guest.members);
    records.setMemberGroups(guest.memberGroups);
    records.setBudgets(guest.budgets);
    records.setGroups(guest.groups);
    records.setClaims(guest.claims);
    records.setActivities(guest.activities);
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
    WorkspaceRecordWriter(*store).setBudgets(budgets);
    return store;
}
} // namespace AppTest
