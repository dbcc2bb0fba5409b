#pragma once

#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "ui/AnimationEffects.h"
#include "ui/AppButton.h"
#include "ui/DestructiveConfirmationSheet.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class PageHeading;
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

// The spending views of a set of budgets (members' chart, member limits).
// The ledger pages provide the full chart; until then a plain list of the
// members' approved and waiting amounts stands in. Screens call only this.
struct SpendingPanelsArguments {
    WorkspaceStore *store = nullptr;
    QSet<QUuid> budgetIDs;
    // (username, cap) of the assigned, capped members, in stored order.
    QList<std::pair<QString, Decimal>> limits;
};
[[nodiscard]] QList<QWidget *> makeSpendingPanels(const SpendingPanelsArguments &arguments,
                                                  QWidget *parent);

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
    void openEditor();
    void toggleArchived();
    void confirmDeletion();
    void confirmEnd();
    void resume(QSet<QUuid> ids);

private:
    void scheduleRebuild();
    void rebuild();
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
    void openEditor();
    void archiveTapped();
    void confirmDissolve();
    void confirmEnd();
    void resume(QSet<QUuid> ids);

private:
    void scheduleRebuild();
    void rebuild();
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
    MotionKey<bool> m_allEndedLook;
};
