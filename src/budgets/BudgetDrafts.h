#pragma once

// The widget-free rules of the budget pages: default drafts, the editors'
// checks in the order they report them, the lists of the budgets page, the
// member and cap edits of the editors, and the batched create.

#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Date.h"
#include "model/Decimal.h"
#include "model/MemberLimit.h"
#include "model/PayeeProfile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <optional>

class WorkspaceStore;

// The tabs of the budget editor; the titles are what the tabs show.
enum class BudgetSettingsTab { basic, batches, members, allowances };
[[nodiscard]] QString budgetSettingsTabTitle(BudgetSettingsTab tab);

// The tabs of the budget-group editor.
enum class GroupSettingsTab { basic, budgets, allowances };
[[nodiscard]] QString groupSettingsTabTitle(GroupSettingsTab tab);

// One planned batch of a batched budget; lives only in the editor.
struct BatchPlan {
    QUuid id = QUuid::createUuid();
    QString name;
    Date earliestDocumentDate;
    Date deadline;
    friend bool operator==(const BatchPlan &, const BatchPlan &) = default;
};

namespace BudgetDrafts {

// The texts the editors and pages show.
inline const QString nameMissing = QStringLiteral("请填写预算名称。");
inline const QString totalInvalid = QStringLiteral("请填写大于 0 的金额，最多两位小数。");
inline const QString datesInverted = QStringLiteral("最早单据日期不能晚于提交截止时间。");
inline const QString tooFewBatches = QStringLiteral("请设置至少两个批次。");
inline const QString limitsInvalidNoTotal = QStringLiteral("请检查成员额度的金额和小数位数。");
inline const QString limitsInvalidWithTotal =
    QStringLiteral("请检查成员额度：金额最多两位小数，合计不得超过预算总额。");
inline const QString limitsInvalidBatched = QStringLiteral("请检查“报销额度”中的金额和小数位数。");
inline const QString saveFailed =
    QStringLiteral("保存失败，请检查成员、管理员和预算组的额度设置。");
inline const QString createFailed = QStringLiteral("创建失败，请检查成员、管理员和额度设置。");
inline const QString batchNameMissing = QStringLiteral("请填写批次名称。");
inline const QString groupNameMissing = QStringLiteral("请填写预算组名称。");
inline const QString groupBudgetsMissing = QStringLiteral("请选择至少两笔预算。");
inline const QString groupSaveFailed =
    QStringLiteral("请选择至少两笔未重复关联的预算，并检查组总额、名称和成员额度。");
inline const QString twoBasicProblemsGroup =
    QStringLiteral("还有 2 项需要填写或修改，已在“基本设置”中用红色标出。");
inline const QString twoBasicProblemsBatched =
    QStringLiteral("还有 2 项需要填写，已在“基本设置”中用红色标出。");
inline const QString batchSeparator = QStringLiteral(" · ");

// Greater than 0 with at most two decimal places.
[[nodiscard]] bool isValidTotal(const std::optional<Decimal> &total);

// A new budget of the current profile: no name, HK$10,000, today to the
// end of the day 30 days on, a cap of 1,000 for the user.
[[nodiscard]] Budget newBudgetDraft(const WorkspaceStore &store);

// Ascending deadline; equal deadlines keep their order.
void sortBudgetsByDeadline(QList<Budget> &budgets);

// The name without the "<group> · " it starts with; the name otherwise.
[[nodiscard]] QString shortBudgetName(const QString &name, const QString &groupName);

// "第一批" and "第二批", from today, closing in 90 and 180 days.
[[nodiscard]] QList<BatchPlan> defaultBatches();
// The plan "添加批次" appends: named after the count, from the last plan's
// earliest date, closing 90 days after its deadline.
[[nodiscard]] BatchPlan nextBatch(const QList<BatchPlan> &plans);
[[nodiscard]] bool isInvalidBatch(const BatchPlan &plan);

// The editor's completion of a draft: a new budget gets the user as its
// creator, only administrator and a member.
void completeNewDraft(Budget &draft, const WorkspaceStore &store);
// The draft's caps followed by a "to be assigned" cap for every member
// with a profile and without a cap of that exact username.
[[nodiscard]] QList<MemberLimit> initialLimits(const Budget &draft, const WorkspaceStore &store);
// The entries of `limits` whose username is a current member's.
[[nodiscard]] QList<MemberLimit> limitsOfMembers(const QList<MemberLimit> &limits,
                                                 const Budget &draft, const WorkspaceStore &store);
[[nodiscard]] std::optional<QString> nameError(const Budget &draft);
[[nodiscard]] std::optional<QString> totalError(const Budget &draft, bool batched);
[[nodiscard]] bool datesInvertedIn(const Budget &draft);
[[nodiscard]] int olderClaimsCount(const Budget &draft, const WorkspaceStore &store);

// What the editor's primary action found first: the tab to show and the
// footer's text; none when everything passes.
struct DraftProblem {
    BudgetSettingsTab tab;
    QString message;
    friend bool operator==(const DraftProblem &, const DraftProblem &) = default;
};
// The checks of the budget editor in order; `draft` holds the member caps
// already kept to current members.
[[nodiscard]] std::optional<DraftProblem> checkBudgetDraft(const Budget &draft, bool batched,
                                                           const QList<BatchPlan> &batches);

struct GroupProblem {
    GroupSettingsTab tab;
    QString message;
    friend bool operator==(const GroupProblem &, const GroupProblem &) = default;
};
[[nodiscard]] std::optional<QString> groupNameError(const BudgetGroup &draft);
[[nodiscard]] std::optional<QString> groupTotalError(const BudgetGroup &draft);
[[nodiscard]] std::optional<QString> groupBudgetsError(const BudgetGroup &draft);
// The group editor's checks in order, on caps already normalised.
[[nodiscard]] std::optional<GroupProblem> checkGroupDraft(const BudgetGroup &draft);
// Every cap's username trimmed and lower-cased, in place.
void normalizeGroupLimits(BudgetGroup &draft);

// Budgets offered by the group editor: the user's, not archived unless the
// draft holds them, by deadline and then name.
[[nodiscard]] QList<Budget> offeredBudgets(const BudgetGroup &draft, const WorkspaceStore &store);
// The name of another group holding the budget.
[[nodiscard]] std::optional<QString> takenByName(const QUuid &budgetID, const BudgetGroup &draft,
                                                 const WorkspaceStore &store);
void toggleBudget(BudgetGroup &draft, const QUuid &budgetID);

// --- Members and caps of a budget draft ---
// Profiles of the members, in the store's people order.
[[nodiscard]] QList<PayeeProfile> members(const Budget &draft, const WorkspaceStore &store);
// Member ids with no profile among the workspace's people.
[[nodiscard]] QList<QUuid> unknownMembers(const Budget &draft, const WorkspaceStore &store);
void addMembers(Budget &draft, QList<MemberLimit> &limits, const QList<PayeeProfile> &people);
void removeMembers(Budget &draft, QList<MemberLimit> &limits, const QSet<QUuid> &ids,
                   const WorkspaceStore &store);
void setAdministrator(Budget &draft, const QUuid &id, bool administrator);
// A new "to be assigned" cap.
[[nodiscard]] MemberLimit unassignedLimit(const QString &username);
// Caps neither unlimited nor to be assigned, summed.
[[nodiscard]] Decimal assignedTotal(const QList<MemberLimit> &limits);
void applyBatchAmount(QList<MemberLimit> &limits, QSet<QUuid> &selected, const Decimal &amount);
// Appends a to-be-assigned cap for each profile whose username has none.
void addGroupMembers(QList<MemberLimit> &limits, const QList<PayeeProfile> &people);

// --- The budgets page ---
// The user's budgets, store order, archived included.
[[nodiscard]] QList<Budget> managedBudgets(const WorkspaceStore &store);
[[nodiscard]] QList<Budget> activeBudgets(const WorkspaceStore &store);
[[nodiscard]] QList<Budget> archivedBudgets(const WorkspaceStore &store);
// Those of `budgets` in no group of the store.
[[nodiscard]] QList<Budget> ungroupedBudgets(const QList<Budget> &budgets,
                                             const WorkspaceStore &store);
// Those of `budgets` that get a card of their own: in no group, or in a
// group the user cannot edit as a whole (which has no card), so that every
// budget the user administers can be reached from the page.
[[nodiscard]] QList<Budget> budgetsShownAlone(const QList<Budget> &budgets,
                                              const WorkspaceStore &store);
// Of `budgets`, those the group lists, sorted by deadline.
[[nodiscard]] QList<Budget> budgetsOfGroup(const BudgetGroup &group, const QList<Budget> &budgets);
// The group drafted by "把多笔预算关联为预算组…".
[[nodiscard]] BudgetGroup newGroupDraft(const QList<Budget> &ungroupedActive);

// Archived budgets cannot stand in a list of open ones: accepting and
// resumable budgets of a list, in order.
[[nodiscard]] QList<Budget> acceptingBudgets(const QList<Budget> &budgets);
[[nodiscard]] QList<Budget> resumableBudgets(const QList<Budget> &budgets);
[[nodiscard]] bool hasEndedEarly(const Budget &budget);

// Turns the plans into one unlimited-per-member budget per batch and a
// group carrying the caps and the total, appended and saved at once; on a
// failed save the budgets and groups are put back.
QCoro::Task<bool> createBatchedBudget(WorkspaceStore &store, Budget budget,
                                      QList<MemberLimit> limits, QList<BatchPlan> batches);

} // namespace BudgetDrafts
