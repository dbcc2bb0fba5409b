#pragma once

#include "budgets/BudgetScope.h"

#include <QPointer>
#include <QWidget>

class FilterDropdown;
class WorkspaceStore;

struct BudgetScopePickerMetrics {
    int minimumWidth = 130;
    int width = 240;
    // More administered budgets than this make the list searchable.
    int searchAbove = 8;
};

// The "范围" dropdown of filtered screens. The screen owns the scope: the
// picker shows it validated against the store (a scope the user may no
// longer use shows as all) and reports what the user picks. Options and
// validation follow the store's budgets, groups and profile as they change.
class BudgetScopePicker : public QWidget {
    Q_OBJECT

public:
    BudgetScopePicker(WorkspaceStore *store, const BudgetScope &scope, QWidget *parent = nullptr);

    [[nodiscard]] static const BudgetScopePickerMetrics &metrics();

    // The screen's scope as last set or picked, not validated.
    [[nodiscard]] const BudgetScope &scope() const { return m_scope; }
    void setScope(const BudgetScope &scope);
    // What the dropdown shows as chosen.
    [[nodiscard]] BudgetScope shownScope() const;

    [[nodiscard]] FilterDropdown *dropdown() const { return m_dropdown; }

signals:
    // The user picked a scope.
    void scopeChanged(const BudgetScope &scope);

private:
    void refresh();

    QPointer<WorkspaceStore> m_store;
    BudgetScope m_scope;
    FilterDropdown *m_dropdown;
};
