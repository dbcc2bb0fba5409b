#pragma once

#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Claim.h"
#include "model/Decimal.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The allowance engine: decides how much of each claim its payee's caps
// allow. Members have a cap per budget and, for a budget in a group, a cap
// shared by the group's budgets. Approved claims of batches already moved to
// payout are charged first; then the other counting claims in submission
// order, each getting at most what is left in every pool that applies.
//
// A pool is one payee's remaining amount under one key: "b:" + budget id or
// "g:" + group id (upper-case UUID text). An absent amount means no cap: it
// is never charged and never limits. Pools may go below zero.

// One payee's pools by key.
using AllowancePools = QHash<QString, std::optional<Decimal>>;
// Every payee's pools by account id.
using AllowancePoolTable = QHash<QUuid, AllowancePools>;

struct AllowanceComputation {
    // Allowed HKD amount by claim id; drafts and rejected claims have none.
    QHash<QUuid, Decimal> allowed;
    AllowancePoolTable pools;
};

[[nodiscard]] QString budgetPoolKey(const QUuid &budgetID);
[[nodiscard]] QString groupPoolKey(const QUuid &groupID);

// The claims in the same order, each with `allowedAmount` and
// `allowanceFrozen` recomputed and nothing else changed. A claim is frozen
// when it is approved, its batch has been moved to payout and it has an
// allowed amount; a frozen amount is carried over as it is on later runs.
[[nodiscard]] QList<Claim> applyAllowances(QList<Claim> claims, const QList<Budget> &budgets,
                                           const QList<BudgetGroup> &groups);

// The allowed table and the final pools of one run.
[[nodiscard]] AllowanceComputation computeAllowances(const QList<Claim> &claims,
                                                     const QList<Budget> &budgets,
                                                     const QList<BudgetGroup> &groups);

// Creates the claim's missing pools in `table` and returns its keys, the
// budget key first. The budget is the first with the claim's budget id, the
// group the first that lists it. A pool's cap is read once, when created.
[[nodiscard]] QStringList allowancePoolKeys(const Claim &claim, AllowancePoolTable &table,
                                            const QList<Budget> &budgets,
                                            const QList<BudgetGroup> &groups);

// Submission order: ascending `submittedAt` (missing counts as the 2001
// reference instant), then ascending id text.
void sortClaimsForAllowance(QList<Claim> &claims);
