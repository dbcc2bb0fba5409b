/*
 * The reporting page has two levels. The root level lists the batches in a batch browser, or shows
 * an empty state when the user administers none. Each drill-down level shows one batch's report
 * tab, or a lock page. At construction the page reads a pending return request aimed at it to
 * reopen a batch, and it records the open destination in the store's navigation; showing the page
 * consumes that request. Both levels follow every store change. The root rebuilds only on a switch
 * between browser and empty state, and a batch level rebuilds only when access flips.
 */
#include "reporting/ReportWorkspace.h"

#include "budgets/BatchBrowser.h"
#include "budgets/BudgetCards.h"
#include "budgets/BudgetsScreen.h"
#include "payouts/PayoutFigures.h"
#include "reporting/BatchReportTab.h"
#include "store/WorkspaceStore.h"
#include "ui/AllowanceProgress.h"
#include "ui/ContentUnavailableView.h"
#include "ui/PageHeading.h"
#include "ui/Panel.h"
#include "ui/ScrollablePage.h"

#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString pageTitle = u"上报管理"_s;
const QString doneTag = u"已完成"_s;

// The first batch with that id that the user administers.
std::optional<Budget> managedBatch(const WorkspaceStore &store, const QUuid &budgetID)
{
    // The first budget whose id matches decides the result: if the user does not administer it,
    // the result is none, even if a later budget shares the id.
    const QUuid accountID = store.profile().accountID;
    for (const Budget &budget : store.budgets())
        if (budget.id == budgetID)
            return budget.administratorIDs.contains(accountID) ? std::optional(budget)
                                                               : std::nullopt;
    return std::nullopt;
}

bool managesAny(const WorkspaceStore &store)
{
    // This decides whether the root shows the browser or the empty state.
    const QUuid accountID = store.profile().accountID;
    for (const Budget &budget : store.budgets())
        if (budget.administratorIDs.contains(accountID))
            return true;
    return false;
}

} // namespace

std::optional<LedgerOrigin> makeLedgerOriginState(const std::optional<LedgerOrigin> &existing)
{
    return existing;
}

ReportWorkspace::ReportWorkspace(WorkspaceStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
{
    // The request is used only when it targets this page; otherwise nothing is restored and the
    // root level opens.
    std::optional<LedgerOrigin> request;
    if (const auto &pending = store.navigation().returnRequest();
        pending && pending->page == WorkspacePage::reports)
        request = pending;
    m_restore = makeLedgerOriginState(request);
    m_budgetID = m_restore ? m_restore->openID : std::nullopt;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_root = new QWidget;
    auto *root = new QVBoxLayout(m_root);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(metrics().spacing);
    PageHeadingArguments heading;
    heading.title = pageTitle;
    root->addWidget(new PageHeading(std::move(heading), m_root));
    m_rootBody = new QVBoxLayout;
    m_rootBody->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_rootBody);
    root->addStretch(1);
    m_pages = new DrillDownPages(
        m_root,
        [this](const QVariant &destination) { return makeBatchLevel(destination.toUuid()); }, this);
    column->addWidget(m_pages);
    // The connection comes after m_rootBody exists, since refreshRoot adds into it.
    connect(&store, &WorkspaceStore::changed, this, [this] { refreshRoot(); });
    refreshRoot();
    // This runs after the root is built, so the drill-down opens over a filled root level.
    if (m_budgetID)
        m_pages->setDestination(QVariant::fromValue(*m_budgetID));
    // The destination is recorded even when it is none, so navigation reflects the root level too.
    recordDestination();
}

const ReportWorkspaceMetrics &ReportWorkspace::metrics()
{
    static const ReportWorkspaceMetrics m;
    return m;
}

void ReportWorkspace::setBudgetID(std::optional<QUuid> budgetID)
{
    // An unchanged id neither moves the pages nor records again.
    if (m_budgetID == budgetID)
        return;
    m_budgetID = budgetID;
    // No id sends the pages back to the root level.
    m_pages->setDestination(budgetID ? std::optional(QVariant::fromValue(*budgetID))
                                     : std::nullopt);
    recordDestination();
}

void ReportWorkspace::recordDestination()
{
    if (m_store)
        m_store->navigation().setOpenDestination(WorkspacePage::reports, m_budgetID);
}

void ReportWorkspace::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The request was already read by the constructor, so it is cleared on show; a request for
    // another page stays.
    if (!m_store)
        return;
    const auto &request = m_store->navigation().returnRequest();
    if (request && request->page == WorkspacePage::reports)
        m_store->navigation().setReturnRequest(std::nullopt);
}

BatchBrowser *ReportWorkspace::browser() const
{
    return m_browser;
}

BatchReportTab *ReportWorkspace::tab() const
{
    return m_tab;
}

bool ReportWorkspace::showsNoAccess() const
{
    // This checks visibility relative to this widget, so it holds even while the workspace itself
    // is hidden.
    return m_noAccess && m_noAccess->isVisibleTo(const_cast<ReportWorkspace *>(this));
}

void ReportWorkspace::refreshRoot()
{
    if (!m_store)
        return;
    WorkspaceStore &store = *m_store;
    const bool manages = managesAny(store);
    // The browser follows the store by itself; only the switch between it
    // and the empty state is made here.
    if (manages && m_browser)
        return;
    if (!manages && m_emptyState)
        return;
    delete m_browser;
    delete m_emptyState;
    if (!manages) {
        auto *empty = new ManagedBudgetsEmptyState(
            &store, u"tray.and.arrow.up"_s,
            u"成为预算管理员后，可以在这里把审核通过的报销单上报。"_s, m_root);
        m_emptyState = empty;
        m_rootBody->addWidget(empty);
        return;
    }
    BatchBrowserArguments arguments;
    // No batch is filtered out here.
    arguments.includes = [](const Budget &) {
        return true;
    };
    const QPointer<WorkspaceStore> guarded(&store);
    arguments.summary = [guarded](const BudgetGroup &group, const QList<Budget> &,
                                  QWidget *parent) -> QWidget * {
        auto *bar = new AllowanceProgress(parent);
        bar->setGroup(true);
        bar->setBarHeight(metrics().groupBarHeight);
        bar->setShowsOverflow(true);
        const QSet<QUuid> ids(group.budgetIDs.begin(), group.budgetIDs.end());
        // Example: a group total of 1000 with 400 transferred in reported versions fills the bar
        // to 400 of 1000, and a total above 1000 shows as overflow. The used amount is 0 once the
        // store is gone.
        const Decimal used =
            guarded ? PayoutFigures::transferredReportedTotal(*guarded, ids) : Decimal(0);
        bar->setAmounts(AllowanceAmounts{used, group.total, Decimal(0), Decimal(0)});
        return bar;
    };
    arguments.open = [this](const Budget &budget) {
        setBudgetID(budget.id);
    };
    arguments.tag = [](const Budget &budget) -> std::optional<QString> {
        // A batch counts as done once it has been transferred to payout.
        return budget.transferredToPayoutAt ? std::optional(doneTag) : std::nullopt;
    };
    arguments.groupTag = [](const BudgetGroup &,
                            const QList<Budget> &budgets) -> std::optional<QString> {
        // Any batch not yet transferred withholds the tag. An empty list gets the tag, because the
        // loop never returns early.
        for (const Budget &budget : budgets)
            if (!budget.transferredToPayoutAt)
                return std::nullopt;
        return doneTag;
    };
    m_browser = new BatchBrowser(&store, std::move(arguments), m_root);
    m_rootBody->addWidget(m_browser);
}

QWidget *ReportWorkspace::makeBatchLevel(const QUuid &budgetID)
{
    auto *level = new QWidget;
    auto *column = new QVBoxLayout(level);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(metrics().spacing);
    auto *heading = new PageHeading({}, level);
    column->addWidget(heading);
    auto *slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(slot);
    column->addStretch(1);

    // Follows the store: a batch the user stops administering turns into
    // the lock page at the next change.
    auto shown = std::make_shared<std::optional<bool>>();
    const auto refresh = [this, heading, slot, level, budgetID, shown] {
        if (!m_store)
            return;
        const std::optional<Budget> batch = managedBatch(*m_store, budgetID);
        // The heading is updated on every change, even when the content stays. Its back action
        // returns to the root level.
        heading->setArguments(batchPageHeading(
            pageTitle, [this] { setBudgetID(std::nullopt); }, batch, *m_store));
        if (*shown == batch.has_value())
            return;
        *shown = batch.has_value();
        // The old content is removed and its widgets are deleted later rather than at once.
        while (QLayoutItem *item = slot->takeAt(0)) {
            if (QWidget *widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        if (batch) {
            std::optional<QUuid> claimID;
            // A claim is reopened only when the restored state was in a sheet for this very batch.
            if (m_restore && m_restore->inSheet && m_restore->openID == budgetID)
                claimID = m_restore->claimID;
            auto *tab = new BatchReportTab(m_store, budgetID, claimID, level);
            // m_tab follows the newest tab built, whichever batch it shows.
            m_tab = tab;
            slot->addWidget(tab);
        } else {
            auto *panel = new Panel(QString(), level);
            panel->setMinimumHeight(metrics().emptyMinimumHeight);
            panel->addWidget(
                new ContentUnavailableView(u"无法访问此预算"_s, u"lock"_s, QString(), panel));
            m_noAccess = panel;
            slot->addWidget(panel);
        }
    };
    refresh();
    // The connection's context is the level, so it ends when the level is destroyed.
    if (m_store)
        connect(m_store, &WorkspaceStore::changed, level, refresh);
    return level;
}
