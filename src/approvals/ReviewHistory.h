#pragma once

#include "ledger/ClaimQuery.h"
#include "model/PayeeProfile.h"
#include "model/ReviewRecord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class WorkspaceStore;

// The orders of the review history; titles are also the raw values.
enum class ReviewHistorySort { newest, oldest, amountHighest, amountLowest };
// The decision chips of the review history.
enum class ReviewDecisionFilter { all, approved, changes, rejected };

[[nodiscard]] QString reviewHistorySortTitle(ReviewHistorySort sort);
[[nodiscard]] QString reviewDecisionFilterTitle(ReviewDecisionFilter filter);
// Exact titles only.
[[nodiscard]] std::optional<ReviewHistorySort> reviewHistorySortFromTitle(const QString &title);
[[nodiscard]] std::optional<ReviewDecisionFilter>
reviewDecisionFilterFromTitle(const QString &title);
[[nodiscard]] const QList<ReviewHistorySort> &allReviewHistorySorts();
[[nodiscard]] const QList<ReviewDecisionFilter> &allReviewDecisionFilters();
// "待补件" keeps records whose decision was a send-back, whatever became of
// the claim since; records of other decisions show under all only.
[[nodiscard]] bool reviewDecisionFilterKeeps(ReviewDecisionFilter filter, ClaimStatus decision);

// Whether `a` goes before `b`: by time or by the snapshot's effective
// amount, ties by the ids' upper-case text ascending in every direction.
[[nodiscard]] bool reviewRecordOrder(const ReviewRecord &a, const ReviewRecord &b,
                                     ReviewHistorySort sort);

// What the history lists, step by step.
// The store's records in its order, within `budgetIDs` when given.
[[nodiscard]] QList<ReviewRecord> scopedReviewRecords(const WorkspaceStore &store,
                                                      const std::optional<QSet<QUuid>> &budgetIDs);
// The claimants of the records, one per username, sorted by name.
[[nodiscard]] QList<PayeeProfile> reviewMemberOptions(const QList<ReviewRecord> &scoped);
// The records passing the search, claimant and review-date filters.
[[nodiscard]] QList<ReviewRecord> filteredReviewRecords(const QList<ReviewRecord> &scoped,
                                                        const ClaimQuery &query);
// The filtered records of the decision, in the order asked for.
[[nodiscard]] QList<ReviewRecord> sortedReviewRecords(const QList<ReviewRecord> &filtered,
                                                      ReviewDecisionFilter decision,
                                                      ReviewHistorySort sort);
// The chip's title, with the count among the filtered records when above 0.
[[nodiscard]] QString reviewDecisionTitle(ReviewDecisionFilter filter,
                                          const QList<ReviewRecord> &filtered);
// "<n> 条，合计 <HKD total>" of the listed records.
[[nodiscard]] QString reviewSummaryText(const QList<ReviewRecord> &listed);
// The query the history starts from and "清除筛选" restores.
[[nodiscard]] ClaimQuery startingReviewQuery();
