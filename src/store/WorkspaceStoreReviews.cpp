/*
 * Applies reviewer decisions to claims and builds the review records a local workspace keeps.
 * reviewClaims accepts a set of claims only as a whole: it removes duplicate ids, then checks that
 * every claim exists, may move to the decision and belongs to a budget the user administers. After
 * that it sets the status, note and a history event on each claim and saves through changeAndSave.
 * Without a cloud backend it also puts records from makeReviewRecord in front of the existing
 * ones; each record holds the claim and the payee's approved totals against budget and group
 * limits. managedClaims lists claims by status, limited to budgets the user administers.
 */
#include "store/WorkspaceStore.h"

#include "model/BudgetRules.h"
#include "model/ClaimRules.h"
#include "model/PeopleRules.h"
#include "store/RecordLookups.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Used when any named claim is missing or may not move to the decision.
const QString claimsChangedText = u"部分报销单的状态已改变，请刷新后重试。"_s;

using RecordLookups::findBudget;

// The history action of a decision: the title its status badge shows.
QString decisionAction(ClaimStatus decision)
{
    // Returns an empty string only for a value outside the listed statuses.
    switch (decision) {
    case ClaimStatus::changesRequested:
        return u"待补件"_s;
    case ClaimStatus::approved:
        return u"已通过"_s;
    case ClaimStatus::rejected:
        return u"未通过"_s;
    case ClaimStatus::draft:
        return u"草稿"_s;
    case ClaimStatus::submitted:
        return u"审核中"_s;
    }
    return {};
}

bool needsNote(ClaimStatus decision)
{
    // Requests for changes and rejections need a note, while approvals may have none.
    return decision == ClaimStatus::changesRequested || decision == ClaimStatus::rejected;
}

} // namespace

// Returns false, with no changes, when the list is empty, a required note is missing or any claim
// fails the checks.
QCoro::Task<bool> WorkspaceStore::reviewClaims(QList<QUuid> claimIDs, ClaimStatus decision,
                                               QString note)
{
    if (!co_await waitForSaves())
        co_return false;

    const QString trimmedNote = note.trimmed();
    // The note is trimmed first, so a note made only of spaces counts as missing.
    if (claimIDs.isEmpty() || (needsNote(decision) && trimmedNote.isEmpty()))
        co_return false;

    // One decision per claim, however often the caller names it.
    QList<QUuid> ids;
    QSet<QUuid> seen;
    for (const QUuid &id : std::as_const(claimIDs)) {
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }

    QHash<QUuid, qsizetype> firstIndex;
    // The loop walks backwards so that later inserts overwrite earlier ones. If an id appears
    // twice in m_claims, the map keeps its first index.
    for (qsizetype i = m_claims.size() - 1; i >= 0; --i)
        firstIndex.insert(m_claims.at(i).id, i);
    QList<qsizetype> indices;
    for (const QUuid &id : std::as_const(ids)) {
        const auto found = firstIndex.constFind(id);
        if (found != firstIndex.cend())
            indices.append(*found);
    }
    // Any unknown id makes the counts differ, so the whole call is refused and no claim changes.
    bool allowed = indices.size() == ids.size();
    for (qsizetype i = 0; allowed && i < indices.size(); ++i) {
        const Claim &claim = m_claims.at(indices.at(i));
        const Budget *budget = findBudget(m_budgets, claim.budgetID);
        // A claim whose budget cannot be found is refused as well.
        allowed = canTransition(claim.status, decision) && budget &&
                  budget->administratorIDs.contains(m_profile.accountID);
    }
    if (!allowed) {
        setPersistenceError(claimsChangedText);
        co_return false;
    }

    // The backend writes its own records; a local workspace keeps them here.
    const bool keepsRecords = !hasCloud();
    // Claims are always saved and restored on failure, and review records only in a local
    // workspace.
    RecordLists lists = RecordList::claims;
    if (keepsRecords)
        lists |= RecordList::reviews;
    co_return co_await changeAndSave(lists, [&] {
        if (keepsRecords) {
            // All records from one call share one review time, while each history event below
            // reads the clock again.
            const Date reviewedAt = Clock::now();
            QList<ReviewRecord> records;
            records.reserve(indices.size() + m_reviews.size());
            for (qsizetype index : std::as_const(indices))
                records.append(
                    makeReviewRecord(m_claims.at(index), decision, trimmedNote, reviewedAt));
            // New records come before older ones, in the order the caller named the claims.
            records.append(m_reviews);
            setReviews(std::move(records));
        }
        QList<Claim> changed = m_claims;
        const QString actorName = fullName(m_profile);
        for (qsizetype index : std::as_const(indices)) {
            Claim &claim = changed[index];
            claim.status = decision;
            claim.reviewNote = trimmedNote;
            ClaimEvent event;
            event.date = Clock::now();
            event.action = decisionAction(decision);
            event.actorName = actorName;
            event.note = trimmedNote;
            // A claim with no history starts a new list that holds only this event.
            QList<ClaimEvent> history = claim.history.value_or(QList<ClaimEvent>());
            history.append(std::move(event));
            claim.history = std::move(history);
        }
        setClaims(std::move(changed));
    });
}

// A budget filter with no value means claims from every administered budget.
QList<Claim> WorkspaceStore::managedClaims(const std::optional<QSet<QUuid>> &budgetIDs,
                                           const QSet<ClaimStatus> &statuses) const
{
    // Whether the user administers each budget id, the first budget with an
    // id deciding.
    QHash<QUuid, bool> administers;
    for (const Budget &budget : m_budgets) {
        if (!administers.contains(budget.id))
            administers.insert(budget.id, budget.administratorIDs.contains(m_profile.accountID));
    }
    QList<Claim> result;
    for (const Claim &claim : m_claims) {
        // Claims of a budget that cannot be found count as unadministered and are skipped.
        if (!statuses.contains(claim.status) || !administers.value(claim.budgetID, false))
            continue;
        if (budgetIDs && !budgetIDs->contains(claim.budgetID))
            continue;
        result.append(claim);
    }
    return result;
}

ReviewRecord WorkspaceStore::makeReviewRecord(const Claim &claim, ClaimStatus decision,
                                              const QString &note, const Date &reviewedAt) const
{
    const QString &username = claim.payee.username;
    ReviewRecord record;
    record.claimID = claim.id;
    record.claimantID = claim.payee.accountID;
    record.reviewerID = m_profile.accountID;
    record.reviewedAt = reviewedAt;
    record.decision = decision;
    record.note = note;
    record.claim = claim;
    record.ownApproved = payeeApprovedTotal({claim.budgetID}, claim);

    const Budget *budget = findBudget(m_budgets, claim.budgetID);
    // Without its budget, the record keeps only the claim, the reviewer and the budget total.
    if (!budget)
        return record;
    record.budgetName = budget->name;
    record.ownUnlimited = isUnlimited(*budget, username);
    // A limit is recorded only when the payee's spending under the budget is capped.
    if (!record.ownUnlimited)
        record.ownLimit = memberLimit(*budget, username);
    if (std::optional<BudgetGroup> group = groupContainingBudget(budget->id)) {
        // A batch is named "<group> · <batch>"; the record keeps the batch part.
        const QString prefix = group->name + u" · "_s;
        // For example, a group named "Trip" and a batch named "Trip · March" give "March". A name
        // without the prefix is kept whole.
        if (budget->name.startsWith(prefix))
            record.budgetName = budget->name.mid(prefix.size());
        record.groupName = group->name;
        record.groupLimit = memberLimit(*group, username);
        // The group total is worked out only when the group sets a limit for this payee.
        if (record.groupLimit)
            record.groupApproved = payeeApprovedTotal(group->budgetIDs, claim);
    }
    return record;
}

// Adds the effective HKD amount of each approved claim by the same payee in the listed budgets.
Decimal WorkspaceStore::payeeApprovedTotal(const QList<QUuid> &budgetIDs, const Claim &claim) const
{
    Decimal total;
    for (const Claim &other : m_claims) {
        if (other.status == ClaimStatus::approved && budgetIDs.contains(other.budgetID) &&
            other.payee.accountID == claim.payee.accountID)
            total += effectiveHKDAmount(other);
    }
    return total;
}
