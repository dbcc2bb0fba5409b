#pragma once

#include "model/Decimal.h"

#include <QHash>
#include <QList>
#include <QString>

struct Claim;

// What each member's claims in some budgets add up to, counted as
// `WorkspaceStore::approvedTotal` and `pendingSummary` count them, from one
// pass over the claims. Keyed by the payee's username as stored (trimmed
// and lower-cased).
struct MemberTotals {
    Decimal approved;
    Decimal pending;
};
// Over the claims of those budgets (`BudgetUsage::claimsIn` finds them).
[[nodiscard]] QHash<QString, MemberTotals> memberTotals(const QList<const Claim *> &scopeClaims);
