/*
 * Maps a sidebar page to a newly built screen over the given store, through three factories:
 * column screens, body screens, and the personnel screen. Each factory answers null without a
 * store, and each switch answers null for a page it does not list. Payouts and the claim ledger
 * are wired through opensClaims, so their requests to open a claim present its details over the
 * screen that asked.
 */
#include "app/PageScreens.h"

#include "approvals/ApprovalInbox.h"
#include "budgets/BudgetsScreen.h"
#include "claims/ClaimDetails.h"
#include "claims/MyClaimsScreen.h"
#include "developer/DeveloperScreen.h"
#include "ledger/ClaimLedgerScreen.h"
#include "notifications/NotificationsScreen.h"
#include "payouts/DisbursementWorkspace.h"
#include "payouts/MyPayoutsScreen.h"
#include "people/PersonnelManagementScreen.h"
#include "reporting/ReportWorkspace.h"
#include "store/WorkspaceStore.h"

#include <QPointer>
#include <QWidget>

namespace PageScreens {
using enum WorkspacePage;

namespace {
// A screen's request to open a claim shows the claim's details over it.
template <typename Screen> Screen *opensClaims(Screen *screen, WorkspaceStore *store, bool isAdmin)
{
    // The connection has the screen as its context, so it goes when the screen does. It can still
    // outlive the store, so the store is held through a QPointer, and a request that arrives after
    // the store is gone is dropped.
    QPointer<WorkspaceStore> guarded(store);
    QObject::connect(screen, &Screen::openClaimRequested, screen,
                     [screen, guarded, isAdmin](const QUuid &claimID) {
                         if (!guarded)
                             return;
                         ClaimDetailsOptions options;
                         options.isAdmin = isAdmin;
                         ClaimDetails::present(guarded, claimID, options, screen);
                     });
    return screen;
}
} // namespace

QWidget *makeColumnScreen(WorkspacePage page, WorkspaceStore *store)
{
    if (!store)
        return nullptr;
    switch (page) {
    case overview:
        return new MyClaimsScreen(store);
    case approvals:
        return new ApprovalInbox(store);
    case budgets:
        return new BudgetsScreen(store);
    case reports:
        // Reports and disbursements take the store by reference, so they rely on the null check
        // above before the dereference.
        return new ReportWorkspace(*store);
    case disbursements:
        return new DisbursementWorkspace(*store);
    case payouts:
        // Payouts pass false and the claim ledger passes true, so only claim details opened from
        // the ledger carry the admin option.
        return opensClaims(new MyPayoutsScreen(*store), store, false);
    case claimLedger:
        return opensClaims(new ClaimLedgerScreen(store), store, true);
    // Notifications, people and developer land here with null; makeBodyScreen builds those pages
    // instead.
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
        return new NotificationsScreen(store);
    case people:
        return new PersonnelManagementScreen(store);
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
    // Unlike the other two factories, this one takes no page: the same personnel screen is built
    // whatever page is selected.
    return new PersonnelManagementScreen(store);
}

} // namespace PageScreens
