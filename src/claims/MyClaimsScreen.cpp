/*
 * Builds the member's claims screen as a two-level drill-down: a home that lists budgets, and a
 * claims page for one budget that is made on demand from the budget id held as the destination. At
 * construction, a pending return request aimed at the overview page is copied into the arrival,
 * and its budget opens at once. The request itself is consumed each time the screen is shown. Only
 * one composer sheet opens at a time, and the request that opened it is kept until that sheet is
 * destroyed.
 */
#include "claims/MyClaimsScreen.h"

#include "claims/ClaimComposer.h"
#include "claims/MyClaimsHome.h"
#include "store/LedgerNavigation.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspacePage.h"
#include "store/WorkspaceStore.h"
#include "ui/ScrollablePage.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MyClaimsScreen::MyClaimsScreen(WorkspaceStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    if (store) {
        const std::optional<LedgerOrigin> &request = store->navigation().returnRequest();
        // Only requests for the overview page are taken here; a request for any other page is left
        // for that page.
        if (request && request->page == WorkspacePage::overview) {
            m_arrival = request;
            m_budgetID = request->openID;
        }
    }
    m_home = new MyClaimsHome(
        store, [this](const QUuid &id) { openBudget(id); },
        [this](const Claim &claim) { editClaim(claim); });
    m_pages = new DrillDownPages(
        m_home,
        [this](const QVariant &destination) -> QWidget * {
            const QUuid id = destination.toUuid();
            // Each destination builds a new budget page, and its back button's title and action
            // both come from the arrival. Only the budget the request named returns to the sending
            // page.
            return new MyBudgetClaims(
                m_store, id, [this](const ComposerRequest &request) { compose(request); },
                backTitle(id), [this, id] { back(id); });
        },
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    if (m_budgetID)
        m_pages->setDestination(QVariant::fromValue(*m_budgetID));
}

MyBudgetClaims *MyClaimsScreen::budgetPage() const
{
    ScrollablePage *page = m_pages->detailPage();
    return page ? page->findChild<MyBudgetClaims *>() : nullptr;
}

void MyClaimsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_store)
        m_store->navigation().consumeReturnRequest(WorkspacePage::overview);
}

void MyClaimsScreen::openBudget(const QUuid &budgetID)
{
    setBudgetID(budgetID);
}

void MyClaimsScreen::showHome()
{
    setBudgetID(std::nullopt);
}

void MyClaimsScreen::editClaim(const Claim &claim)
{
    ComposerRequest request;
    request.editing = claim;
    compose(request);
}

void MyClaimsScreen::compose(const ComposerRequest &request)
{
    // A request made while a composer is still open is dropped.
    if (!m_store || m_composer)
        return;
    m_composing = request;
    m_composer = new ClaimComposer(m_store, request.budget, request.editing, request.templateClaim,
                                   std::nullopt, this);
    const QUuid id = request.id;
    // The id check stops an earlier sheet's destruction from clearing the request of a composer
    // opened after it.
    connect(m_composer, &QObject::destroyed, this, [this, id] {
        if (m_composing && m_composing->id == id)
            m_composing.reset();
    });
    m_composer->setAttribute(Qt::WA_DeleteOnClose);
    m_composer->open();
}

bool MyClaimsScreen::arrivalReturns(const QUuid &budgetID) const
{
    return m_arrival && m_arrival->openID == budgetID && m_arrival->returnTo;
}

QString MyClaimsScreen::backTitle(const QUuid &budgetID) const
{
    return LedgerNavigation::backTitle(m_arrival, budgetID, u"全部预算"_s);
}

void MyClaimsScreen::back(const QUuid &budgetID)
{
    // The sending page is reopened only for the budget the arrival named, and only when the
    // arrival carries a page to return to; otherwise back goes to the home.
    if (m_store && arrivalReturns(budgetID)) {
        LedgerNavigation::returnToPage(*m_store, *m_arrival->returnTo);
        return;
    }
    showHome();
}

void MyClaimsScreen::setBudgetID(std::optional<QUuid> budgetID)
{
    m_budgetID = budgetID;
    m_pages->setDestination(budgetID ? std::optional(QVariant::fromValue(*budgetID))
                                     : std::nullopt);
}
