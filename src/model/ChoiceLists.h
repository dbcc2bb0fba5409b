#pragma once

#include <QList>
#include <QString>

#include <optional>

// The shared choice lists of the ledger, review history and amount-matching
// screens. Each case's raw value is its Chinese title; cases compare and
// hash by it.

// Date filters of the claim ledger and the review history.
enum class DateRangePreset { all, last7, last30, last90, thisMonth, custom };

// Sort orders of claim lists.
enum class ClaimLedgerSort {
    submittedNewest,
    submittedOldest,
    documentNewest,
    documentOldest,
    amountHighest,
    amountLowest,
};

// Target rules of the amount-matching search.
enum class AmountMatchRule { atMost, atLeast, nearest, exact, below, above, range };

[[nodiscard]] QString rawValue(DateRangePreset preset);
[[nodiscard]] QString rawValue(ClaimLedgerSort sort);
[[nodiscard]] QString rawValue(AmountMatchRule rule);

// The case whose raw value is exactly `text`, or nothing.
[[nodiscard]] std::optional<DateRangePreset> dateRangePresetFromRawValue(const QString &text);
[[nodiscard]] std::optional<ClaimLedgerSort> claimLedgerSortFromRawValue(const QString &text);
[[nodiscard]] std::optional<AmountMatchRule> amountMatchRuleFromRawValue(const QString &text);

// Every case in declared order.
[[nodiscard]] const QList<DateRangePreset> &allDateRangePresets();
[[nodiscard]] const QList<ClaimLedgerSort> &allClaimLedgerSorts();
[[nodiscard]] const QList<AmountMatchRule> &allAmountMatchRules();

size_t qHash(DateRangePreset preset, size_t seed = 0);
size_t qHash(ClaimLedgerSort sort, size_t seed = 0);
size_t qHash(AmountMatchRule rule, size_t seed = 0);
