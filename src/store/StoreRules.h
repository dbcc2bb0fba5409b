#pragma once

#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Claim.h"
#include "model/PayeeProfile.h"

#include <QList>

// The few claim and people rules the store leans on, reached through one
// place so that the store never grows rules of its own.
namespace StoreRules {

// Submitted, changes requested and approved claims count against caps.
[[nodiscard]] bool countsTowardsAllowance(ClaimStatus status);
// The allowed amount of a counting claim when one is set, else its HKD value.
[[nodiscard]] Decimal effectiveAmount(const Claim &claim);
// The name people are listed and sorted by.
[[nodiscard]] QString fullName(const PayeeProfile &profile);
// The claims with their allowed amounts recomputed, in the same order.
[[nodiscard]] QList<Claim> withAllowances(const QList<Claim> &claims, const QList<Budget> &budgets,
                                          const QList<BudgetGroup> &groups);

} // namespace StoreRules
