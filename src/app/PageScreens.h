#pragma once

#include "store/WorkspacePage.h"

class QWidget;
class WorkspaceStore;

// The built screen of each sidebar page. Each function answers null for a
// page whose screen does not exist; the column then shows the page heading
// alone. The store is the one the window shows; screens read it and call its
// operations, nothing more.
namespace PageScreens {

// A screen that lays itself out over the whole right-hand column (approvals,
// overview, claim ledger, reports, disbursements, budgets, payouts).
[[nodiscard]] QWidget *makeColumnScreen(WorkspacePage page, WorkspaceStore *store);

// A screen that sits under the page heading in the shared scrolling body
// (notifications, people, developer).
[[nodiscard]] QWidget *makeBodyScreen(WorkspacePage page, WorkspaceStore *store);

// The personnel screen, shown on every page while the workspace has loaded
// without an active team.
[[nodiscard]] QWidget *makePersonnelScreen(WorkspaceStore *store);

} // namespace PageScreens
