/*
 * Shows the payout screen as two levels. The list level shows one of two empty states or a
 * BatchBrowser of the batches transferred to payout. A batch level shows that batch's
 * BatchPayoutPage, or a lock panel when the batch is not among the user's administered budgets.
 * DrillDownPages holds the list as its root and builds a batch level from the uuid passed to
 * setBudgetID; opening a batch in the browser and the back action both go through setBudgetID.
 * Both levels follow store signals but rebuild their content only when its kind changes.
 */
#include "payouts/DisbursementWorkspace.h"

#include "budgets/BatchBrowser.h"
#include "budgets/BudgetCards.h"
#include "budgets/BudgetScope.h"
#include "budgets/BudgetsScreen.h"
#include "payouts/BatchPayoutPage.h"
#include "payouts/PayoutFigures.h"
#include "store/WorkspaceStore.h"
#include "ui/AllowanceProgress.h"
#include "ui/ContentUnavailableView.h"
#include "ui/PageHeading.h"
#include "ui/Panel.h"
#include "ui/ScrollablePage.h"

#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString pageTitle = u"发放管理"_s;
const QString doneTag = u"已完成"_s;

QWidget *emptyPanel(const QString &title, const QString &symbol, const QString &description,
                    QWidget *parent)
{
    // The panel has no title, and its minimum height keeps empty states from collapsing.
    auto *panel = new Panel(QString(), parent);
    panel->setMinimumHeight(DisbursementWorkspace::metrics().emptyMinimumHeight);
    panel->addWidget(new ContentUnavailableView(title, symbol, description, panel));
    return panel;
}

bool settled(const WorkspaceStore &store, const Budget &budget)
{
    // A batch counts as done when PayoutFigures::isSettled accepts the rows PayoutIndex gives for
    // it. The same test drives both the batch tag and the group tag.
    return PayoutFigures::isSettled(PayoutIndex::of(store)->payoutRows(budget));
}

} // namespace

DisbursementWorkspace::DisbursementWorkspace(WorkspaceStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_list = new QWidget;
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(metrics().spacing);
    PageHeadingArguments heading;
    heading.title = pageTitle;
    list->addWidget(new PageHeading(std::move(heading), m_list));
    m_listBody = new QVBoxLayout;
    m_listBody->setContentsMargins(0, 0, 0, 0);
    m_listBody->setSpacing(metrics().spacing);
    list->addLayout(m_listBody);
    // The factory receives the destination set through setBudgetID and turns its uuid back into a
    // batch level.
    m_pages = new DrillDownPages(
        m_list,
        [this](const QVariant &destination) { return makeBatchLevel(destination.toUuid()); }, this);
    column->addWidget(m_pages);
    // Both signals lead to refreshList, which returns early unless the list state actually
    // changes.
    connect(&store, &WorkspaceStore::changed, this, [this] { refreshList(); });
    connect(&store, &WorkspaceStore::budgetsChanged, this, [this] { refreshList(); });
    refreshList();
}

const DisbursementWorkspaceMetrics &DisbursementWorkspace::metrics()
{
    static const DisbursementWorkspaceMetrics m;
    return m;
}

void DisbursementWorkspace::setBudgetID(std::optional<QUuid> budgetID)
{
    m_budgetID = budgetID;
    // No budget returns the pages to the list.
    m_pages->setDestination(budgetID ? std::optional(QVariant::fromValue(*budgetID))
                                     : std::nullopt);
}

void DisbursementWorkspace::refreshList()
{
    // If the store is gone, the current list is left as it is.
    if (!m_store)
        return;
    WorkspaceStore &store = *m_store;
    const QList<Budget> administered = administeredBudgets(store);
    const bool anyInPayout =
        std::any_of(administered.begin(), administered.end(),
                    [](const Budget &budget) { return budget.transferredToPayoutAt.has_value(); });
    // The browser follows the store by itself; only the switch between it
    // and the two empty states is made here.
    const ListState state = administered.isEmpty() ? ListState::managesNothing
                            : anyInPayout          ? ListState::browser
                                                   : ListState::nothingInPayout;
    if (state == m_listState)
        return;
    m_listState = state;
    // The pointer is cleared before its widget is queued for deletion, so it never refers to a
    // widget that is about to go away.
    m_browser = nullptr;
    while (QLayoutItem *item = m_listBody->takeAt(0)) {
        // deleteLater defers destruction to the event loop, so a widget whose code is still on the
        // call stack is not destroyed under it.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    switch (state) {
    case ListState::managesNothing:
        m_listBody->addWidget(new ManagedBudgetsEmptyState(
            &store, u"banknote"_s, u"成为预算管理员后，可以在这里向成员发放款项。"_s, m_list));
        return;
    case ListState::nothingInPayout:
        m_listBody->addWidget(emptyPanel(u"还没有转入待发放的批次"_s, u"banknote"_s,
                                         u"在“上报管理”中完成某一批的上报后，点“转入待发放”。"_s,
                                         m_list));
        return;
    case ListState::browser:
    case ListState::none:
        break;
    }

    // BatchBrowser keeps these callbacks past this call, so they capture a guarded pointer and
    // check it each time rather than holding a reference.
    const QPointer<WorkspaceStore> guarded(&store);
    BatchBrowserArguments arguments;
    arguments.includes = [](const Budget &budget) {
        return budget.transferredToPayoutAt.has_value();
    };
    arguments.summary = [guarded](const BudgetGroup &, const QList<Budget> &batches,
                                  QWidget *parent) -> QWidget * {
        // Paid and due are summed over the rows of every batch in the group. With the store gone,
        // both stay zero and the bar is empty.
        Decimal paid(0);
        Decimal due(0);
        if (guarded)
            for (const Budget &budget : batches)
                for (const PayoutRow &row : PayoutIndex::of(*guarded)->payoutRows(budget)) {
                    paid += row.paid;
                    due += row.due;
                }
        auto *bar = new AllowanceProgress(parent);
        bar->setGroup(true);
        bar->setBarHeight(metrics().groupBarHeight);
        bar->setShowsOverflow(false);
        // Only paid against due is shown; the last two amounts are fixed at zero.
        bar->setAmounts(AllowanceAmounts{paid, due, Decimal(0), Decimal(0)});
        return bar;
    };
    arguments.open = [this](const Budget &budget) {
        setBudgetID(budget.id);
    };
    arguments.tag = [guarded](const Budget &budget) -> std::optional<QString> {
        return guarded && settled(*guarded, budget) ? std::optional(doneTag) : std::nullopt;
    };
    arguments.groupTag = [guarded](const BudgetGroup &,
                                   const QList<Budget> &batches) -> std::optional<QString> {
        // A group is tagged done only when it has batches and each one is settled.
        if (!guarded || batches.isEmpty())
            return std::nullopt;
        for (const Budget &budget : batches)
            if (!settled(*guarded, budget))
                return std::nullopt;
        return doneTag;
    };
    m_browser = new BatchBrowser(&store, std::move(arguments), m_list);
    m_listBody->addWidget(m_browser);
}

QWidget *DisbursementWorkspace::makeBatchLevel(const QUuid &budgetID)
{
    auto *level = new QWidget;
    auto *column = new QVBoxLayout(level);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(metrics().spacing);
    const auto back = [this] {
        setBudgetID(std::nullopt);
    };
    auto *heading = new PageHeading({}, level);
    column->addWidget(heading);
    auto *slot = new QVBoxLayout;
    column->addLayout(slot);
    column->addStretch(1);

    // Follows the store: a batch that leaves the user's administered batches
    // turns into the lock panel, and back again.
    auto shown = std::make_shared<std::optional<bool>>();
    const auto refresh = [this, heading, slot, level, budgetID, back, shown] {
        if (!m_store)
            return;
        std::optional<Budget> batch;
        for (const Budget &budget : administeredBudgets(*m_store))
            if (budget.id == budgetID) {
                batch = budget;
                break;
            }
        // The heading is updated on every change, even when the content below keeps its kind.
        heading->setArguments(batchPageHeading(pageTitle, back, batch, *m_store));
        if (*shown == batch.has_value())
            return;
        *shown = batch.has_value();
        // Example: if the batch leaves the administered list, shown flips to false, the payout
        // page is queued for deletion and the lock panel takes its slot; if it returns, the page
        // is built anew.
        while (QLayoutItem *item = slot->takeAt(0)) {
            if (QWidget *widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        if (batch)
            slot->addWidget(new BatchPayoutPage(*m_store, budgetID, level));
        else
            slot->addWidget(emptyPanel(u"无法访问此预算"_s, u"lock"_s, QString(), level));
    };
    refresh();
    if (m_store)
        connect(m_store, &WorkspaceStore::budgetsChanged, level, refresh);
    return level;
}
