#pragma once

#include "budgets/PageFocus.h"
#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "store/LedgerOrigin.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class BudgetUsage;
class DrillDownPages;
class QVBoxLayout;
class WorkspaceStore;

// The placeholder of a page where the user administers no budget, with the
// create buttons for team administrators.
class ManagedBudgetsEmptyState : public QWidget {
    Q_OBJECT

public:
    ManagedBudgetsEmptyState(WorkspaceStore *store, const QString &symbol, const QString &message,
                             QWidget *parent = nullptr);
};

// Opens the budget editor sheet for a new budget (or batched budget) over
// `parent`'s window.
void openNewBudgetEditor(WorkspaceStore *store, bool batched, QWidget *parent);

// The page "预算管理": the budgets and groups the user administers, and one
// budget's or group's page in place of the list.
class BudgetsScreen : public QWidget {
    Q_OBJECT

public:
    explicit BudgetsScreen(WorkspaceStore *store, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<QUuid> openBudgetID() const { return m_openBudgetID; }
    void setOpenBudgetID(std::optional<QUuid> id);
    [[nodiscard]] const std::optional<LedgerOrigin> &arrival() const { return m_arrival; }
    [[nodiscard]] DrillDownPages *pages() const { return m_pages; }

    void createBudget();
    void createBatchedBudget();
    void linkBudgets();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRebuild();
    void refresh();
    void rebuildList();
    QWidget *detailPage(const QUuid &id);
    // What an id opens now: 1 a group, 2 a budget, 0 neither.
    [[nodiscard]] int detailKind(const QUuid &id) const;
    void writeOpenDestination();

    QPointer<WorkspaceStore> m_store;
    std::optional<QUuid> m_openBudgetID;
    std::optional<LedgerOrigin> m_arrival;
    bool m_rebuildPending = false;
    // The store changed while the page was out of sight.
    bool m_stale = false;
    bool m_consumed = false;
    int m_shownKind = -1;
    DrillDownPages *m_pages;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QPointer<QWidget> m_listContent;
};
