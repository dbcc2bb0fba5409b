#include "app/PageScreens.h"

#include "budgets/BudgetsScreen.h"
#include "ledger/ClaimLedgerScreen.h"
#include "payouts/DisbursementWorkspace.h"
#include "payouts/MyPayoutsScreen.h"

#include <QWidget>

namespace PageScreens {
using enum WorkspacePage;

QWidget *makeColumnScreen(WorkspacePage page, WorkspaceStore *store)
{
    if (!store)
        return nullptr;
    switch (page) {
    case overview:
        return nullptr;
    case approvals:
        return nullptr;
    case budgets:
        return new BudgetsScreen(store);
    case reports:
        return nullptr;
    case disbursements:
        return new DisbursementWorkspace(*store);
    case payouts:
        return new MyPayoutsScreen(*store);
    case claimLedger:
        return new ClaimLedgerScreen(store);
    default:
        return nullptr;
    }
}

QWidget *makeBodyScreen(WorkspacePage page, WorkspaceStore *store)
{
    if (!store)
        return nullptr;
    switch (page) {
    case notifications:
        return nullptr;
    case people:
        return nullptr;
    case developer:
        return nullptr;
    default:
        return nullptr;
    }
}

QWidget *makePersonnelScreen(WorkspaceStore *store)
{
    if (!store)
        return nullptr;
    return nullptr;
}

} // namespace PageScreens
