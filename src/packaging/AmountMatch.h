#pragma once

#include "model/ChoiceLists.h"
#include "model/Claim.h"
#include "model/Decimal.h"
#include "model/Expected.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <stop_token>

// Picks sets of whole claims whose HKD total meets an amount rule: a 0/1
// subset-sum over the reachable sums in whole cents, keeping at most
// `AmountMatch::stateCap` sums between claims. When the cap has to cut, the
// answer is the best found but no longer proven optimal (`exhaustive` false).
//
// Pure functions over values, callable from any thread.

namespace AmountMatch {

// More sums than this after a claim are cut down to the nearest and the
// smallest ones.
inline constexpr qsizetype stateCap = 60000;
inline constexpr qsizetype keptNearest = 40000;
inline constexpr qsizetype keptSmallest = 20000;
inline constexpr qsizetype maxCombinations = 5;
// 2^61 − 1: the largest cents value a claim or a bound may have.
inline constexpr std::int64_t maxCents = 0x1FFFFFFFFFFFFFFFLL;

// Whether a sum meets the rule. Only `range` reads the upper bound.
[[nodiscard]] bool isSatisfied(AmountMatchRule rule, std::int64_t sum, std::int64_t target,
                               std::int64_t upper);

// Whole cents of an amount rounded to 2 places (halves away from zero); none
// for NaN, a negative amount, or more than maxCents.
[[nodiscard]] std::optional<std::int64_t> hkdCents(const Decimal &value);

} // namespace AmountMatch

struct ExportMatchResult {
    // Best first, at most five; each a non-empty list of claim ids in the
    // order of the sorted claims (document date, then id text).
    QList<QList<QUuid>> combinations;
    // False once the state cap had to cut.
    bool exhaustive = true;
};

// The search stopped because its task was cancelled.
struct AmountMatchCancelled {};

// Searches `claims` for the combinations that satisfy `rule` against
// `target` (and `upper` for range), in cents. Cancellation is noticed once
// per claim. Claims are keyed by id: of two claims with one id only the first
// takes part.
[[nodiscard]] Expected<ExportMatchResult, AmountMatchCancelled>
findAmountCombinations(const QList<Claim> &claims, std::int64_t target, std::int64_t upper,
                       AmountMatchRule rule, std::stop_token stop = {});

// Whether the first list of positions (each sorted ascending) is the earlier
// combination: at the first difference the smaller position wins; a proper
// prefix is earlier.
[[nodiscard]] bool isEarlierCombination(const QList<qsizetype> &a, const QList<qsizetype> &b);
// The result order of two (sum, claim count) entries: nearer to the target,
// then fewer claims, then the smaller sum.
[[nodiscard]] bool amountMatchResultOrder(std::int64_t sumA, qsizetype countA, std::int64_t sumB,
                                          qsizetype countB, std::int64_t target);
