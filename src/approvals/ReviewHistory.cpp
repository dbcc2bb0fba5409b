/*
 * Stateless functions behind the review history: titles and reverse lookups for the sort and
 * decision enums, a record comparator, and a pipeline that narrows the store's records step by
 * step. scopedReviewRecords limits the records to budgets, and reviewMemberOptions derives the
 * claimant choices from that scope. filteredReviewRecords then applies the query, and
 * sortedReviewRecords applies the decision chip and the order. The chip counts read the filtered
 * list and the summary reads the final one. The enum lists are function-local statics built once.
 */
#include "approvals/ReviewHistory.h"

#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "store/WorkspaceStore.h"

#include <algorithm>

namespace {
QString idText(const QUuid &id)
{
    // Brace-less upper-case text gives a fixed key for breaking ties, so records with equal times
    // or amounts still come out in a set order.
    return id.toString(QUuid::WithoutBraces).toUpper();
}
} // namespace

QString reviewHistorySortTitle(ReviewHistorySort sort)
{
    switch (sort) {
    case ReviewHistorySort::newest:
        return QStringLiteral("审核时间（新→旧）");
    case ReviewHistorySort::oldest:
        return QStringLiteral("审核时间（旧→新）");
    case ReviewHistorySort::amountHighest:
        return QStringLiteral("金额（高→低）");
    case ReviewHistorySort::amountLowest:
        return QStringLiteral("金额（低→高）");
    }
    // Reached only for a value outside the enum, which yields an empty title.
    return {};
}

QString reviewDecisionFilterTitle(ReviewDecisionFilter filter)
{
    switch (filter) {
    case ReviewDecisionFilter::all:
        return QStringLiteral("全部");
    case ReviewDecisionFilter::approved:
        return QStringLiteral("已通过");
    case ReviewDecisionFilter::changes:
        return QStringLiteral("待补件");
    case ReviewDecisionFilter::rejected:
        return QStringLiteral("未通过");
    }
    return {};
}

// This order is the order of the sort dropdown's options.
const QList<ReviewHistorySort> &allReviewHistorySorts()
{
    static const QList<ReviewHistorySort> all{ReviewHistorySort::newest, ReviewHistorySort::oldest,
                                              ReviewHistorySort::amountHighest,
                                              ReviewHistorySort::amountLowest};
    return all;
}

const QList<ReviewDecisionFilter> &allReviewDecisionFilters()
{
    // The view builds its chip row in this order and maps a chip index back through this list, so
    // reordering it changes which filter an index selects.
    static const QList<ReviewDecisionFilter> all{
        ReviewDecisionFilter::all, ReviewDecisionFilter::approved, ReviewDecisionFilter::changes,
        ReviewDecisionFilter::rejected};
    return all;
}

std::optional<ReviewHistorySort> reviewHistorySortFromTitle(const QString &title)
{
    // Linear search over the titles; a title that matches none exactly, such as one with an extra
    // space, yields nullopt.
    for (ReviewHistorySort sort : allReviewHistorySorts()) {
        if (reviewHistorySortTitle(sort) == title)
            return sort;
    }
    return std::nullopt;
}

std::optional<ReviewDecisionFilter> reviewDecisionFilterFromTitle(const QString &title)
{
    for (ReviewDecisionFilter filter : allReviewDecisionFilters()) {
        if (reviewDecisionFilterTitle(filter) == title)
            return filter;
    }
    return std::nullopt;
}

bool reviewDecisionFilterKeeps(ReviewDecisionFilter filter, ClaimStatus decision)
{
    switch (filter) {
    case ReviewDecisionFilter::all:
        return true;
    case ReviewDecisionFilter::approved:
        return decision == ClaimStatus::approved;
    case ReviewDecisionFilter::changes:
        return decision == ClaimStatus::changesRequested;
    case ReviewDecisionFilter::rejected:
        return decision == ClaimStatus::rejected;
    }
    return false;
}

bool reviewRecordOrder(const ReviewRecord &a, const ReviewRecord &b, ReviewHistorySort sort)
{
    switch (sort) {
    case ReviewHistorySort::newest:
    case ReviewHistorySort::oldest: {
        // Review times are compared as seconds; for newest the larger value goes first, and equal
        // times fall through to the id tiebreak.
        const double ta = a.reviewedAt.secondsSinceReferenceDate();
        const double tb = b.reviewedAt.secondsSinceReferenceDate();
        if (ta != tb)
            return sort == ReviewHistorySort::newest ? ta > tb : ta < tb;
        break;
    }
    case ReviewHistorySort::amountHighest:
    case ReviewHistorySort::amountLowest: {
        const Decimal va = effectiveHKDAmount(a.claim);
        const Decimal vb = effectiveHKDAmount(b.claim);
        if (va != vb)
            return sort == ReviewHistorySort::amountHighest ? vb < va : va < vb;
        break;
    }
    }
    // Every sort ends here on a tie, ascending by id text even for newest or amountHighest, so
    // tied records keep the same relative order in both directions of a sort.
    return idText(a.id) < idText(b.id);
}

QList<ReviewRecord> scopedReviewRecords(const WorkspaceStore &store,
                                        const std::optional<QSet<QUuid>> &budgetIDs)
{
    // nullopt means no budget scope and returns the store's list unchanged, whereas an empty set
    // keeps no records at all.
    if (!budgetIDs)
        return store.reviews();
    QList<ReviewRecord> records;
    for (const ReviewRecord &record : store.reviews()) {
        if (budgetIDs->contains(record.claim.budgetID))
            records.append(record);
    }
    return records;
}

QList<PayeeProfile> reviewMemberOptions(const QList<ReviewRecord> &scoped)
{
    QList<PayeeProfile> profiles;
    QSet<QString> seen;
    for (const ReviewRecord &record : scoped) {
        // Deduplication is by username, so the first payee snapshot in store order wins; a later
        // record for the same username with a different name adds no second option.
        if (seen.contains(record.claim.payee.username))
            continue;
        seen.insert(record.claim.payee.username);
        profiles.append(record.claim.payee);
    }
    WorkspaceStore::sortProfilesByName(profiles);
    return profiles;
}

QList<ReviewRecord> filteredReviewRecords(const QList<ReviewRecord> &scoped,
                                          const ClaimQuery &query)
{
    // The interval is worked out once and checked against the review time, not against the claim's
    // own dates; with no interval, only query.matches decides.
    const std::optional<DateInterval> interval = query.dateInterval();
    QList<ReviewRecord> records;
    for (const ReviewRecord &record : scoped) {
        if (!query.matches(record.claim))
            continue;
        if (interval && !interval->contains(record.reviewedAt))
            continue;
        records.append(record);
    }
    return records;
}

QList<ReviewRecord> sortedReviewRecords(const QList<ReviewRecord> &filtered,
                                        ReviewDecisionFilter decision, ReviewHistorySort sort)
{
    QList<ReviewRecord> records;
    for (const ReviewRecord &record : filtered) {
        if (reviewDecisionFilterKeeps(decision, record.decision))
            records.append(record);
    }
    // A stable sort keeps store order for any pair the comparator calls equal, which happens only
    // when two records share an id.
    std::stable_sort(records.begin(), records.end(),
                     [sort](const ReviewRecord &a, const ReviewRecord &b) {
                         return reviewRecordOrder(a, b, sort);
                     });
    return records;
}

QString reviewDecisionTitle(ReviewDecisionFilter filter, const QList<ReviewRecord> &filtered)
{
    // The count runs over the filtered list, not the sorted one, so each chip counts records that
    // pass the search, member and date filters, whichever chip is selected.
    const auto count =
        std::count_if(filtered.cbegin(), filtered.cend(), [&](const ReviewRecord &r) {
            return reviewDecisionFilterKeeps(filter, r.decision);
        });
    QString title = reviewDecisionFilterTitle(filter);
    // A zero count leaves the bare title, so an empty decision shows no "0".
    if (count > 0)
        title += QLatin1Char(' ') + QString::number(count);
    return title;
}

QString reviewSummaryText(const QList<ReviewRecord> &listed)
{
    Decimal total(0);
    for (const ReviewRecord &record : listed)
        total = total + effectiveHKDAmount(record.claim);
    return QString::number(listed.size()) + QStringLiteral(" 条，合计 ") + formatHKD(total);
}

ClaimQuery startingReviewQuery()
{
    return ClaimQuery::starting(ClaimDateBasis::review);
}
