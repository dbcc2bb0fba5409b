#pragma once

#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Date.h"
#include "model/Decimal.h"

#include <QString>

#include <optional>

// Derived rules on budgets and budget groups. All are pure and read "now"
// only through Clock.

// The key under which caps are looked up: trimmed of white space and line
// breaks, lower-cased. Stored caps are compared as they are.
[[nodiscard]] QString normalizedUsername(const QString &username);

// `endedEarlyAt` when it is set and earlier than the deadline, else the deadline.
[[nodiscard]] Date effectiveEnd(const Budget &budget);
// Archived, or its effective end has passed.
[[nodiscard]] bool isClosed(const Budget &budget);
// Never for an archived budget; otherwise always when `ignoringDeadline`
// (a claim sent back for changes may be resubmitted late), else while the
// effective end has not passed.
[[nodiscard]] bool acceptsClaims(const Budget &budget, bool ignoringDeadline = false);
[[nodiscard]] bool isTransferredToPayout(const Budget &budget);
// "提前结束于 …" for an effective early end, else "截止 …".
[[nodiscard]] QString deadlineText(const Budget &budget);

// Whether the first cap entry for the member says "no cap".
[[nodiscard]] bool isUnlimited(const Budget &budget, const QString &username);
// The amount of the first entry for the member that is assigned and capped;
// unassigned and unlimited entries are skipped. Nothing when none qualifies.
[[nodiscard]] std::optional<Decimal> memberLimit(const Budget &budget, const QString &username);
// Only the first entry for the member decides: nothing when it is unlimited,
// 0 when it is unassigned, else its amount. Nothing without an entry.
[[nodiscard]] std::optional<Decimal> memberLimit(const BudgetGroup &group, const QString &username);

// The same three lookups for a username already passed through
// normalizedUsername, for callers that look up many caps of one member.
[[nodiscard]] bool isUnlimitedByNormalizedName(const Budget &budget, const QString &name);
[[nodiscard]] std::optional<Decimal> memberLimitByNormalizedName(const Budget &budget,
                                                                 const QString &name);
[[nodiscard]] std::optional<Decimal> memberLimitByNormalizedName(const BudgetGroup &group,
                                                                 const QString &name);
