#include "app/PageScreens.h"

#include "developer/DeveloperScreen.h"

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
        return nullptr;
    case reports:
        return nullptr;
    case disbursements:
        return nullptr;
    case payouts:
        return nullptr;
    case claimLedger:
        return nullptr;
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
        return new DeveloperScreen(store);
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
