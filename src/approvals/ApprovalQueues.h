#pragma once

#include "approvals/ClaimPicks.h"
#include "budgets/BudgetScope.h"
#include "model/Claim.h"
#include "store/ApprovalQueue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class WorkspaceStore;

// The settings key under which the inbox and the review history keep their
// budget scope.
inline const QString approvalScopeKey = QStringLiteral("approvalScope");

// Where the inbox starts when the user navigates to it.
struct InboxStart {
    ApprovalQueue queue = ApprovalQueue::review;
    std::optional<QUuid> selectedID;
    // The claim to show in the details sheet at once.
    std::optional<Claim> sheetClaim;
};

// Reads the navigation requests addressed to the inbox. The queue request
// is used up here; a return request is left for the page to clear when it
// comes on screen.
[[nodiscard]] InboxStart takeInboxStart(WorkspaceStore &store);

// How many claims the two claim queues hold in the scope.
struct ApprovalQueueCounts {
    qsizetype review = 0;
    qsizetype changes = 0;
};

// The claims of a claim queue (review: submitted, changes: sent back) in the
// managed budgets of the scope, oldest submission first, ties by id text.
// The other queues hold no claims.
// With `counts`, the sizes of both claim queues are counted in the same pass.
// The claims are picked from the store's list as it is now, without copying.
[[nodiscard]] ClaimPicks approvalQueueClaims(const WorkspaceStore &store, ApprovalQueue queue,
                                             const BudgetScope &scope,
                                             ApprovalQueueCounts *counts = nullptr);

// The same, with both counts, kept for the store: read again only once the
// store's claims, budgets, groups or account changed since, so a page shown
// anew over an unchanged store does not pass over every claim again.
[[nodiscard]] ClaimPicks keptApprovalQueueClaims(WorkspaceStore &store, ApprovalQueue queue,
                                                 const BudgetScope &scope,
                                                 ApprovalQueueCounts &counts);

[[nodiscard]] ApprovalQueueCounts approvalQueueCounts(const WorkspaceStore &store,
                                                      const BudgetScope &scope);

// The tab title: the queue's name, and its count when above 0 (never for the
// history).
[[nodiscard]] QString approvalQueueTabTitle(ApprovalQueue queue, qsizetype count);

// The claim must be reviewed on its own: its allowance or a total cut it
// down, or another counting claim may duplicate it (the store's index).
[[nodiscard]] bool hasReviewHint(const WorkspaceStore &store, const Claim &claim);
// The same for every claim of a list, by id.
[[nodiscard]] QHash<QUuid, bool> reviewHints(const WorkspaceStore &store, const ClaimPicks &claims);

// After the claim at `position` left the queue, whose claims now are
// `remaining`: the claim that followed it, the new last one when it was
// last, nothing when the queue is empty.
[[nodiscard]] std::optional<QUuid> selectionAfterDecision(const QList<QUuid> &remaining,
                                                          qsizetype position);

// The header count of a claim queue outside selection mode.
[[nodiscard]] QString queueCountText(ApprovalQueue queue, qsizetype count);
// The bulk bar's warning; empty for no flagged claim.
[[nodiscard]] QString flaggedWarningText(qsizetype flagged);
