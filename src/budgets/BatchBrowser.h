#pragma once

#include "model/Budget.h"
#include "model/BudgetGroup.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class WorkspaceStore;

// What an embedding screen decides about the budgets it browses.
struct BatchBrowserArguments {
    // Whether a budget the user administers is shown at all.
    std::function<bool(const Budget &)> includes;
    // Drawn under a group's header, given the group and its shown budgets.
    std::function<QWidget *(const BudgetGroup &, const QList<Budget> &, QWidget *parent)> summary;
    // Drawn inside a budget's card or tile.
    std::function<QWidget *(const Budget &, QWidget *parent)> detail;
    std::function<void(const Budget &)> open;
    std::function<std::optional<QString>(const Budget &)> tag;
    std::function<std::optional<QString>(const BudgetGroup &, const QList<Budget> &)> groupTag;
};

// The user's budgets for a screen that works on one batch at a time: one
// panel per group (batches in deadline order), one card per budget outside
// every group, and the archived ones in a folded section at the end. It
// follows the store.
class BatchBrowser : public QWidget {
    Q_OBJECT

public:
    BatchBrowser(WorkspaceStore *store, BatchBrowserArguments arguments, QWidget *parent = nullptr);

    // The shown budgets, store order.
    [[nodiscard]] QList<Budget> shownBudgets() const;

private:
    void scheduleRebuild();
    void rebuild();
    void addSection(QVBoxLayout *layout, QWidget *parent, const QList<Budget> &budgets);

    QPointer<WorkspaceStore> m_store;
    BatchBrowserArguments m_arguments;
    bool m_rebuildPending = false;
    bool m_archivedExpanded = false;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
};
