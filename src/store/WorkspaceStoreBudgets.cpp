/*
 * Validates and saves edits to the store's budgets and budget groups. Each changing coroutine
 * first awaits waitForSaves and checks permission with administers or canEditBudgetGroup. It then
 * builds edited copies of m_budgets, m_groups, m_claims or m_deletedBudgets, and installs them
 * only inside the changeAndSave callback, passing flags for the lists it touched. Budgets and
 * groups share the amount rules in memberLimitsAreValid and hasAtMostTwoPlaces, and archiving goes
 * back through saveBudget so it meets the same checks.
 */
#include "model/BudgetRules.h"
#include "model/ClaimValidation.h"
#include "model/Formatters.h"
#include "store/RecordLookups.h"
#include "store/WorkspaceStore.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Reported by setBudgetArchived when the budget's effective end is not yet in the past.
const QString archiveTooEarlyText = u"预算结束后才能归档，可以先提前结束。"_s;
// Reported by deleteBudget when canDeleteBudget refuses.
const QString deleteRefusedText = u"本批已转入待发放或有发放记录，只能归档，不能删除。"_s;

// NaN is rejected first; otherwise a value passes only if rounding to two places leaves it
// unchanged, so 12.34 passes and 12.345 fails.
bool hasAtMostTwoPlaces(const Decimal &value)
{
    return !value.isNaN() && value.rounded(2) == value;
}

} // namespace

using RecordLookups::findBudget;

// Permission test used by every edit here: the current account's ID must appear in the budget's
// administratorIDs.
bool WorkspaceStore::administers(const Budget &budget) const
{
    return budget.administratorIDs.contains(m_profile.accountID);
}

// Rejects the whole list if any name is invalid, any amount is NaN, negative or finer than cents,
// or two names coincide after normalization. An unassigned or unlimited entry must carry amount
// zero, and a missing isAssigned counts as assigned. With a total, the amounts may not exceed it:
// limits 30 and 50 against a total of 70 sum to 80 and fail, while without a total any sum passes.
bool WorkspaceStore::memberLimitsAreValid(const QList<MemberLimit> &limits,
                                          const std::optional<Decimal> &total)
{
    QSet<QString> names;
    Decimal sum(0);
    for (const MemberLimit &limit : limits) {
        const QString name = normalizedUsername(limit.username);
        names.insert(name);
        if (!isValidUsername(name))
            return false;
        if (limit.amount.isNaN() || limit.amount < Decimal(0) || !hasAtMostTwoPlaces(limit.amount))
            return false;
        const bool unlimited = limit.isUnlimited.value_or(false);
        if (!limit.isAssigned.value_or(true) && (!limit.amount.isZero() || unlimited))
            return false;
        if (unlimited && !limit.amount.isZero())
            return false;
        sum += limit.amount;
    }
    // A smaller set means two limits normalized to the same username.
    if (names.size() != limits.size())
        return false;
    return !total || sum <= *total;
}

// For an existing ID only an administrator may save, and the stored creatorID overrides the
// caller's. A new budget needs canManageTeam and an ID not held by a deleted budget, and the
// current account becomes its creator.
QCoro::Task<bool> WorkspaceStore::saveBudget(Budget budget)
{
    if (!co_await waitForSaves())
        co_return false;

    const qsizetype index = RecordLookups::indexOfBudget(m_budgets, budget.id);
    if (index >= 0) {
        if (!administers(m_budgets[index]))
            co_return false;
        budget.creatorID = m_budgets[index].creatorID;
    } else {
        if (!canManageTeam())
            co_return false;
        if (findBudget(m_deletedBudgets, budget.id))
            co_return false;
        budget.creatorID = m_profile.accountID;
    }

    // There must be at least one administrator, and every administrator must also be a member.
    if (budget.administratorIDs.isEmpty())
        co_return false;
    for (const QUuid &admin : budget.administratorIDs)
        if (!budget.memberIDs.contains(admin))
            co_return false;
    // Each member ID must match a known profile, and the usernames found are what limit names must
    // match. This comparison uses the names as given, before the normalization loop below.
    const QList<PayeeProfile> people = allProfiles();
    QSet<QString> memberNames;
    for (const QUuid &member : budget.memberIDs) {
        bool found = false;
        for (const PayeeProfile &person : people) {
            if (person.accountID == member) {
                found = true;
                memberNames.insert(person.username);
            }
        }
        if (!found)
            co_return false;
    }
    for (const MemberLimit &limit : budget.memberLimits)
        if (!memberNames.contains(limit.username))
            co_return false;
    for (MemberLimit &limit : budget.memberLimits)
        limit.username = normalizedUsername(limit.username);
    // The earliest document date is moved to the start of its Hong Kong day before being compared
    // with the deadline.
    budget.earliestDocumentDate = startOfHongKongDay(hongKongDay(budget.earliestDocumentDate));
    if (budget.name.trimmed().isEmpty())
        co_return false;
    if (budget.earliestDocumentDate > budget.deadline)
        co_return false;
    // The total is optional, but when present it must be positive and in whole cents.
    if (budget.total && (budget.total->isNaN() || *budget.total <= Decimal(0) ||
                         !hasAtMostTwoPlaces(*budget.total)))
        co_return false;
    if (!memberLimitsAreValid(budget.memberLimits, budget.total))
        co_return false;

    // Edits go into a copy. The ID is kept before the move so the group pass below can still find
    // the budget.
    QList<Budget> budgets = m_budgets;
    const QUuid budgetID = budget.id;
    if (index >= 0)
        budgets[index] = std::move(budget);
    else
        budgets.append(std::move(budget));

    // Only without cloud: in each group containing this budget, member limits are dropped whose
    // username belongs to no member of any budget in that group. Groups are saved only if some
    // limit was actually removed.
    std::optional<QList<BudgetGroup>> groups;
    if (!hasCloud()) {
        QList<BudgetGroup> changed = m_groups;
        bool any = false;
        for (BudgetGroup &group : changed) {
            if (!group.budgetIDs.contains(budgetID))
                continue;
            QSet<QString> names;
            for (const Budget &listed : budgets) {
                if (!group.budgetIDs.contains(listed.id))
                    continue;
                for (const QUuid &member : listed.memberIDs)
                    for (const PayeeProfile &person : people)
                        if (person.accountID == member)
                            names.insert(person.username);
            }
            const qsizetype before = group.memberLimits.size();
            group.memberLimits.removeIf(
                [&names](const MemberLimit &limit) { return !names.contains(limit.username); });
            any = any || group.memberLimits.size() != before;
        }
        if (any)
            groups = std::move(changed);
    }
    // The flags tell changeAndSave which record lists the callback replaces.
    RecordLists lists = RecordList::budgets;
    if (groups)
        lists |= RecordList::groups;
    co_return co_await changeAndSave(lists, [&] {
        setBudgets(std::move(budgets));
        if (groups)
            setGroups(std::move(*groups));
    });
}

// Archiving is refused while effectiveEnd is at or after now. Unarchiving clears the optional
// rather than storing false. Administrator rights are checked in saveBudget.
QCoro::Task<bool> WorkspaceStore::setBudgetArchived(QUuid budgetID, bool archived)
{
    if (!co_await waitForSaves())
        co_return false;
    const Budget *found = findBudget(m_budgets, budgetID);
    if (!found)
        co_return false;
    Budget copy = *found;
    if (archived) {
        if (effectiveEnd(copy) >= Clock::now()) {
            setPersistenceError(archiveTooEarlyText);
            co_return false;
        }
        copy.archived = true;
    } else {
        copy.archived.reset();
    }
    co_return co_await saveBudget(std::move(copy));
}

// An unknown ID reports true. A known budget is deletable only if it was never transferred to
// payout and has no payouts.
bool WorkspaceStore::canDeleteBudget(const QUuid &budgetID) const
{
    const Budget *found = findBudget(m_budgets, budgetID);
    if (!found)
        return true;
    return !found->transferredToPayoutAt && found->payouts.isEmpty();
}

// Needs administrator rights on the budget. If it sits in a group, the caller must also be able to
// edit that whole group.
QCoro::Task<bool> WorkspaceStore::deleteBudget(QUuid budgetID)
{
    if (!co_await waitForSaves())
        co_return false;
    const Budget *found = findBudget(m_budgets, budgetID);
    if (!found || !administers(*found))
        co_return false;
    if (!canDeleteBudget(budgetID)) {
        setPersistenceError(deleteRefusedText);
        co_return false;
    }
    if (const std::optional<BudgetGroup> group = groupContainingBudget(budgetID))
        if (!canEditBudgetGroup(*group))
            co_return false;

    QList<Budget> budgets = m_budgets;
    // The index comes from found's offset in m_budgets. It matches budgets because that list is an
    // unmodified copy in the same order.
    budgets.removeAt(found - m_budgets.constData());
    QList<Claim> claims = m_claims;
    // Claims filed against the budget go with it, and any deleted-budget record with the same ID
    // is dropped too.
    claims.removeIf([&budgetID](const Claim &claim) { return claim.budgetID == budgetID; });
    QList<Budget> deleted = m_deletedBudgets;
    deleted.removeIf([&budgetID](const Budget &budget) { return budget.id == budgetID; });
    QList<BudgetGroup> groups = m_groups;
    for (BudgetGroup &group : groups)
        group.budgetIDs.removeAll(budgetID);
    // A group left with fewer than two budgets is removed, in line with saveBudgetGroup's minimum.
    // For example, a group of A and B loses B and is dissolved.
    groups.removeIf([](const BudgetGroup &group) { return group.budgetIDs.size() < 2; });
    co_return co_await changeAndSave(RecordList::budgets | RecordList::claims |
                                         RecordList::deletedBudgets | RecordList::groups,
                                     [&] {
                                         setBudgets(std::move(budgets));
                                         setClaims(std::move(claims));
                                         setDeletedBudgets(std::move(deleted));
                                         setGroups(std::move(groups));
                                     });
}

// Every matching budget the user administers gets the same now timestamp, or has it cleared.
// Unknown or non-administered IDs are skipped silently, and nothing is saved if none matched.
QCoro::Task<bool> WorkspaceStore::setBudgetsEndedEarly(QSet<QUuid> budgetIDs, bool endedEarly)
{
    if (!co_await waitForSaves())
        co_return false;
    const Date now = Clock::now();
    QList<Budget> budgets = m_budgets;
    bool any = false;
    for (Budget &budget : budgets) {
        if (!budgetIDs.contains(budget.id) || !administers(budget))
            continue;
        if (endedEarly)
            budget.endedEarlyAt = now;
        else
            budget.endedEarlyAt.reset();
        any = true;
    }
    if (!any)
        co_return false;
    co_return co_await changeAndSave(RecordList::budgets, [&] { setBudgets(std::move(budgets)); });
}

// The caller must administer every listed budget, and an existing group must also be editable as
// stored. Limits are normalized, then checked without a total cap, so their sum is not bounded by
// the group total.
QCoro::Task<bool> WorkspaceStore::saveBudgetGroup(BudgetGroup group)
{
    if (!co_await waitForSaves())
        co_return false;
    for (const QUuid &id : group.budgetIDs) {
        const Budget *budget = findBudget(m_budgets, id);
        if (!budget || !administers(*budget))
            co_return false;
    }
    const qsizetype index = RecordLookups::indexOfGroup(m_groups, group.id);
    if (index >= 0 && !canEditBudgetGroup(m_groups[index]))
        co_return false;
    for (MemberLimit &limit : group.memberLimits)
        limit.username = normalizedUsername(limit.username);
    if (group.name.trimmed().isEmpty())
        co_return false;
    const QSet<QUuid> ids(group.budgetIDs.cbegin(), group.budgetIDs.cend());
    // The IDs must be distinct and at least two. For example, [A, A, B] gives a set of 2 against a
    // list of 3 and is rejected.
    if (ids.size() != group.budgetIDs.size() || ids.size() < 2)
        co_return false;
    // A budget may belong to only one group, and this group's own stored entry is skipped.
    for (const BudgetGroup &other : m_groups) {
        if (other.id == group.id)
            continue;
        for (const QUuid &id : other.budgetIDs)
            if (ids.contains(id))
                co_return false;
    }
    if (group.total.isNaN() || group.total <= Decimal(0) || !hasAtMostTwoPlaces(group.total))
        co_return false;
    if (!memberLimitsAreValid(group.memberLimits, std::nullopt))
        co_return false;

    QList<BudgetGroup> groups = m_groups;
    if (index >= 0)
        groups[index] = std::move(group);
    else
        groups.append(std::move(group));
    co_return co_await changeAndSave(RecordList::groups, [&] { setGroups(std::move(groups)); });
}

// Only the group record is removed; its budgets are left untouched.
QCoro::Task<bool> WorkspaceStore::dissolveBudgetGroup(QUuid groupID)
{
    if (!co_await waitForSaves())
        co_return false;
    const BudgetGroup *found = RecordLookups::find(m_groups, groupID);
    if (!found || !canEditBudgetGroup(*found))
        co_return false;
    QList<BudgetGroup> groups = m_groups;
    groups.removeIf([&groupID](const BudgetGroup &group) { return group.id == groupID; });
    co_return co_await changeAndSave(RecordList::groups, [&] { setGroups(std::move(groups)); });
}

// An empty group is never editable. Otherwise every listed budget must exist and be administered
// by the current account.
bool WorkspaceStore::canEditBudgetGroup(const BudgetGroup &group) const
{
    if (group.budgetIDs.isEmpty())
        return false;
    for (const QUuid &id : group.budgetIDs) {
        const Budget *budget = findBudget(m_budgets, id);
        if (!budget || !administers(*budget))
            return false;
    }
    return true;
}

QList<BudgetGroup> WorkspaceStore::editableBudgetGroups() const
{
    QList<BudgetGroup> result;
    for (const BudgetGroup &group : m_groups)
        if (canEditBudgetGroup(group))
            result.append(group);
    return result;
}

// This is looser than editable: administering any one budget in a group is enough. The break
// prevents appending the same group twice.
QList<BudgetGroup> WorkspaceStore::managedBudgetGroups() const
{
    QList<BudgetGroup> result;
    for (const BudgetGroup &group : m_groups) {
        for (const QUuid &id : group.budgetIDs) {
            const Budget *budget = findBudget(m_budgets, id);
            if (budget && administers(*budget)) {
                result.append(group);
                break;
            }
        }
    }
    return result;
}
