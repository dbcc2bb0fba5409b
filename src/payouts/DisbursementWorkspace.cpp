#include "payouts/DisbursementWorkspace.h"

#include "payouts/BatchPayoutPage.h"
#include "payouts/PayoutFigures.h"
#include "store/WorkspaceStore.h"
#include "ui/AllowanceProgress.h"
#include "budgets/BudgetCards.h"
#include "budgets/BudgetScope.h"
#include "ui/CollapsibleSection.h"
#include "ui/ContentUnavailableView.h"
#include "ui/PageHeading.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ScrollablePage.h"

#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString pageTitle = u"发放管理"_s;
const QString doneTag = u"已完成"_s;

bool isArchived(const Budget &budget)
{
    return budget.archived.value_or(false);
}

QWidget *emptyPanel(const QString &title, const QString &symbol, const QString &description,
                    QWidget *parent)
{
    auto *panel = new Panel(QString(), parent);
    panel->setMinimumHeight(DisbursementWorkspace::metrics().emptyMinimumHeight);
    panel->addWidget(new ContentUnavailableView(title, symbol, description, panel));
    return panel;
}

// Shown to someone who administers no budget.
QWidget *managedBudgetsEmptyState(const WorkspaceStore &store, QWidget *parent)
{
    auto *view =
        new ContentUnavailableView(u"暂无我管理的预算"_s, u"banknote"_s,
                                   u"成为预算管理员后，可以在这里向成员发放款项。"_s, parent);
    if (!store.isAdministrator()) {
        auto *column = new QWidget(parent);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        layout->addWidget(new PaletteLabel(
            u"只有团队管理员可以创建预算。请联系团队管理员创建预算，并把你设为预算管理员。"_s,
            roleColor(PaletteRole::secondaryText), uiFont(textStyles().body), TextWrap::wrap,
            column));
        return column;
    }
    return view;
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
    m_pages = new DrillDownPages(
        m_list,
        [this](const QVariant &destination) { return makeBatchLevel(destination.toUuid()); }, this);
    column->addWidget(m_pages);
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
    m_pages->setDestination(budgetID ? std::optional(QVariant::fromValue(*budgetID))
                                     : std::nullopt);
}

void DisbursementWorkspace::refreshList()
{
    if (!m_store)
        return;
    const WorkspaceStore &store = *m_store;
    const std::shared_ptr<const PayoutIndex> index = PayoutIndex::of(store);
    const QList<Budget> administered = administeredBudgets(store);
    QList<Budget> listed;
    for (const Budget &budget : administered)
        if (budget.transferredToPayoutAt)
            listed.append(budget);

    // What the list shows, as text: rebuilt only when it differs.
    QHash<QUuid, QList<PayoutRow>> rows;
    QString key = QString::number(administered.size()) + u'|';
    for (const Budget &budget : listed) {
        rows.insert(budget.id, index->payoutRows(budget));
        key += budget.id.toString() + budget.name + budget.deadline.toDateTime().toString() +
               (isArchived(budget) ? u"a"_s : u""_s);
        for (const PayoutRow &row : rows.value(budget.id))
            key += row.due.toString() + u'/' + row.paid.toString();
    }
    for (const BudgetGroup &group : store.managedBudgetGroups())
        key += group.id.toString() + group.name;
    if (key == m_shownListKey)
        return;
    m_shownListKey = key;
    while (QLayoutItem *item = m_listBody->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (administered.isEmpty()) {
        m_listBody->addWidget(managedBudgetsEmptyState(store, m_list));
        return;
    }
    if (listed.isEmpty()) {
        m_listBody->addWidget(emptyPanel(u"还没有转入待发放的批次"_s, u"banknote"_s,
                                         u"在“上报管理”中完成某一批的上报后，点“转入待发放”。"_s,
                                         m_list));
        return;
    }

    const auto tagOf = [&](const Budget &budget) -> std::optional<QString> {
        return PayoutFigures::isSettled(rows.value(budget.id)) ? std::optional(doneTag)
                                                               : std::nullopt;
    };
    const auto tile = [this, tagOf](const Budget &budget, QWidget *parent) -> QWidget * {
        BudgetTileArguments arguments;
        arguments.name = budget.name;
        arguments.budget = budget;
        const QUuid id = budget.id;
        arguments.open = [this, id] {
            setBudgetID(id);
        };
        arguments.showsSchedule = true;
        arguments.tag = tagOf(budget);
        return new BudgetTile(std::move(arguments), parent);
    };

    QSet<QUuid> grouped;
    for (const BudgetGroup &group : store.managedBudgetGroups()) {
        QList<Budget> batches;
        for (const Budget &budget : listed)
            if (group.budgetIDs.contains(budget.id) && !isArchived(budget))
                batches.append(budget);
        for (const Budget &budget : listed)
            if (group.budgetIDs.contains(budget.id))
                grouped.insert(budget.id);
        if (batches.isEmpty())
            continue;
        Decimal paid(0);
        Decimal due(0);
        bool allSettled = true;
        for (const Budget &budget : batches) {
            for (const PayoutRow &row : rows.value(budget.id)) {
                paid += row.paid;
                due += row.due;
            }
            allSettled = allSettled && PayoutFigures::isSettled(rows.value(budget.id));
        }
        std::stable_sort(batches.begin(), batches.end(),
                         [](const Budget &a, const Budget &b) { return a.deadline < b.deadline; });
        auto *panel = new Panel(QString(), m_list);
        panel->addWidget(new BudgetGroupHeader(
            group.name, allSettled ? std::optional(doneTag) : std::nullopt, false, panel));
        auto *bar = new AllowanceProgress(panel);
        bar->setGroup(true);
        bar->setBarHeight(metrics().groupBarHeight);
        bar->setShowsOverflow(false);
        bar->setAmounts(AllowanceAmounts{paid, due, Decimal(0), Decimal(0)});
        panel->addWidget(bar);
        panel->addWidget(new BudgetTileGrid(batches, tile, panel));
        m_listBody->addWidget(panel);
    }
    QList<Budget> loose;
    QList<Budget> archived;
    for (const Budget &budget : listed) {
        if (isArchived(budget))
            archived.append(budget);
        else if (!grouped.contains(budget.id))
            loose.append(budget);
    }
    if (!loose.isEmpty())
        m_listBody->addWidget(new BudgetTileGrid(loose, tile, m_list));
    if (!archived.isEmpty())
        m_listBody->addWidget(
            new CollapsibleSection(u"已归档的预算（"_s + QString::number(archived.size()) + u"）"_s,
                                   false, new BudgetTileGrid(archived, tile, nullptr), m_list));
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
        heading->setArguments(batchPageHeading(pageTitle, back, batch, *m_store));
        if (*shown == batch.has_value())
            return;
        *shown = batch.has_value();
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
