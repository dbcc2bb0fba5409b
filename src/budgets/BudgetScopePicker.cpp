/*
 * Wraps a FilterDropdown that lists budgetScopeOptions and shows the screen's scope after
 * validation. A pick in the dropdown is stored unvalidated, shown again and reported through
 * scopeChanged; setScope shows a new scope without reporting it. refresh runs again whenever the
 * store's budgets, groups or profile change. With no store, the list is empty and shows all.
 */
#include "budgets/BudgetScopePicker.h"

#include "store/WorkspaceStore.h"
#include "ui/FilterDropdown.h"

#include <QBoxLayout>

BudgetScopePicker::BudgetScopePicker(WorkspaceStore *store, const BudgetScope &scope,
                                     QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_scope(scope)
{
    const BudgetScopePickerMetrics &m = metrics();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_dropdown = new FilterDropdown(QStringLiteral("范围"), this);
    m_dropdown->setAccessibleName(QStringLiteral("预算范围"));
    m_dropdown->setMarksActive(true);
    m_dropdown->setButtonWidths(m.minimumWidth, m.width);
    layout->addWidget(m_dropdown);
    // The option's QVariant carries its BudgetScope. refresh runs before the signal, so listeners
    // that read shownScope see the new choice.
    connect(m_dropdown, &FilterDropdown::valueChosen, this, [this](const QVariant &value) {
        m_scope = value.value<BudgetScope>();
        refresh();
        emit scopeChanged(m_scope);
    });
    // m_store is a QPointer, so after the store is destroyed refresh sees null and falls back to
    // the empty list.
    if (m_store) {
        connect(m_store, &WorkspaceStore::budgetsChanged, this, &BudgetScopePicker::refresh);
        connect(m_store, &WorkspaceStore::groupsChanged, this, &BudgetScopePicker::refresh);
        connect(m_store, &WorkspaceStore::profileChanged, this, &BudgetScopePicker::refresh);
    }
    refresh();
}

const BudgetScopePickerMetrics &BudgetScopePicker::metrics()
{
    static const BudgetScopePickerMetrics m;
    return m;
}

void BudgetScopePicker::setScope(const BudgetScope &scope)
{
    m_scope = scope;
    refresh();
}

BudgetScope BudgetScopePicker::shownScope() const
{
    return m_dropdown->currentValue().value<BudgetScope>();
}

void BudgetScopePicker::refresh()
{
    if (!m_store) {
        m_dropdown->setOptions({});
        m_dropdown->setCurrentValue(QVariant::fromValue(BudgetScope::all()));
        return;
    }
    m_dropdown->setOptions(budgetScopeOptions(*m_store));
    // Only administered budgets count toward this, not groups: with the default of 8, the ninth
    // budget turns search on.
    m_dropdown->setSearchable(administeredBudgets(*m_store).size() > metrics().searchAbove);
    // The dropdown shows the validated scope, but m_scope keeps what was set, so a scope that
    // becomes usable again shows once more.
    m_dropdown->setCurrentValue(QVariant::fromValue(m_scope.validated(*m_store)));
}
