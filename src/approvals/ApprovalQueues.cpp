/*
 * Picks and counts the claims of the approval queues from a WorkspaceStore, and works out which
 * queue and claim the inbox opens on. approvalQueueClaims walks the managed claims in scope
 * through forEachManagedClaim, sorts the chosen ones by submission time and returns them as
 * positions into the store's own claim list. approvalQueueCounts runs the same pass only for its
 * counts. keptApprovalQueueClaims keeps the last result in a KeptApprovalQueue parented to the
 * store, and reuses it until the store's lists or account change. The remaining functions build
 * tab titles, hint maps, the selection after a decision, and header texts.
 */
#include "approvals/ApprovalQueues.h"

#include "ledger/ClaimQuery.h"
#include "model/ClaimRules.h"
#include "store/WorkspaceStore.h"

#include <algorithm>
#include <limits>
#include <vector>

InboxStart takeInboxStart(WorkspaceStore &store)
{
    WorkspaceNavigation &navigation = store.navigation();
    std::optional<LedgerOrigin> origin = navigation.returnRequest();
    // A return request meant for another page is ignored here, but it is left in the navigation
    // untouched; only the queue request is cleared below.
    if (origin && origin->page != WorkspacePage::approvals)
        origin.reset();
    const std::optional<ApprovalQueue> requested = navigation.approvalQueueRequest();
    // Clearing the queue request right after reading it makes it one-shot: a second call finds no
    // request and falls through to the other rules.
    navigation.setApprovalQueueRequest(std::nullopt);

    InboxStart start;
    std::optional<ApprovalQueue> fromOrigin;
    if (origin && origin->queue)
        fromOrigin = approvalQueueFromTitle(*origin->queue);
    // The order of precedence is an explicit queue request, then the queue named by the origin's
    // title, then review when the origin names a claim, then membership, and review last. Example:
    // with no request, no origin, two join applications and no submitted claim, the inbox opens on
    // membership.
    if (requested) {
        start.queue = *requested;
    } else if (fromOrigin) {
        start.queue = *fromOrigin;
    } else if (origin && origin->claimID) {
        start.queue = ApprovalQueue::review;
    } else if (!store.reviewableJoinApplications().isEmpty() &&
               approvalQueueCounts(store, BudgetScope::all()).review == 0) {
        start.queue = ApprovalQueue::membership;
    } else {
        start.queue = ApprovalQueue::review;
    }
    if (origin)
        start.selectedID = origin->claimID;
    if (origin && origin->inSheet && origin->claimID) {
        // This is a linear search of the store's claims. If the claim is no longer there,
        // sheetClaim stays empty.
        for (const Claim &claim : store.claims()) {
            if (claim.id == *origin->claimID) {
                start.sheetClaim = claim;
                break;
            }
        }
    }
    return start;
}

namespace {
std::optional<ClaimStatus> queueStatus(ApprovalQueue queue)
{
    // Only review and changes map to a claim status. Every other queue gets nullopt, so it picks
    // no claims.
    switch (queue) {
    case ApprovalQueue::review:
        return ClaimStatus::submitted;
    case ApprovalQueue::changes:
        return ClaimStatus::changesRequested;
    default:
        return std::nullopt;
    }
}

// The positions in the store's claims of the claims of managed budgets
// within the scope, as the store's managedClaims() picks them, passed to
// `visit` in store order.
template <typename Visit>
void forEachManagedClaim(const WorkspaceStore &store, const BudgetScope &scope, Visit visit)
{
    // A nullopt here means the scope sets no limit: the `!inScope ||` test below then lets every
    // administered budget through.
    const std::optional<QSet<QUuid>> inScope = scope.budgetIDs(store);
    // The first budget with an id decides, as in the store.
    QHash<QUuid, bool> counted;
    for (const Budget &budget : store.budgets()) {
        // Only the first budget with a given id is inserted. Later budgets with the same id cannot
        // change its entry.
        if (!counted.contains(budget.id))
            counted.insert(budget.id,
                           store.administers(budget) && (!inScope || inScope->contains(budget.id)));
    }
    const QList<Claim> &claims = store.claims();
    for (qsizetype i = 0; i < claims.size(); ++i) {
        // A claim whose budget id is absent from the map reads the default false, so claims of
        // unknown budgets are skipped.
        if (counted.value(claims.at(i).budgetID, false))
            visit(i, claims.at(i));
    }
}
} // namespace

ClaimPicks approvalQueueClaims(const WorkspaceStore &store, ApprovalQueue queue,
                               const BudgetScope &scope, ApprovalQueueCounts *counts)
{
    const std::optional<ClaimStatus> status = queueStatus(queue);
    // A queue with no status, asked for no counts, has nothing to do. It returns empty picks
    // without walking the claims.
    if (!status && !counts)
        return {};
    const QList<Claim> &claims = store.claims();
    QList<qsizetype> picked;
    forEachManagedClaim(store, scope, [&](qsizetype position, const Claim &claim) {
        // When status is nullopt (for example history, as used by approvalQueueCounts), nothing is
        // picked but the counts still run.
        if (status && claim.status == *status)
            picked.append(position);
        if (counts) {
            // The counts are added to, not reset. A caller that reuses a struct must zero it
            // first, as keptApprovalQueueClaims does.
            if (claim.status == ClaimStatus::submitted)
                ++counts->review;
            else if (claim.status == ClaimStatus::changesRequested)
                ++counts->changes;
        }
    });
    // Oldest submission first. The times are read once, not at every
    // comparison; equal times fall back to the ledger's own order.
    struct Keyed {
        double submitted;
        qsizetype position;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(picked.size()));
    for (qsizetype position : std::as_const(picked)) {
        const Claim &claim = claims.at(position);
        // A claim without a submission time gets the lowest double, so it sorts before every timed
        // claim. Example: times 100, none, 50 come out as none, 50, 100.
        keyed.push_back({claim.submittedAt ? claim.submittedAt->secondsSinceReferenceDate()
                                           : std::numeric_limits<double>::lowest(),
                         position});
    }
    // On equal times the comparison falls back to claimsAreInIncreasingOrder. stable_sort keeps
    // store order when that order also ties.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        if (a.submitted < b.submitted)
            return true;
        if (b.submitted < a.submitted)
            return false;
        return claimsAreInIncreasingOrder(ClaimLedgerSort::submittedOldest, claims.at(a.position),
                                          claims.at(b.position));
    });
    // The sorted positions are written back into picked, which has the same size as keyed.
    for (qsizetype i = 0; i < picked.size(); ++i)
        picked[i] = keyed[size_t(i)].position;
    // ClaimPicks receives the store's list itself, shared rather than deep-copied, so the
    // positions stay valid against the list as it was read.
    return ClaimPicks(claims, std::move(picked));
}

namespace {
// The last queue read for a store, with the lists it was read from. Holding
// the lists keeps them shared with the store's own, so any change of the
// store's (which replaces or detaches them) shows as a list no longer
// shared.
class KeptApprovalQueue : public QObject {
public:
    // The object is parented to the store, so it is destroyed with it. It is found again by its
    // object name.
    explicit KeptApprovalQueue(WorkspaceStore *store)
        : QObject(store)
    {
        // This name is what keptApprovalQueueClaims searches for among the store's direct
        // children.
        setObjectName(objectNameOfKept());
        // The lists a change replaces are let go at once rather than held
        // until the page reads again (these signals come before the
        // store's general change, to which the page answers).
        for (auto signal : {&WorkspaceStore::claimsChanged, &WorkspaceStore::budgetsChanged,
                            &WorkspaceStore::groupsChanged, &WorkspaceStore::profileChanged})
            connect(store, signal, this, &KeptApprovalQueue::forget);
    }

    // forget drops the held copies. The store's replaced lists are then no longer shared with a
    // cache, and holds() answers false until the next read.
    void forget()
    {
        read = false;
        claims = {};
        budgets = {};
        groups = {};
        picks = {};
    }

    static QString objectNameOfKept() { return QStringLiteral("KeptApprovalQueue"); }

    [[nodiscard]] bool holds(const WorkspaceStore &store, ApprovalQueue wanted,
                             const BudgetScope &wantedScope) const
    {
        // A list the store replaced or detached since the read no longer shares data with the held
        // copy, so the cached picks are stale. The account id is compared as well, because the
        // profile is not one of the three lists.
        return read && queue == wanted && scope == wantedScope &&
               claims.isSharedWith(store.claims()) && budgets.isSharedWith(store.budgets()) &&
               groups.isSharedWith(store.groups()) && accountID == store.profile().accountID;
    }

    bool read = false;
    QList<Claim> claims;
    QList<Budget> budgets;
    QList<BudgetGroup> groups;
    QUuid accountID;
    ApprovalQueue queue = ApprovalQueue::review;
    BudgetScope scope = BudgetScope::all();
    ClaimPicks picks;
    ApprovalQueueCounts counts;
};
} // namespace

ClaimPicks keptApprovalQueueClaims(WorkspaceStore &store, ApprovalQueue queue,
                                   const BudgetScope &scope, ApprovalQueueCounts &counts)
{
    // The cast assumes that the child carrying this object name is a KeptApprovalQueue.
    auto *kept = static_cast<KeptApprovalQueue *>(store.findChild<QObject *>(
        KeptApprovalQueue::objectNameOfKept(), Qt::FindDirectChildrenOnly));
    if (!kept)
        kept = new KeptApprovalQueue(&store);
    // On a miss, the queue is read again and both counts are taken in the same pass.
    if (!kept->holds(store, queue, scope)) {
        // The counts are zeroed first because approvalQueueClaims only adds into them.
        kept->counts = {};
        kept->picks = approvalQueueClaims(store, queue, scope, &kept->counts);
        // These copies share the store's list data, which is what holds() later tests with
        // isSharedWith.
        kept->claims = store.claims();
        kept->budgets = store.budgets();
        kept->groups = store.groups();
        kept->accountID = store.profile().accountID;
        kept->queue = queue;
        kept->scope = scope;
        kept->read = true;
    }
    // On a hit, the kept counts and picks are returned without walking the claims.
    counts = kept->counts;
    return kept->picks;
}

ApprovalQueueCounts approvalQueueCounts(const WorkspaceStore &store, const BudgetScope &scope)
{
    ApprovalQueueCounts counts;
    (void)approvalQueueClaims(store, ApprovalQueue::history, scope, &counts);
    return counts;
}

QString approvalQueueTabTitle(ApprovalQueue queue, qsizetype count)
{
    QString title = approvalQueueTitle(queue);
    // Example: review with 3 claims gives the title followed by " 3". A count of 0, or any history
    // count, leaves the bare title.
    if (queue != ApprovalQueue::history && count > 0)
        title += QLatin1Char(' ') + QString::number(count);
    return title;
}

bool hasReviewHint(const WorkspaceStore &store, const Claim &claim)
{
    // A claim is hinted when it is capped or when the store lists any possible duplicate for it.
    return isCapped(claim) || !store.possibleDuplicates(claim).isEmpty();
}

QHash<QUuid, bool> reviewHints(const WorkspaceStore &store, const ClaimPicks &claims)
{
    QHash<QUuid, bool> hints;
    // There is one entry per picked claim. A repeated id would overwrite the earlier entry.
    hints.reserve(claims.size());
    for (const Claim &claim : claims)
        hints.insert(claim.id, hasReviewHint(store, claim));
    return hints;
}

std::optional<QUuid> selectionAfterDecision(const QList<QUuid> &remaining, qsizetype position)
{
    if (remaining.isEmpty())
        return std::nullopt;
    // The clamp turns a position past the end into the new last claim. Example: with 3 remaining
    // claims, position 3 selects index 2, and position 1 selects index 1, the claim that followed
    // the removed one.
    return remaining.at(std::clamp<qsizetype>(position, 0, remaining.size() - 1));
}

QString queueCountText(ApprovalQueue queue, qsizetype count)
{
    // The changes queue gets one suffix and every other queue gets the other one.
    return QString::number(count) + (queue == ApprovalQueue::changes ? QStringLiteral(" 张待补件")
                                                                     : QStringLiteral(" 张待审核"));
}

QString flaggedWarningText(qsizetype flagged)
{
    // A zero or negative count gives an empty string, which the bulk bar shows as no warning.
    if (flagged <= 0)
        return {};
    return QString::number(flagged) + QStringLiteral(" 张有额度或重复提示，请逐张审核。");
}
