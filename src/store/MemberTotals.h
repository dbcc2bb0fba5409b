#pragma once

#include "model/Decimal.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

class WorkspaceStore;
struct Claim;

// What each member's claims in some budgets add up to, counted as
// `WorkspaceStore::approvedTotal` and `pendingSummary` count them, from one
// pass over the claims. Keyed by the payee's username as stored (trimmed
// and lower-cased).
struct MemberTotals {
    Decimal approved;
    Decimal pending;
};
[[nodiscard]] QHash<QString, MemberTotals> memberTotals(const WorkspaceStore &store,
                                                        const QSet<QUuid> &budgetIDs);
// The same over claims already known to be in those budgets.
[[nodiscard]] QHash<QString, MemberTotals> memberTotals(const QList<const Claim *> &scopeClaims);
