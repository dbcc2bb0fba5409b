#pragma once

#include "model/ChoiceLists.h"
#include "model/Claim.h"
#include "model/ClaimStatus.h"
#include "model/Date.h"
#include "model/Decimal.h"

#include <QList>
#include <QString>

#include <cstring>
#include <optional>

// Which date of a claim a date range is tested on.
enum class ClaimDateBasis { document, submission, review };
// The date ranges (DateRangePreset) and the six orders (ClaimLedgerSort) of
// claim lists are the shared choice lists.
// The status tabs of claim lists; none of them keeps drafts.
enum class LedgerStatusFilter { all, submitted, changes, approved, rejected };

// Titles, which are also the stored raw values, and parsing back (exact).
[[nodiscard]] QString claimDateBasisTitle(ClaimDateBasis basis);
[[nodiscard]] QString dateRangePresetTitle(DateRangePreset preset);
[[nodiscard]] QString claimLedgerSortTitle(ClaimLedgerSort sort);
[[nodiscard]] QString ledgerStatusFilterTitle(LedgerStatusFilter filter);
[[nodiscard]] std::optional<ClaimDateBasis> claimDateBasisFromTitle(const QString &title);
[[nodiscard]] std::optional<DateRangePreset> dateRangePresetFromTitle(const QString &title);
[[nodiscard]] std::optional<ClaimLedgerSort> claimLedgerSortFromTitle(const QString &title);
[[nodiscard]] std::optional<LedgerStatusFilter> ledgerStatusFilterFromTitle(const QString &title);
// Every case in declaration order.
[[nodiscard]] const QList<ClaimDateBasis> &allClaimDateBases();
[[nodiscard]] const QList<LedgerStatusFilter> &allLedgerStatusFilters();

// The order of the canonical upper-case UUID texts, without making them:
// upper-case hex digits sort as their nibbles do, so the text order is the
// order of the bytes in their written sequence.
[[nodiscard]] inline int compareIDText(const QUuid &a, const QUuid &b)
{
    if (a.data1 != b.data1)
        return a.data1 < b.data1 ? -1 : 1;
    if (a.data2 != b.data2)
        return a.data2 < b.data2 ? -1 : 1;
    if (a.data3 != b.data3)
        return a.data3 < b.data3 ? -1 : 1;
    return std::memcmp(a.data4, b.data4, sizeof a.data4);
}

[[nodiscard]] bool ledgerStatusFilterIncludes(LedgerStatusFilter filter, ClaimStatus status);

// Strict weak order of `sort`, made total by the ascending id text.
[[nodiscard]] bool claimsAreInIncreasingOrder(ClaimLedgerSort sort, const Claim &left,
                                              const Claim &right);

// A half-open interval of instants: start <= date < end.
struct DateInterval {
    Date start;
    Date end;

    [[nodiscard]] bool contains(const Date &date) const { return start <= date && date < end; }
    friend bool operator==(const DateInterval &, const DateInterval &) = default;
};

// What the search of a claim list looks at, worked out once per claim so
// that a keystroke only compares texts.
struct ClaimSearchTexts {
    // Plain decimal texts: the HKD amount and the stored amount.
    QString hkdAmountText;
    QString amountText;
    // Folded title, category, remarks, payee name, username, reference.
    QString folded[6];

    [[nodiscard]] static ClaimSearchTexts of(const Claim &claim);
};

// The search, claimant and date filter of a claim list. Everything is
// worked out from the clock at each test; nothing is cached.
struct ClaimQuery {
    // As typed.
    QString search;
    // A username; empty keeps every claimant.
    QString person;
    DateRangePreset datePreset = DateRangePreset::all;
    ClaimDateBasis dateBasis = ClaimDateBasis::submission;
    // Only the Hong Kong calendar days of these count.
    Date startDate;
    Date endDate;

    // The value a list starts from and "清除筛选" restores: no search, no
    // person, all time on `basis`, the custom dates 30 days ago to now.
    [[nodiscard]] static ClaimQuery starting(ClaimDateBasis basis);

    [[nodiscard]] bool matches(const Claim &claim) const;
    // The same test with the claim's search texts worked out beforehand.
    [[nodiscard]] bool matches(const Claim &claim, const ClaimSearchTexts &texts) const;
    // None for all time.
    [[nodiscard]] std::optional<DateInterval> dateInterval() const;
    [[nodiscard]] bool containsDate(const std::optional<Date> &date) const;
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] bool isCustomRangeValid() const;

    friend bool operator==(const ClaimQuery &, const ClaimQuery &) = default;

    // The search step alone, prepared once for many claims.
    class Search {
    public:
        explicit Search(const QString &search);
        [[nodiscard]] bool matches(const ClaimSearchTexts &texts) const;
        [[nodiscard]] bool isEmpty() const { return m_trimmed.isEmpty(); }

    private:
        QString m_trimmed;
        QString m_folded;
        // The normalised text when it reads as a decimal number.
        QString m_amountPrefix;
    };

    // The whole test prepared once for many claims: the search folded and
    // the interval worked out from the clock at construction.
    class Prepared {
    public:
        explicit Prepared(const ClaimQuery &query);
        [[nodiscard]] bool matches(const Claim &claim, const ClaimSearchTexts &texts) const;

    private:
        QString m_person;
        ClaimDateBasis m_basis;
        Search m_search;
        std::optional<DateInterval> m_interval;
    };
};
