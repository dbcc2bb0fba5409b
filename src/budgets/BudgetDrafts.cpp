/*
 * Builds, checks and edits drafts of budgets and budget groups, and sorts the store's budgets into
 * the lists the budget screens show. Draft helpers change a Budget or BudgetGroup together with a
 * separate list of member limits, matching limits to people by username while membership is kept
 * as account ids. The check functions return only the first problem, with the settings tab that
 * holds it. createBatchedBudget waits for pending saves, checks its input again on its own, and
 * then turns one draft into a group of batch budgets that the store saves in a single call.
 */
#include "budgets/BudgetDrafts.h"

#include "model/BudgetRules.h"
#include "model/Claim.h"
#include "model/Date.h"
#include "model/Formatters.h"
#include "store/WorkspaceStore.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

// Gives each settings tab its title; a value outside the enum falls through to an empty string.
QString budgetSettingsTabTitle(BudgetSettingsTab tab)
{
    switch (tab) {
    case BudgetSettingsTab::basic:
        return u"基本设置"_s;
    case BudgetSettingsTab::batches:
        return u"分批"_s;
    case BudgetSettingsTab::members:
        return u"成员"_s;
    case BudgetSettingsTab::allowances:
        return u"报销额度"_s;
    }
    return {};
}

QString groupSettingsTabTitle(GroupSettingsTab tab)
{
    switch (tab) {
    case GroupSettingsTab::basic:
        return u"基本设置"_s;
    case GroupSettingsTab::budgets:
        return u"关联预算"_s;
    case GroupSettingsTab::allowances:
        return u"成员额度"_s;
    }
    return {};
}

namespace BudgetDrafts {

namespace {

// A batch's span: 90 days.
constexpr double batchSpanSeconds = 7776000;

// Rounding to two places must leave the value unchanged, so 12.34 passes and 12.345 fails; NaN
// always fails.
bool hasTwoPlaces(const Decimal &value)
{
    return !value.isNaN() && value.rounded(2) == value;
}

// The budget's administrators are compared with the signed-in account id from the store's profile.
bool administeredBy(const Budget &budget, const WorkspaceStore &store)
{
    return budget.administratorIDs.contains(store.profile().accountID);
}

// Moves a date to the start of its Hong Kong calendar day, so the batch's start covers the whole
// of that day.
Date startOfItsDay(const Date &date)
{
    return startOfHongKongDay(hongKongDay(date));
}

} // namespace

// A valid total is present, not NaN, greater than zero and has at most two decimals: an empty
// optional, 0 and 0.001 all fail.
bool isValidTotal(const std::optional<Decimal> &total)
{
    return total && !total->isNaN() && *total > Decimal(0) && hasTwoPlaces(*total);
}

// A new single-budget draft with a fresh id, a total of 10000, dates from startOfDay(0) to
// endOfDay(30) and one allowance of 1000 for the current username; member, creator and
// administrator ids stay empty until completeNewDraft fills them.
Budget newBudgetDraft(const WorkspaceStore &store)
{
    Budget draft;
    draft.id = QUuid::createUuid();
    draft.total = Decimal(10000);
    draft.earliestDocumentDate = startOfDay(0);
    draft.deadline = endOfDay(30);
    MemberLimit own;
    own.id = QUuid::createUuid();
    own.username = store.profile().username;
    own.amount = Decimal(1000);
    draft.memberLimits = {own};
    return draft;
}

// stable_sort keeps the incoming order of budgets that share a deadline.
void sortBudgetsByDeadline(QList<Budget> &budgets)
{
    std::stable_sort(budgets.begin(), budgets.end(),
                     [](const Budget &a, const Budget &b) { return a.deadline < b.deadline; });
}

// Removes the "group name + batchSeparator" prefix that createBatchedBudget gives every batch
// name; a name without that prefix is returned unchanged.
QString shortBudgetName(const QString &name, const QString &groupName)
{
    const QString prefix = groupName + batchSeparator;
    return name.startsWith(prefix) ? name.mid(prefix.size()) : name;
}

QList<BatchPlan> defaultBatches()
{
    BatchPlan first;
    first.name = u"第一批"_s;
    first.earliestDocumentDate = startOfDay(0);
    first.deadline = endOfDay(90);
    BatchPlan second;
    second.name = u"第二批"_s;
    second.earliestDocumentDate = startOfDay(0);
    second.deadline = endOfDay(180);
    return {first, second};
}

// The name counts the existing plans, so with two plans the new one is the third. With no plans
// the batch ends 90 days from now, not at the end of a day. Otherwise it keeps the last plan's
// start and ends 90 days after the last deadline, so batches share a start and have staggered
// deadlines.
BatchPlan nextBatch(const QList<BatchPlan> &plans)
{
    BatchPlan plan;
    plan.name = u"第"_s + QString::number(plans.size() + 1) + u"批"_s;
    if (plans.isEmpty()) {
        plan.earliestDocumentDate = startOfDay(0);
        plan.deadline = Clock::now().addingSeconds(batchSpanSeconds);
    } else {
        plan.earliestDocumentDate = plans.last().earliestDocumentDate;
        plan.deadline = plans.last().deadline.addingSeconds(batchSpanSeconds);
    }
    return plan;
}

// Equal start and deadline are allowed; only a blank trimmed name or a start after the deadline is
// invalid.
bool isInvalidBatch(const BatchPlan &plan)
{
    return plan.name.trimmed().isEmpty() || plan.earliestDocumentDate > plan.deadline;
}

// Returns early when the id is already in the store, so editing an existing budget never resets
// its creator or administrators. For a new draft the current account becomes creator and sole
// administrator, and it joins the members once.
void completeNewDraft(Budget &draft, const WorkspaceStore &store)
{
    for (const Budget &budget : store.budgets())
        if (budget.id == draft.id)
            return;
    const QUuid me = store.profile().accountID;
    draft.creatorID = me;
    draft.administratorIDs = {me};
    if (!draft.memberIDs.contains(me))
        draft.memberIDs.append(me);
}

// Starts from the draft's own limits, so limits of people who are no longer members stay here;
// limitsOfMembers drops them. Members with no profile in the store get no placeholder.
QList<MemberLimit> initialLimits(const Budget &draft, const WorkspaceStore &store)
{
    QList<MemberLimit> limits = draft.memberLimits;
    for (const PayeeProfile &person : store.allProfiles()) {
        if (!draft.memberIDs.contains(person.accountID))
            continue;
        const bool hasLimit =
            std::any_of(limits.cbegin(), limits.cend(), [&person](const MemberLimit &limit) {
                return limit.username == person.username;
            });
        if (!hasLimit)
            limits.append(unassignedLimit(person.username));
    }
    return limits;
}

// Keeps only limits whose username belongs to the profile of a current member.
QList<MemberLimit> limitsOfMembers(const QList<MemberLimit> &limits, const Budget &draft,
                                   const WorkspaceStore &store)
{
    QSet<QString> names;
    for (const PayeeProfile &person : store.allProfiles())
        if (draft.memberIDs.contains(person.accountID))
            names.insert(person.username);
    QList<MemberLimit> kept;
    for (const MemberLimit &limit : limits)
        if (names.contains(limit.username))
            kept.append(limit);
    return kept;
}

std::optional<QString> nameError(const Budget &draft)
{
    if (draft.name.trimmed().isEmpty())
        return nameMissing;
    return std::nullopt;
}

// A single budget may have no total, and then there is no error; a batched draft must always have
// a valid total.
std::optional<QString> totalError(const Budget &draft, bool batched)
{
    if ((batched || draft.total) && !isValidTotal(draft.total))
        return totalInvalid;
    return std::nullopt;
}

bool datesInvertedIn(const Budget &draft)
{
    return draft.earliestDocumentDate > draft.deadline;
}

// Only non-draft claims dated strictly before the earliest document date count, so a claim dated
// exactly on that boundary is left out.
int olderClaimsCount(const Budget &draft, const WorkspaceStore &store)
{
    int count = 0;
    for (const Claim &claim : store.claims())
        if (claim.budgetID == draft.id && claim.status != ClaimStatus::draft &&
            claim.documentDate < draft.earliestDocumentDate)
            ++count;
    return count;
}

// Returns the first problem found, or nullopt. A batched draft is checked for name and total, then
// batch count, then invalid batches, then limits with no total; its own date range is not checked
// because each batch has its own. A single draft collects name, total and date order together: one
// problem shows its own text, several show a count, so a missing name plus inverted dates gives
// "还有 2 项…". After that its limits are checked against its total.
std::optional<DraftProblem> checkBudgetDraft(const Budget &draft, bool batched,
                                             const QList<BatchPlan> &batches)
{
    if (batched) {
        QStringList basic;
        if (const auto error = nameError(draft))
            basic.append(*error);
        if (const auto error = totalError(draft, true))
            basic.append(*error);
        if (!basic.isEmpty())
            return DraftProblem{BudgetSettingsTab::basic,
                                basic.size() == 1 ? basic.first() : twoBasicProblemsBatched};
        const auto invalid = std::count_if(batches.cbegin(), batches.cend(), isInvalidBatch);
        // The batch-count check comes before the invalid count is reported, so a list holding one
        // invalid batch reports too few batches.
        if (batches.size() < 2)
            return DraftProblem{BudgetSettingsTab::batches, tooFewBatches};
        if (invalid > 0)
            return DraftProblem{BudgetSettingsTab::batches,
                                QString::number(invalid) +
                                    u" 个批次需要填写或修改，已在“分批”中用红色标出。"_s};
        if (!WorkspaceStore::memberLimitsAreValid(draft.memberLimits, std::nullopt))
            return DraftProblem{BudgetSettingsTab::allowances, limitsInvalidBatched};
        return std::nullopt;
    }
    QStringList basic;
    if (const auto error = nameError(draft))
        basic.append(*error);
    if (const auto error = totalError(draft, false))
        basic.append(*error);
    if (datesInvertedIn(draft))
        basic.append(datesInverted);
    if (!basic.isEmpty())
        return DraftProblem{BudgetSettingsTab::basic,
                            basic.size() == 1
                                ? basic.first()
                                : u"还有 "_s + QString::number(basic.size()) +
                                      u" 项需要填写或修改，已在“基本设置”中用红色标出。"_s};
    // The message depends on whether the draft has a total, because the limits were checked
    // against it.
    if (!WorkspaceStore::memberLimitsAreValid(draft.memberLimits, draft.total))
        return DraftProblem{BudgetSettingsTab::allowances,
                            draft.total ? limitsInvalidWithTotal : limitsInvalidNoTotal};
    return std::nullopt;
}

std::optional<QString> groupNameError(const BudgetGroup &draft)
{
    if (draft.name.trimmed().isEmpty())
        return groupNameMissing;
    return std::nullopt;
}

std::optional<QString> groupTotalError(const BudgetGroup &draft)
{
    if (!isValidTotal(draft.total))
        return totalInvalid;
    return std::nullopt;
}

std::optional<QString> groupBudgetsError(const BudgetGroup &draft)
{
    if (draft.budgetIDs.size() < 2)
        return groupBudgetsMissing;
    return std::nullopt;
}

// A bad name and a bad total together give one combined message; linked budgets are checked only
// after both pass, then limits with no total.
std::optional<GroupProblem> checkGroupDraft(const BudgetGroup &draft)
{
    const auto name = groupNameError(draft);
    const auto total = groupTotalError(draft);
    if (name && total)
        return GroupProblem{GroupSettingsTab::basic, twoBasicProblemsGroup};
    if (name)
        return GroupProblem{GroupSettingsTab::basic, *name};
    if (total)
        return GroupProblem{GroupSettingsTab::basic, *total};
    if (const auto budgets = groupBudgetsError(draft))
        return GroupProblem{GroupSettingsTab::budgets, *budgets};
    if (!WorkspaceStore::memberLimitsAreValid(draft.memberLimits, std::nullopt))
        return GroupProblem{GroupSettingsTab::allowances, limitsInvalidNoTotal};
    return std::nullopt;
}

// Trims and lowercases every username, so " Alice " and "alice" become the same entry.
void normalizeGroupLimits(BudgetGroup &draft)
{
    for (MemberLimit &limit : draft.memberLimits)
        limit.username = limit.username.trimmed().toLower();
}

// Lists the budgets the user administers and hides archived ones unless the draft already links
// them, so an archived linked budget can still be seen and unlinked. The list is sorted by
// deadline and then by name.
QList<Budget> offeredBudgets(const BudgetGroup &draft, const WorkspaceStore &store)
{
    QList<Budget> offered;
    for (const Budget &budget : store.budgets())
        if (administeredBy(budget, store) &&
            (!budget.archived.value_or(false) || draft.budgetIDs.contains(budget.id)))
            offered.append(budget);
    std::stable_sort(offered.begin(), offered.end(), [](const Budget &a, const Budget &b) {
        if (a.deadline != b.deadline)
            return a.deadline < b.deadline;
        return a.name < b.name;
    });
    return offered;
}

// The draft's own group is skipped, so the draft's own budgets are not reported as taken by it.
std::optional<QString> takenByName(const QUuid &budgetID, const BudgetGroup &draft,
                                   const WorkspaceStore &store)
{
    for (const BudgetGroup &group : store.groups())
        if (group.id != draft.id && group.budgetIDs.contains(budgetID))
            return group.name;
    return std::nullopt;
}

// removeAll clears every copy of the id.
void toggleBudget(BudgetGroup &draft, const QUuid &budgetID)
{
    if (draft.budgetIDs.contains(budgetID))
        draft.budgetIDs.removeAll(budgetID);
    else
        draft.budgetIDs.append(budgetID);
}

QList<PayeeProfile> members(const Budget &draft, const WorkspaceStore &store)
{
    QList<PayeeProfile> result;
    for (const PayeeProfile &person : store.allProfiles())
        if (draft.memberIDs.contains(person.accountID))
            result.append(person);
    return result;
}

// Member ids with no profile in the store; these can't be matched to a username or a limit.
QList<QUuid> unknownMembers(const Budget &draft, const WorkspaceStore &store)
{
    QSet<QUuid> known;
    for (const PayeeProfile &person : store.allProfiles())
        known.insert(person.accountID);
    QList<QUuid> unknown;
    for (const QUuid &id : draft.memberIDs)
        if (!known.contains(id))
            unknown.append(id);
    return unknown;
}

// Zero amount and isAssigned false, so assignedTotal leaves this placeholder out.
MemberLimit unassignedLimit(const QString &username)
{
    MemberLimit limit;
    limit.id = QUuid::createUuid();
    limit.username = username;
    limit.amount = Decimal(0);
    limit.isAssigned = false;
    return limit;
}

// People already in the draft are skipped. A new member gets a placeholder limit only when no
// limit with their username exists yet.
void addMembers(Budget &draft, QList<MemberLimit> &limits, const QList<PayeeProfile> &people)
{
    for (const PayeeProfile &person : people) {
        if (draft.memberIDs.contains(person.accountID))
            continue;
        draft.memberIDs.append(person.accountID);
        const bool hasLimit =
            std::any_of(limits.cbegin(), limits.cend(), [&person](const MemberLimit &limit) {
                return limit.username == person.username;
            });
        if (!hasLimit)
            limits.append(unassignedLimit(person.username));
    }
}

// Removes the ids from both members and administrators, then drops limits by the usernames of
// matching profiles; an id with no profile leaves its limit in place.
void removeMembers(Budget &draft, QList<MemberLimit> &limits, const QSet<QUuid> &ids,
                   const WorkspaceStore &store)
{
    draft.memberIDs.removeIf([&ids](const QUuid &id) { return ids.contains(id); });
    draft.administratorIDs.removeIf([&ids](const QUuid &id) { return ids.contains(id); });
    QSet<QString> names;
    for (const PayeeProfile &person : store.allProfiles())
        if (ids.contains(person.accountID))
            names.insert(person.username);
    limits.removeIf([&names](const MemberLimit &limit) { return names.contains(limit.username); });
}

// Granting adds the id once. Revoking happens only while there are at least two administrators, so
// the last one can't be removed.
void setAdministrator(Budget &draft, const QUuid &id, bool administrator)
{
    if (administrator) {
        if (!draft.administratorIDs.contains(id))
            draft.administratorIDs.append(id);
        return;
    }
    if (draft.administratorIDs.size() >= 2)
        draft.administratorIDs.removeAll(id);
}

// A missing isAssigned counts as assigned and a missing isUnlimited counts as capped. For example,
// limits of 300 (assigned), 200 (unassigned) and 500 (unlimited) sum to 300.
Decimal assignedTotal(const QList<MemberLimit> &limits)
{
    Decimal sum(0);
    for (const MemberLimit &limit : limits)
        if (limit.isAssigned.value_or(true) && !limit.isUnlimited.value_or(false))
            sum += limit.amount;
    return sum;
}

// Selected limits get the amount and become assigned and capped; the selection is then cleared for
// the next batch edit.
void applyBatchAmount(QList<MemberLimit> &limits, QSet<QUuid> &selected, const Decimal &amount)
{
    for (MemberLimit &limit : limits) {
        if (!selected.contains(limit.id))
            continue;
        limit.amount = amount;
        limit.isAssigned = true;
        limit.isUnlimited = false;
    }
    selected.clear();
}

// Usernames are compared exactly as stored, and existing limits are never changed.
void addGroupMembers(QList<MemberLimit> &limits, const QList<PayeeProfile> &people)
{
    QSet<QString> present;
    for (const MemberLimit &limit : limits)
        present.insert(limit.username);
    QList<MemberLimit> added;
    for (const PayeeProfile &person : people)
        if (!present.contains(person.username))
            added.append(unassignedLimit(person.username));
    limits.append(added);
}

QList<Budget> managedBudgets(const WorkspaceStore &store)
{
    QList<Budget> result;
    for (const Budget &budget : store.budgets())
        if (administeredBy(budget, store))
            result.append(budget);
    return result;
}

// A budget with no archived flag counts as active here and as not archived in archivedBudgets.
QList<Budget> activeBudgets(const WorkspaceStore &store)
{
    QList<Budget> result = managedBudgets(store);
    result.removeIf([](const Budget &budget) { return budget.archived.value_or(false); });
    return result;
}

QList<Budget> archivedBudgets(const WorkspaceStore &store)
{
    QList<Budget> result = managedBudgets(store);
    result.removeIf([](const Budget &budget) { return !budget.archived.value_or(false); });
    return result;
}

QList<Budget> ungroupedBudgets(const QList<Budget> &budgets, const WorkspaceStore &store)
{
    QList<Budget> result;
    for (const Budget &budget : budgets)
        if (!store.groupContainingBudget(budget.id))
            result.append(budget);
    return result;
}

// Keeps a budget unless its group is among the store's editable groups, so no budget ends up
// listed only under a group that isn't shown.
QList<Budget> budgetsShownAlone(const QList<Budget> &budgets, const WorkspaceStore &store)
{
    const QList<BudgetGroup> editable = store.editableBudgetGroups();
    QList<Budget> result;
    for (const Budget &budget : budgets) {
        const std::optional<BudgetGroup> group = store.groupContainingBudget(budget.id);
        const bool groupShown =
            group && std::any_of(editable.cbegin(), editable.cend(),
                                 [&](const BudgetGroup &g) { return g.id == group->id; });
        if (!groupShown)
            result.append(budget);
    }
    return result;
}

QList<Budget> budgetsOfGroup(const BudgetGroup &group, const QList<Budget> &budgets)
{
    QList<Budget> result;
    for (const Budget &budget : budgets)
        if (group.budgetIDs.contains(budget.id))
            result.append(budget);
    sortBudgetsByDeadline(result);
    return result;
}

// Preselects at most the first two given budgets. The total is the sum of their totals when each
// has one, otherwise 10000: totals of 3000 and 4500 give 7500, and an empty list gives 0 because
// no budget clears the flag.
BudgetGroup newGroupDraft(const QList<Budget> &ungroupedActive)
{
    const QList<Budget> candidates = ungroupedActive.mid(0, 2);
    BudgetGroup draft;
    draft.id = QUuid::createUuid();
    Decimal total(0);
    bool allHaveTotals = true;
    for (const Budget &budget : candidates) {
        draft.budgetIDs.append(budget.id);
        if (budget.total)
            total += *budget.total;
        else
            allHaveTotals = false;
    }
    draft.total = allHaveTotals ? total : Decimal(10000);
    return draft;
}

// An end stamp at or after the deadline does not count as ending early.
bool hasEndedEarly(const Budget &budget)
{
    return budget.endedEarlyAt && *budget.endedEarlyAt < budget.deadline;
}

QList<Budget> acceptingBudgets(const QList<Budget> &budgets)
{
    QList<Budget> result;
    for (const Budget &budget : budgets)
        if (acceptsClaims(budget))
            result.append(budget);
    return result;
}

// Not archived, ended early, and the deadline has not passed; a deadline equal to now still
// counts.
QList<Budget> resumableBudgets(const QList<Budget> &budgets)
{
    const Date now = Clock::now();
    QList<Budget> result;
    for (const Budget &budget : budgets)
        if (!budget.archived.value_or(false) && hasEndedEarly(budget) && !(budget.deadline < now))
            result.append(budget);
    return result;
}

// The QPointer tells whether the store was destroyed during a co_await. Every rule is checked
// again here, separately from checkBudgetDraft. The current user is always a member, and only
// administrators who are members are kept.
QCoro::Task<bool> createBatchedBudget(WorkspaceStore &store, Budget budget,
                                      QList<MemberLimit> limits, QList<BatchPlan> batches)
{
    QPointer<WorkspaceStore> self(&store);
    if (!co_await store.waitForSaves() || !self)
        co_return false;

    const QString name = budget.name.trimmed();
    const QUuid me = store.profile().accountID;
    QSet<QUuid> memberSet(budget.memberIDs.cbegin(), budget.memberIDs.cend());
    memberSet.insert(me);
    QSet<QUuid> administrators;
    for (const QUuid &id : budget.administratorIDs)
        if (memberSet.contains(id))
            administrators.insert(id);

    if (!store.canManageTeam() || name.isEmpty() || batches.size() < 2 ||
        administrators.isEmpty() || !isValidTotal(budget.total) ||
        !WorkspaceStore::memberLimitsAreValid(limits, std::nullopt))
        co_return false;
    // Compares the start of the earliest date's day with the deadline, so a start later in the
    // deadline's own day still passes.
    for (const BatchPlan &plan : batches)
        if (plan.name.trimmed().isEmpty() ||
            startOfItsDay(plan.earliestDocumentDate) > plan.deadline)
            co_return false;

    // Only members with a profile supply a username, and so only they get limits.
    QStringList usernames;
    for (const PayeeProfile &person : store.allProfiles())
        if (memberSet.contains(person.accountID))
            usernames.append(person.username);

    const QList<QUuid> memberIDs(memberSet.cbegin(), memberSet.cend());
    const QList<QUuid> administratorIDs(administrators.cbegin(), administrators.cend());
    QList<Budget> created;
    // Each batch is named from the draft and the plan, has no total, and gives every member an
    // unlimited assigned limit; the caps are kept on the group.
    for (const BatchPlan &plan : batches) {
        Budget batch;
        batch.id = QUuid::createUuid();
        batch.name = name + batchSeparator + plan.name.trimmed();
        batch.total.reset();
        batch.earliestDocumentDate = startOfItsDay(plan.earliestDocumentDate);
        batch.deadline = plan.deadline;
        for (const QString &username : usernames) {
            MemberLimit limit;
            limit.id = QUuid::createUuid();
            limit.username = username;
            limit.amount = Decimal(0);
            limit.isAssigned = true;
            limit.isUnlimited = true;
            batch.memberLimits.append(limit);
        }
        batch.creatorID = me;
        batch.administratorIDs = administratorIDs;
        batch.memberIDs = memberIDs;
        created.append(batch);
    }

    // The group keeps the batches in plan order and only the limits of member usernames; its total
    // was checked above, so it is present.
    BudgetGroup group;
    group.id = QUuid::createUuid();
    group.name = name;
    for (const Budget &batch : created)
        group.budgetIDs.append(batch.id);
    for (const MemberLimit &limit : limits)
        if (usernames.contains(limit.username))
            group.memberLimits.append(limit);
    group.total = *budget.total;

    const bool saved = co_await store.addBatchedBudget(std::move(created), std::move(group));
    // Returns false if the store was destroyed during the save, even when the save itself
    // succeeded.
    co_return self &&saved;
}

} // namespace BudgetDrafts
