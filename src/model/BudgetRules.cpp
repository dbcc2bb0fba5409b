/*
 * Pure rules over budgets and groups: the effective end date, whether a budget is open, the
 * deadline label, and member cap lookups. The username overloads normalize once and then call the
 * ByNormalizedName lookups, which compare stored usernames exactly.
 */
#include "model/BudgetRules.h"

#include "model/Formatters.h"

QString normalizedUsername(const QString &username)
{
    // For example, "  Alice\n" becomes "alice".
    return username.trimmed().toLower();
}

Date effectiveEnd(const Budget &budget)
{
    // An early end on or after the deadline is ignored, so the deadline stays the end.
    if (budget.endedEarlyAt && *budget.endedEarlyAt < budget.deadline)
        return *budget.endedEarlyAt;
    return budget.deadline;
}

bool isClosed(const Budget &budget)
{
    // At the instant now equals the effective end, the budget is not closed, matching
    // acceptsClaims below.
    return budget.archived.value_or(false) || effectiveEnd(budget) < Clock::now();
}

bool acceptsClaims(const Budget &budget, bool ignoringDeadline)
{
    if (budget.archived.value_or(false))
        return false;
    if (ignoringDeadline)
        return true;
    return effectiveEnd(budget) >= Clock::now();
}

bool isTransferredToPayout(const Budget &budget)
{
    return budget.transferredToPayoutAt.has_value();
}

QString deadlineText(const Budget &budget)
{
    // Uses the same early-end test as effectiveEnd, so the label always names the date
    // effectiveEnd returns.
    if (budget.endedEarlyAt && *budget.endedEarlyAt < budget.deadline)
        return QStringLiteral("提前结束于 ") + formatDateTime(*budget.endedEarlyAt);
    return QStringLiteral("截止 ") + formatDateTime(budget.deadline);
}

bool isUnlimited(const Budget &budget, const QString &username)
{
    return isUnlimitedByNormalizedName(budget, normalizedUsername(username));
}

std::optional<Decimal> memberLimit(const Budget &budget, const QString &username)
{
    return memberLimitByNormalizedName(budget, normalizedUsername(username));
}

std::optional<Decimal> memberLimit(const BudgetGroup &group, const QString &username)
{
    return memberLimitByNormalizedName(group, normalizedUsername(username));
}

bool isUnlimitedByNormalizedName(const Budget &budget, const QString &name)
{
    for (const MemberLimit &limit : budget.memberLimits) {
        // Only the first entry with this name decides. Later duplicates are never looked at.
        if (limit.username == name)
            return limit.isUnlimited.value_or(false);
    }
    return false;
}

std::optional<Decimal> memberLimitByNormalizedName(const Budget &budget, const QString &name)
{
    for (const MemberLimit &limit : budget.memberLimits) {
        if (limit.username != name)
            continue;
        // An absent isAssigned counts as assigned. Entries that fail this test are skipped, and
        // the loop keeps searching. For example, with [alice unassigned, alice 500] this returns
        // 500, while the group version returns 0.
        if (limit.isAssigned.value_or(true) && !limit.isUnlimited.value_or(false))
            return limit.amount;
    }
    return std::nullopt;
}

std::optional<Decimal> memberLimitByNormalizedName(const BudgetGroup &group, const QString &name)
{
    for (const MemberLimit &limit : group.memberLimits) {
        if (limit.username != name)
            continue;
        if (limit.isUnlimited.value_or(false))
            return std::nullopt;
        // An unassigned member of a group gets a cap of 0 rather than no cap.
        if (!limit.isAssigned.value_or(true))
            return Decimal(0);
        return limit.amount;
    }
    return std::nullopt;
}
