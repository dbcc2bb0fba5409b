/*
 * Holds the store's rules for counting claims against caps, for a claim's effective amount and for
 * people's display names.
 */
#include "store/StoreRules.h"

namespace StoreRules {

bool countsTowardsAllowance(ClaimStatus status)
{
    return status == ClaimStatus::submitted || status == ClaimStatus::changesRequested ||
           status == ClaimStatus::approved;
}

Decimal effectiveAmount(const Claim &claim)
{
    // Example: an approved claim with allowedAmount 80 and an HKD value of 100 gives 80. A claim
    // of another status, or one with no allowedAmount, gives 100.
    if (countsTowardsAllowance(claim.status) && claim.allowedAmount)
        return *claim.allowedAmount;
    return claim.hkdAmount();
}

QString fullName(const PayeeProfile &profile)
{
    QStringList parts;
    // A part that is empty after capitalizing is skipped, so no stray space is left: an empty
    // first name with "chan" gives the capitalized last name alone.
    for (const QString &part : {profile.firstName, profile.lastName}) {
        const QString name = PayeeProfile::capitalizedName(part);
        if (!name.isEmpty())
            parts.append(name);
    }
    return parts.join(QLatin1Char(' '));
}

QList<Claim> withAllowances(const QList<Claim> &claims, const QList<Budget> &,
                            const QList<BudgetGroup> &)
{
    // The claims come back unchanged; the budgets and groups are not read.
    return claims;
}

} // namespace StoreRules
