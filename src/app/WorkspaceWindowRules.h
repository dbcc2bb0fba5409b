#pragma once

#include "model/CloudTeam.h"
#include "store/WorkspacePage.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class CloudAPI;
class WorkspaceStore;

// What the workspace window derives from the store on every evaluation:
// which pages the user may open, which one is shown, the sidebar's counts,
// the identity of the detail column and whether a page can be shown yet.
// Plain reads of the store, nothing cached.
namespace WorkspaceWindowRules {

// Some budget lists the profile among its administrators.
[[nodiscard]] bool administersBudget(const WorkspaceStore &store);
// The store has a team and may manage it.
[[nodiscard]] bool managesTeam(const WorkspaceStore &store);
// Some member group names the profile among its administrators (the owner
// alone when the group has no administrator list).
[[nodiscard]] bool administersMemberGroup(const WorkspaceStore &store);

// The pages the user may open, in sidebar order.
[[nodiscard]] QList<WorkspacePage> visiblePages(const WorkspaceStore &store);
// The chosen page when it is visible, otherwise the overview.
[[nodiscard]] WorkspacePage selectedPage(const std::optional<WorkspacePage> &chosen,
                                         const QList<WorkspacePage> &visible);
// Counts for the notifications, approvals and overview rows; always those
// three keys, zero included.
[[nodiscard]] QMap<WorkspacePage, int> badges(const WorkspaceStore &store);
// The team id ("guest" without one), a hyphen and the page title: a new team
// or page gives the detail column a fresh start.
[[nodiscard]] QString detailIdentity(const WorkspaceStore &store, WorkspacePage selected);

// Pages of the management section of the sidebar.
[[nodiscard]] bool isManagementPage(WorkspacePage page);
// Whether the page at `index` of `pages` opens a new sidebar section.
[[nodiscard]] bool startsSection(const QList<WorkspacePage> &pages, qsizetype index);

// The detail column can show `page` now: loaded, not failed, and with an
// active team unless the page is the developer console.
[[nodiscard]] bool isDetailReady(const WorkspaceStore &store, WorkspacePage page);

// --- Store reads the window relies on ---
[[nodiscard]] std::shared_ptr<CloudAPI> cloudAPI(const WorkspaceStore &store);
[[nodiscard]] bool hasActiveTeam(const WorkspaceStore &store);
[[nodiscard]] QString teamDisplayName(const WorkspaceStore &store);
// Submitted claims of the budgets the user administers.
[[nodiscard]] int submittedManagedClaimCount(const WorkspaceStore &store);
// Pending join applications the user may decide.
[[nodiscard]] QList<JoinApplication> reviewableJoinApplications(const WorkspaceStore &store);
// Unread items of the notification feed.
[[nodiscard]] int unreadNotificationCount(const WorkspaceStore &store);

// --- Store operations the window runs ---
// Reads the workspace, once per store.
QCoro::Task<> load(QPointer<WorkspaceStore> store);
// Fetches the workspace again (cloud only).
QCoro::Task<> refresh(QPointer<WorkspaceStore> store);
// Moves the workspace to another of the user's teams; true on success.
QCoro::Task<bool> switchTeam(QPointer<WorkspaceStore> store, QString teamID);

} // namespace WorkspaceWindowRules
