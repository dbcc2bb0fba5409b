/*
 * Turns the claim-list choices into their titles and back, and decides which claims a list shows
 * and in what order. ClaimSearchTexts::of works out a claim's search texts once. A Prepared then
 * reads the query and the clock once, and its matches tests each claim by claimant, search and
 * Hong Kong date range. ClaimQuery::matches builds a new Prepared on every call, so each call
 * reads the clock again. claimsAreInIncreasingOrder gives the sort order, and ties fall back to
 * the claim id.
 */
#include "ledger/ClaimQuery.h"

#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "model/TextSearch.h"

#include <QRegularExpression>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Two parallel lists in which a case and its title share an index. A value missing from cases
// gives indexOf -1, so value() returns a default QString. from only accepts an exact,
// case-sensitive title.
template <typename E> struct Titles {
    QList<E> cases;
    QStringList titles;

    [[nodiscard]] QString title(E value) const { return titles.value(cases.indexOf(value)); }
    [[nodiscard]] std::optional<E> from(const QString &text) const
    {
        const qsizetype index = titles.indexOf(text);
        if (index < 0)
            return std::nullopt;
        return cases.at(index);
    }
};

// Built once on first use. The order of cases is the declaration order that allClaimDateBases
// returns.
const Titles<ClaimDateBasis> &basisTitles()
{
    static const Titles<ClaimDateBasis> t{
        {ClaimDateBasis::document, ClaimDateBasis::submission, ClaimDateBasis::review},
        {u"单据日期"_s, u"提交日期"_s, u"审核日期"_s}};
    return t;
}

const Titles<LedgerStatusFilter> &statusTitles()
{
    static const Titles<LedgerStatusFilter> t{
        {LedgerStatusFilter::all, LedgerStatusFilter::submitted, LedgerStatusFilter::changes,
         LedgerStatusFilter::approved, LedgerStatusFilter::rejected},
        {u"全部"_s, u"审核中"_s, u"待补件"_s, u"已通过"_s, u"未通过"_s}};
    return t;
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Strips only spaces and tabs. Newlines and other whitespace stay, unlike QString::trimmed.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text.at(start)))
        ++start;
    while (end > start && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Accepts "12", "-3.", ".5" and "+1.25". Rejects exponents such as "1e3", a second point such as
// "1.2.3", and anything else.
bool readsAsDecimal(const QString &text)
{
    static const QRegularExpression pattern(u"^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"_s);
    return pattern.match(text).hasMatch();
}

QDate todayInHongKong()
{
    return hongKongDay(Clock::now());
}

Date dayStart(const QDate &day)
{
    return startOfHongKongDay(day);
}

} // namespace

QString claimDateBasisTitle(ClaimDateBasis basis)
{
    return basisTitles().title(basis);
}
// The date-preset and sort titles are their shared raw values, so parsing goes through the
// raw-value lookup.
QString dateRangePresetTitle(DateRangePreset preset)
{
    return rawValue(preset);
}
QString claimLedgerSortTitle(ClaimLedgerSort sort)
{
    return rawValue(sort);
}
QString ledgerStatusFilterTitle(LedgerStatusFilter filter)
{
    return statusTitles().title(filter);
}
std::optional<ClaimDateBasis> claimDateBasisFromTitle(const QString &title)
{
    return basisTitles().from(title);
}
std::optional<DateRangePreset> dateRangePresetFromTitle(const QString &title)
{
    return dateRangePresetFromRawValue(title);
}
std::optional<ClaimLedgerSort> claimLedgerSortFromTitle(const QString &title)
{
    return claimLedgerSortFromRawValue(title);
}
std::optional<LedgerStatusFilter> ledgerStatusFilterFromTitle(const QString &title)
{
    return statusTitles().from(title);
}
const QList<ClaimDateBasis> &allClaimDateBases()
{
    return basisTitles().cases;
}
const QList<LedgerStatusFilter> &allLedgerStatusFilters()
{
    return statusTitles().cases;
}

bool ledgerStatusFilterIncludes(LedgerStatusFilter filter, ClaimStatus status)
{
    switch (filter) {
    case LedgerStatusFilter::all:
        return true;
    case LedgerStatusFilter::submitted:
        return status == ClaimStatus::submitted;
    case LedgerStatusFilter::changes:
        return status == ClaimStatus::changesRequested;
    case LedgerStatusFilter::approved:
        return status == ClaimStatus::approved;
    case LedgerStatusFilter::rejected:
        return status == ClaimStatus::rejected;
    }
    // Only reached for a value outside the enum.
    return false;
}

bool claimsAreInIncreasingOrder(ClaimLedgerSort sort, const Claim &left, const Claim &right)
{
    // A claim with no submission time gets the lowest double. It sorts first under submittedOldest
    // and last under submittedNewest.
    const auto submission = [](const Claim &claim) {
        return claim.submittedAt ? claim.submittedAt->secondsSinceReferenceDate()
                                 : std::numeric_limits<double>::lowest();
    };
    std::partial_ordering order = std::partial_ordering::equivalent;
    bool descending = false;
    switch (sort) {
    case ClaimLedgerSort::submittedNewest:
        descending = true;
        [[fallthrough]];
    case ClaimLedgerSort::submittedOldest:
        order = submission(left) <=> submission(right);
        break;
    case ClaimLedgerSort::documentNewest:
        descending = true;
        [[fallthrough]];
    case ClaimLedgerSort::documentOldest:
        order = left.documentDate <=> right.documentDate;
        break;
    case ClaimLedgerSort::amountHighest:
        descending = true;
        [[fallthrough]];
    case ClaimLedgerSort::amountLowest:
        order = left.hkdAmount() <=> right.hkdAmount();
        break;
    }
    // Equal keys, or unordered ones such as a NaN compare, fall through to the id. For example,
    // two claims of the same amount under amountHighest are still ordered by ascending id text,
    // not descending.
    if (order != std::partial_ordering::equivalent && order != std::partial_ordering::unordered)
        return descending ? order == std::partial_ordering::greater
                          : order == std::partial_ordering::less;
    return compareIDText(left.id, right.id) < 0;
}

// The folded slots follow the header's order. A missing reference number folds an empty text, so
// it matches no search.
ClaimSearchTexts ClaimSearchTexts::of(const Claim &claim)
{
    ClaimSearchTexts texts;
    texts.hkdAmountText = claim.hkdAmount().toString();
    texts.amountText = claim.amount.toString();
    texts.folded[0] = foldedForSearch(claim.title);
    texts.folded[1] = foldedForSearch(resolvedCategory(claim));
    texts.folded[2] = foldedForSearch(claim.remarks);
    texts.folded[3] = foldedForSearch(fullName(claim.payee));
    texts.folded[4] = foldedForSearch(claim.payee.username);
    texts.folded[5] = foldedForSearch(claim.refNo.value_or(QString()));
    return texts;
}

ClaimQuery ClaimQuery::starting(ClaimDateBasis basis)
{
    ClaimQuery query;
    query.dateBasis = basis;
    // datePreset stays all, so these custom dates only matter once the user picks the custom
    // preset.
    query.startDate = startOfDay(-30);
    query.endDate = Clock::now();
    return query;
}

// "HK$1,200.5" trims and folds for text search. It also loses its commas and "HK$" to give
// "1200.5", which reads as a decimal and becomes the amount prefix. "hk$12" keeps its lower-case
// sign, fails the decimal test and gets no prefix.
ClaimQuery::Search::Search(const QString &search)
    : m_trimmed(search.trimmed())
{
    if (m_trimmed.isEmpty())
        return;
    m_folded = foldedForSearch(m_trimmed);
    QString normalised = m_trimmed;
    normalised.remove(u',');
    normalised.remove(u"HK$"_s, Qt::CaseSensitive);
    if (!normalised.isEmpty() && readsAsDecimal(normalised))
        m_amountPrefix = normalised;
}

bool ClaimQuery::Search::matches(const ClaimSearchTexts &texts) const
{
    if (m_trimmed.isEmpty())
        return true;
    // The prefix is tested against the plain decimal texts. "12" matches amounts of 12.5 and 120,
    // and a numeric search that fails here still gets the folded text test.
    if (!m_amountPrefix.isEmpty() && (texts.hkdAmountText.startsWith(m_amountPrefix) ||
                                      texts.amountText.startsWith(m_amountPrefix)))
        return true;
    for (const QString &text : texts.folded) {
        if (text.contains(m_folded))
            return true;
    }
    return false;
}

ClaimQuery::Prepared::Prepared(const ClaimQuery &query)
    : m_person(query.person)
    , m_basis(query.dateBasis)
    , m_search(query.search)
    , m_interval(query.dateInterval())
{
}

bool ClaimQuery::Prepared::matches(const Claim &claim, const ClaimSearchTexts &texts) const
{
    // The cheap claimant check runs before the text search, and the search runs before the date
    // test.
    if (!m_person.isEmpty() && claim.payee.username != m_person)
        return false;
    if (!m_search.matches(texts))
        return false;
    if (!m_interval)
        return true;
    switch (m_basis) {
    case ClaimDateBasis::document:
        return m_interval->contains(claim.documentDate);
    case ClaimDateBasis::submission:
        return claim.submittedAt && m_interval->contains(*claim.submittedAt);
    case ClaimDateBasis::review:
        return true;
    }
    return true;
}

bool ClaimQuery::matches(const Claim &claim) const
{
    // Rebuilds the search texts and a Prepared for every claim. For many claims, prepare once and
    // reuse the texts.
    return matches(claim, ClaimSearchTexts::of(claim));
}

bool ClaimQuery::matches(const Claim &claim, const ClaimSearchTexts &texts) const
{
    return Prepared(*this).matches(claim, texts);
}

// Days are Hong Kong calendar days, and every interval ends at the start of tomorrow, so all of
// today is included.
std::optional<DateInterval> ClaimQuery::dateInterval() const
{
    if (datePreset == DateRangePreset::all)
        return std::nullopt;
    const QDate today = todayInHongKong();
    const Date todayStart = dayStart(today);
    const QDate tomorrowDay = today.addDays(1);
    const Date tomorrow = tomorrowDay.isValid() ? dayStart(tomorrowDay) : Clock::now();
    const auto lastDays = [&](int n) {
        // For n = 7 and today the 10th, first is the 4th. The interval runs from the start of the
        // 4th to the start of the 11th, which is seven whole days. An invalid date falls back to
        // today's start.
        const QDate first = today.addDays(1 - n);
        return DateInterval{first.isValid() ? dayStart(first) : todayStart, tomorrow};
    };
    switch (datePreset) {
    case DateRangePreset::all:
        return std::nullopt;
    case DateRangePreset::last7:
        return lastDays(7);
    case DateRangePreset::last30:
        return lastDays(30);
    case DateRangePreset::last90:
        return lastDays(90);
    case DateRangePreset::thisMonth: {
        const QDate first(today.year(), today.month(), 1);
        return DateInterval{first.isValid() ? dayStart(first) : todayStart, tomorrow};
    }
    case DateRangePreset::custom: {
        // The end is the start of the day after endDate's Hong Kong day, so that whole day counts.
        // If that day is invalid, endDate itself becomes the end.
        const QDate endDay = hongKongDay(endDate).addDays(1);
        return DateInterval{dayStart(hongKongDay(startDate)),
                            endDay.isValid() ? dayStart(endDay) : endDate};
    }
    }
    return std::nullopt;
}

bool ClaimQuery::containsDate(const std::optional<Date> &date) const
{
    const auto interval = dateInterval();
    if (!interval)
        return true;
    // With a range set, a missing date never matches. With all time, everything matches, even a
    // missing date.
    return date && interval->contains(*date);
}

bool ClaimQuery::isActive() const
{
    // A search of only spaces and tabs does not make the query active, and neither does the date
    // basis alone.
    return !trimmedOfSpacesAndTabs(search).isEmpty() || !person.isEmpty() ||
           datePreset != DateRangePreset::all;
}

bool ClaimQuery::isCustomRangeValid() const
{
    if (datePreset != DateRangePreset::custom)
        return true;
    // Compares Hong Kong days, not instants. A start later than the end on the same day is still
    // valid.
    return hongKongDay(startDate) <= hongKongDay(endDate);
}
