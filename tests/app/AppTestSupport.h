#pragma once

// Workspaces for the window's tests.

#include "budgets/StagedColumn.h"
#include "session/GuestWorkspace.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <QWidget>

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

// Whether every staged column under `root` whose page is in sight has built
// all it holds; a column out of sight waits until it shows again.
inline bool stagedColumnsBuilt(const QWidget *root)
{
    for (const StagedColumn *column : root->findChildren<StagedColumn *>()) {
        const auto *host = qobject_cast<const QWidget *>(column->parent());
        if (!column->isComplete() && (!host || host->isVisible()))
            return false;
    }
    return true;
}
} // namespace AppTest
