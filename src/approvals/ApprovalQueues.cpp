#include "approvals/ApprovalQueues.h"

#include "ledger/ClaimQuery.h"
#include "model/ClaimRules.h"
#include "store/WorkspaceStore.h"

#include <algorithm>

InboxStart takeInboxStart(WorkspaceStore &store)
{
    WorkspaceNavigation &navigation = store.navigation();
    std::optional<LedgerOrigin> origin = navigation.returnRequest();
    if (origin && origin->page != WorkspacePage::approvals)
        origin.reset();
    const std::optional<ApprovalQueue> requested = navigation.approvalQueueRequest();
    navigation.setApprovalQueueRequest(std::nullopt);

    InboxStart start;
    std::optional<ApprovalQueue> fromOrigin;
    if (origin && origin->queue)
        fromOrigin = approvalQueueFromTitle(*origin->queue);
    if (requested) {
        start.queue = *requested;
    } else if (fromOrigin) {
        start.queue = *fromOrigin;
    } else if (origin && origin->claimID) {
        start.queue = ApprovalQueue::review;
    } else if (store.managedClaims(std::nullopt, {ClaimStatus::submitted}).isEmpty() &&
               !store.reviewableJoinApplications().isEmpty()) {
        start.queue = ApprovalQueue::membership;
    } else {
        start.queue = ApprovalQueue::review;
    }
    if (origin)
        start.selectedID = origin->claimID;
    if (origin && origin->inSheet && origin->claimID) {
        for (const Claim &claim : store.claims()) {
            if (claim.id == *origin->claimID) {
                start.sheetClaim = claim;
                break;
            }
        }
    }
    return start;
}

QList<Claim> approvalQueueClaims(const WorkspaceStore &store, ApprovalQueue queue,
                                 const BudgetScope &scope)
{
    ClaimStatus status;
    switch (queue) {
    case ApprovalQueue::review:
        status = ClaimStatus::submitted;
        break;
    case ApprovalQueue::changes:
        status = ClaimStatus::changesRequested;
        break;
    default:
        return {};
    }
    QList<Claim> claims = store.managedClaims(scope.budgetIDs(store), {status});
    std::stable_sort(claims.begin(), claims.end(), [](const Claim &a, const Claim &b) {
        return claimsAreInIncreasingOrder(ClaimLedgerSort::submittedOldest, a, b);
    });
    return claims;
}

QString approvalQueueTabTitle(ApprovalQueue queue, qsizetype count)
{
    QString title = approvalQueueTitle(queue);
    if (queue != ApprovalQueue::history && count > 0)
        title += QLatin1Char(' ') + QString::number(count);
    return title;
}

bool hasReviewHint(const WorkspaceStore &store, const Claim &claim)
{
    return isCapped(claim) || !store.possibleDuplicates(claim).isEmpty();
}

QHash<QUuid, bool> reviewHints(const WorkspaceStore &store, const QList<Claim> &claims)
{
    QHash<QUuid, bool> hints;
    hints.reserve(claims.size());
    for (const Claim &claim : claims)
        hints.insert(claim.id, hasReviewHint(store, claim));
    return hints;
}

std::optional<QUuid> selectionAfterDecision(const QList<Claim> &remaining, qsizetype position)
{
    if (remaining.isEmpty())
        return std::nullopt;
    return remaining.at(std::clamp<qsizetype>(position, 0, remaining.size() - 1)).id;
}

QString queueCountText(ApprovalQueue queue, qsizetype count)
{
    return QString::number(count) + (queue == ApprovalQueue::changes ? QStringLiteral(" 张待补件")
                                                                     : QStringLiteral(" 张待审核"));
}

QString flaggedWarningText(qsizetype flagged)
{
    if (flagged <= 0)
        return {};
    return QString::number(flagged) + QStringLiteral(" 张有额度或重复提示，请逐张审核。");
}
