#pragma once

#include "store/LedgerOrigin.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class BatchBrowser;
class BatchReportTab;
class DrillDownPages;
class QVBoxLayout;
class WorkspaceStore;

struct ReportWorkspaceMetrics {
    int spacing = 24;
    int groupBarHeight = 12;
    int emptyMinimumHeight = 260;
};

// The initial value of a page's origin field: the store's return request
// when one is handed in, else none.
[[nodiscard]] std::optional<LedgerOrigin>
makeLedgerOriginState(const std::optional<LedgerOrigin> &existing);

// "上报管理": the batches the user administers, by budget group with a bar of
// what each group has reported into payout; choosing one shows its report
// tab. A return request for this page reopens its batch and claim.
class ReportWorkspace : public QWidget {
    Q_OBJECT

public:
    explicit ReportWorkspace(WorkspaceStore &store, QWidget *parent = nullptr);

    [[nodiscard]] static const ReportWorkspaceMetrics &metrics();

    [[nodiscard]] std::optional<QUuid> budgetID() const { return m_budgetID; }
    void setBudgetID(std::optional<QUuid> budgetID);
    [[nodiscard]] const std::optional<LedgerOrigin> &restore() const { return m_restore; }

    [[nodiscard]] DrillDownPages *pages() const { return m_pages; }
    // The root level's browser, null while the user administers nothing.
    [[nodiscard]] BatchBrowser *browser() const;
    // The open batch's tab, null on the root level or without access.
    [[nodiscard]] BatchReportTab *tab() const;
    // Whether the open batch shows "无法访问此预算".
    [[nodiscard]] bool showsNoAccess() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshRoot();
    void recordDestination();
    [[nodiscard]] QWidget *makeBatchLevel(const QUuid &budgetID);

    QPointer<WorkspaceStore> m_store;
    std::optional<QUuid> m_budgetID;
    std::optional<LedgerOrigin> m_restore;
    DrillDownPages *m_pages = nullptr;
    QWidget *m_root = nullptr;
    QVBoxLayout *m_rootBody = nullptr;
    QPointer<BatchBrowser> m_browser;
    QPointer<QWidget> m_emptyState;
    QPointer<BatchReportTab> m_tab;
    QPointer<QWidget> m_noAccess;
};
