#pragma once

#include "ledger/SpendingPanels.h"
#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "ui/AnimationEffects.h"
#include "ui/AppButton.h"
#include "ui/DestructiveConfirmationSheet.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class ClaimAllowanceSummary;
class MemberSpendingChart;
class PageHeading;
class Panel;
class QVBoxLayout;
class WorkspaceStore;

// The texts of the detail pages' own failures.
namespace BudgetDetailTexts {
inline const QString deleteFailed = QStringLiteral("删除失败，请重试。");
inline const QString dissolveFailed = QStringLiteral("解散失败，请重试。");
inline const QString operationFailed = QStringLiteral("操作失败，请重试。");
// An archive, restore or resume the store refused without saying why.
inline const QString refusedUnknownMember =
    QStringLiteral("操作未完成：有成员已不在团队中。请在“编辑设置”的“成员”中移除后重试。");
inline const QString refusedSilently =
    QStringLiteral("操作未完成，预算的成员或管理员设置可能已改变，请刷新后重试。");
} // namespace BudgetDetailTexts

// The spending of a set of budgets: the members' chart, and the capped
// members' use against their caps. Choosing a member opens their ledger.
class SpendingSection : public QWidget {
    Q_OBJECT

public:
    explicit SpendingSection(WorkspaceStore *store, QWidget *parent = nullptr);
    // Shows the spending of these budgets; the chart keeps its state.
    void setScope(const QSet<QUuid> &budgetIDs, const QList<MemberLimitLine> &limits);

    [[nodiscard]] MemberSpendingChart *chart() const { return m_chart; }
    [[nodiscard]] MemberLimitsPanel *limitsPanel() const { return m_limits; }

private:
    QPointer<WorkspaceStore> m_store;
    Panel *m_chartPanel;
    MemberSpendingChart *m_chart;
    QPointer<MemberLimitsPanel> m_limits;
};

// "提前结束" (asks first) or "恢复收集" (at once) for a set of budgets;
// hidden when none is accepting or resumable.
class EarlyEndButton : public AppButton {
    Q_OBJECT

public:
    EarlyEndButton(QList<Budget> budgets, bool isGroup, QWidget *parent = nullptr);
    [[nodiscard]] bool endsEarly() const { return m_accepting; }

signals:
    // Ending early: the owner shows its confirmation.
    void confirmRequested();
    // Resuming: the owner runs it with these ids.
    void resumeRequested(QSet<QUuid> budgetIDs);

private:
    bool m_accepting = false;
    QSet<QUuid> m_resumable;
};

// The confirmation of ending budgets early.
[[nodiscard]] DestructiveConfirmationArguments
earlyEndConfirmation(WorkspaceStore *store, const QList<Budget> &budgets, const QString &title);

// One budget's page: actions, usage and spending.
class BudgetDetailScreen : public QWidget {
    Q_OBJECT

public:
    BudgetDetailScreen(WorkspaceStore *store, QUuid budgetID, QString backTitle,
                       std::function<void()> back, QWidget *parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString refusal() const { return m_refusal; }
    [[nodiscard]] SpendingSection *spending() const { return m_spending; }
    [[nodiscard]] BudgetUsageBar *usageBar() const { return m_usageBar; }
    // The group's shared allowance, when the budget is in a group.
    [[nodiscard]] ClaimAllowanceSummary *groupAllowance() const { return m_groupAllowance; }
    void openEditor();
    void toggleArchived();
    void confirmDeletion();
    void confirmEnd();
    void resume(QSet<QUuid> ids);

private:
    void scheduleRebuild();
    void rebuild();
    void build();
    void setBusy(bool busy);
    void noteResult(bool ok);
    QCoro::Task<> runArchive(bool archived);
    QCoro::Task<> runResume(QSet<QUuid> ids);
    [[nodiscard]] std::optional<Budget> budget() const;

    QPointer<WorkspaceStore> m_store;
    QUuid m_id;
    QString m_backTitle;
    std::function<void()> m_back;
    bool m_busy = false;
    bool m_rebuildPending = false;
    QString m_refusal;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    SpendingSection *m_spending = nullptr;
    BudgetUsageBar *m_usageBar = nullptr;
    ClaimAllowanceSummary *m_groupAllowance = nullptr;
    MotionKey<bool> m_closedLook;
    MotionKey<bool> m_endedEarlyLook;
};

// One budget group's page: actions over all its budgets and its overview.
class BudgetGroupDetailScreen : public QWidget {
    Q_OBJECT

public:
    BudgetGroupDetailScreen(WorkspaceStore *store, QUuid groupID, QString backTitle,
                            std::function<void()> back, QWidget *parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] QString refusal() const { return m_refusal; }
    [[nodiscard]] QList<Budget> groupBudgets() const;
    [[nodiscard]] SpendingSection *spending() const { return m_spending; }
    [[nodiscard]] BudgetUsageBar *usageBar() const { return m_usageBar; }
    void openEditor();
    void archiveTapped();
    void confirmDissolve();
    void confirmEnd();
    void resume(QSet<QUuid> ids);

private:
    void scheduleRebuild();
    void rebuild();
    void build();
    void setBusy(bool busy);
    QCoro::Task<> setAllArchived(bool archived);
    QCoro::Task<> runResume(QSet<QUuid> ids);
    [[nodiscard]] std::optional<BudgetGroup> group() const;

    QPointer<WorkspaceStore> m_store;
    QUuid m_id;
    QString m_backTitle;
    std::function<void()> m_back;
    bool m_busy = false;
    bool m_rebuildPending = false;
    QString m_refusal;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    SpendingSection *m_spending = nullptr;
    BudgetUsageBar *m_usageBar = nullptr;
    MotionKey<bool> m_allEndedLook;
};
