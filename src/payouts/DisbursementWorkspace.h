#pragma once

#include "budgets/BatchBrowser.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class DrillDownPages;
class QVBoxLayout;
class WorkspaceStore;

struct DisbursementWorkspaceMetrics {
    int spacing = 24;
    int emptyMinimumHeight = 260;
    int groupBarHeight = 12;
};

// "发放管理": the batches the user administers that are in payout, by budget
// group, each tagged once paid in full; opening one shows its payout page.
class DisbursementWorkspace : public QWidget {
    Q_OBJECT

public:
    explicit DisbursementWorkspace(WorkspaceStore &store, QWidget *parent = nullptr);

    [[nodiscard]] static const DisbursementWorkspaceMetrics &metrics();

    [[nodiscard]] std::optional<QUuid> budgetID() const { return m_budgetID; }
    void setBudgetID(std::optional<QUuid> budgetID);
    [[nodiscard]] DrillDownPages *pages() const { return m_pages; }

    // The shared batch browser of the list; null while an empty state shows.
    [[nodiscard]] BatchBrowser *browser() const { return m_browser; }

private:
    enum class ListState { none, managesNothing, nothingInPayout, browser };

    void refreshList();
    [[nodiscard]] QWidget *makeBatchLevel(const QUuid &budgetID);

    QPointer<WorkspaceStore> m_store;
    std::optional<QUuid> m_budgetID;
    DrillDownPages *m_pages = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listBody = nullptr;
    ListState m_listState = ListState::none;
    QPointer<BatchBrowser> m_browser;
};
