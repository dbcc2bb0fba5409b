#include "store/WorkspaceStore.h"

#include "model/BudgetRules.h"
#include "model/ClaimRules.h"
#include "model/ClaimValidation.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/ClaimDeletion.h"
#include "store/MemberTotals.h"
#include "store/RecordLookups.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString budgetClosedText = u"预算已截止、提前结束或归档，无法提交。"_s;
const QString notDeletableText = u"已转入待发放的报销单不能删除。"_s;
const QString notOwnText = u"只能删除自己的报销单。"_s;
const QString goneText = u"报销单已不存在，请刷新后重试。"_s;
const QString budgetAllowanceUsedUpText =
    u"本预算的个人额度已用完，不能再提交。如需调整额度，请联系管理员。"_s;
const QString withdrawAction = u"撤回申请"_s;

using RecordLookups::findBudget;
using RecordLookups::indexOfClaim;

// Submitted and sent-back claims: what waits on the budget.
bool isPending(const Claim &claim)
{
    return claim.status == ClaimStatus::submitted || claim.status == ClaimStatus::changesRequested;
}

// An approved claim is settled once its batch moved to payout or its payee
// was paid in it; other claims (and claims of a missing budget) are not.
bool isSettled(const Claim &claim, const Budget *budget)
{
    if (claim.status != ClaimStatus::approved || !budget)
        return false;
    if (isTransferredToPayout(*budget))
        return true;
    return std::any_of(budget->payouts.cbegin(), budget->payouts.cend(), [&](const Payout &payout) {
        return payout.payeeID == claim.payee.accountID;
    });
}

// Optional sign and ASCII digits, within the signed 64-bit range.
std::optional<qint64> wholeNumber(const QString &text)
{
    static const QRegularExpression pattern(u"^[+-]?[0-9]+$"_s);
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Who, which Hong Kong day and how much: claims equal in all three may be
// one expense filed twice.
struct DuplicateKey {
    QUuid payeeID;
    qint64 day = 0;
    Decimal amount;

    friend bool operator==(const DuplicateKey &, const DuplicateKey &) = default;
};

size_t qHash(const DuplicateKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.payeeID, key.day, key.amount);
}

DuplicateKey duplicateKey(const Claim &claim)
{
    return DuplicateKey{claim.payee.accountID, hongKongDay(claim.documentDate).toJulianDay(),
                        claim.hkdAmount()};
}

bool mayDuplicate(ClaimStatus status)
{
    return status != ClaimStatus::draft && status != ClaimStatus::rejected;
}

} // namespace

// --- Changing operations ---

QCoro::Task<bool> WorkspaceStore::saveClaim(Claim claim)
{
    if (!co_await waitForSaves())
        co_return false;

    if (claim.payee.username != m_profile.username ||
        (claim.status != ClaimStatus::draft && claim.status != ClaimStatus::submitted))
        co_return false;
    const Budget *budget = findBudget(m_budgets, claim.budgetID);
    if (!budget || !budget->memberIDs.contains(m_profile.accountID))
        co_return false;
    const qsizetype storedIndex = indexOfClaim(m_claims, claim.id);
    bool resubmission = false;
    if (storedIndex >= 0) {
        const Claim &stored = m_claims.at(storedIndex);
        if (!isEditable(stored.status))
            co_return false;
        if (stored.status == ClaimStatus::changesRequested) {
            if (claim.status != ClaimStatus::submitted || claim.budgetID != stored.budgetID)
                co_return false;
            resubmission = true;
        }
    }
    if (claim.status == ClaimStatus::submitted) {
        if (!acceptsClaims(*budget, resubmission)) {
            setPersistenceError(budgetClosedText);
            co_return false;
        }
        if (std::optional<QString> message = validationError(claim, *budget, m_isGuest)) {
            setPersistenceError(message);
            co_return false;
        }
        if (std::optional<QString> message = allowanceExhaustedMessage(claim)) {
            setPersistenceError(message);
            co_return false;
        }
    }

    // The composer sends a claim without its number, which a backend keeps;
    // a guest workspace was numbered once, when it was built, and nothing
    // numbers it again, so a claim saved there keeps the number it had.
    if (m_isGuest && storedIndex >= 0 && !claim.refNo)
        claim.refNo = m_claims.at(storedIndex).refNo;

    QList<Claim> changed = m_claims;
    if (storedIndex >= 0)
        changed[storedIndex] = std::move(claim);
    else
        changed.prepend(std::move(claim));
    co_return co_await changeAndSave(RecordList::claims, [&] { setClaims(std::move(changed)); });
}

QCoro::Task<bool> WorkspaceStore::updateClaim(Claim claim)
{
    if (!co_await waitForSaves())
        co_return false;

    const qsizetype storedIndex = indexOfClaim(m_claims, claim.id);
    if (storedIndex < 0)
        co_return false;
    const Claim &stored = m_claims.at(storedIndex);
    const Budget *budget = findBudget(m_budgets, claim.budgetID);
    if (!budget || !budget->administratorIDs.contains(m_profile.accountID))
        co_return false;
    // Correcting a claim is for the administrators of the budget it is in,
    // not only of the budget it is moved to.
    const Budget *storedBudget = findBudget(m_budgets, stored.budgetID);
    if (!storedBudget || !storedBudget->administratorIDs.contains(m_profile.accountID))
        co_return false;
    if (stored.status != claim.status)
        co_return false;
    if (std::optional<QString> message = modificationBlocker(stored, budget)) {
        setPersistenceError(message);
        co_return false;
    }

    QList<Claim> changed = m_claims;
    changed[storedIndex] = std::move(claim);
    co_return co_await changeAndSave(RecordList::claims, [&] { setClaims(std::move(changed)); });
}

QCoro::Task<bool> WorkspaceStore::withdrawClaim(QUuid claimID)
{
    if (!co_await waitForSaves())
        co_return false;

    const qsizetype storedIndex = indexOfClaim(m_claims, claimID);
    if (storedIndex < 0)
        co_return false;
    const Claim &stored = m_claims.at(storedIndex);
    if (!canWithdraw(stored.status) || stored.payee.username != m_profile.username)
        co_return false;

    QList<Claim> changed = m_claims;
    Claim &claim = changed[storedIndex];
    claim.status = ClaimStatus::draft;
    claim.submittedAt.reset();
    ClaimEvent event;
    event.date = Clock::now();
    event.action = withdrawAction;
    event.actorName = fullName(m_profile);
    QList<ClaimEvent> history = claim.history.value_or(QList<ClaimEvent>());
    history.append(std::move(event));
    claim.history = std::move(history);
    co_return co_await changeAndSave(RecordList::claims, [&] { setClaims(std::move(changed)); });
}

QCoro::Task<bool> WorkspaceStore::deleteClaims(QSet<QUuid> claimIDs)
{
    if (!co_await waitForSaves())
        co_return false;

    if (claimIDs.isEmpty())
        co_return false;
    qsizetype targets = 0;
    for (const Claim &claim : std::as_const(m_claims)) {
        if (!claimIDs.contains(claim.id))
            continue;
        ++targets;
        // All or none: one claim that may not go keeps every other one.
        if (std::optional<QString> blocker = claimDeletionBlocker(*this, claim)) {
            setPersistenceError(std::move(blocker));
            co_return false;
        }
    }
    // A count that differs means an id of no stored claim, or two stored
    // claims sharing one id: either way not what the user picked.
    if (targets != claimIDs.size()) {
        setPersistenceError(goneText);
        co_return false;
    }

    QList<Claim> changed = m_claims;
    changed.removeIf([&](const Claim &claim) { return claimIDs.contains(claim.id); });
    co_return co_await changeAndSave(RecordList::claims, [&] { setClaims(std::move(changed)); });
}

// --- Queries ---

bool WorkspaceStore::canChangeClaim(const Claim &claim) const
{
    return !isSettled(claim, findBudget(m_budgets, claim.budgetID));
}

std::optional<QString> claimDeletionBlocker(const WorkspaceStore &store, const Claim &claim)
{
    if (claim.payee.username != store.profile().username)
        return notOwnText;
    const Budget *budget = findBudget(store.budgets(), claim.budgetID);
    if (isSettled(claim, budget))
        return notDeletableText;
    // An approved claim of a batch reported upward is part of that report:
    // it goes only after the batch has been returned, as for the
    // administrator who would send it back. A claim whose budget is gone
    // belongs to no batch.
    if (claim.status == ClaimStatus::approved && budget)
        return returnBlocker(claim, budget);
    return std::nullopt;
}

struct WorkspaceStore::DuplicateIndex {
    // Shares the store's list, so any change to the store's list detaches
    // it and shows this index to be stale.
    QList<Claim> claims;
    // The first position in `claims` of each key; `next` chains each
    // position to the following one of the same key (-1 ends the chain), so
    // a chain runs in ascending order and a key costs no list of its own.
    QHash<DuplicateKey, qsizetype> first;
    std::vector<qsizetype> next;
};

const WorkspaceStore::DuplicateIndex &WorkspaceStore::duplicateIndex() const
{
    if (m_duplicateIndex && m_duplicateIndex->claims.isSharedWith(m_claims))
        return *m_duplicateIndex;
    auto index = std::make_shared<DuplicateIndex>();
    index->claims = m_claims;
    const qsizetype count = index->claims.size();
    index->first.reserve(count);
    index->next.assign(size_t(count), -1);
    // Backwards, so that each position goes in front of the later ones.
    for (qsizetype i = count - 1; i >= 0; --i) {
        const Claim &claim = index->claims.at(i);
        if (!mayDuplicate(claim.status))
            continue;
        const DuplicateKey key = duplicateKey(claim);
        const auto slot = index->first.find(key);
        if (slot == index->first.end()) {
            index->first.insert(key, i);
        } else {
            index->next[size_t(i)] = *slot;
            *slot = i;
        }
    }
    m_duplicateIndex = std::move(index);
    return *m_duplicateIndex;
}

QList<Claim> WorkspaceStore::possibleDuplicates(const Claim &claim) const
{
    const DuplicateIndex &index = duplicateIndex();
    const auto found = index.first.constFind(duplicateKey(claim));
    if (found == index.first.cend())
        return {};
    QList<Claim> result;
    for (qsizetype position = *found; position >= 0; position = index.next[size_t(position)]) {
        const Claim &other = index.claims.at(position);
        if (other.id != claim.id)
            result.append(other);
    }
    return result;
}

std::optional<Decimal>
WorkspaceStore::remainingBudgetAllowance(const Budget &budget,
                                         const std::optional<QUuid> &excludingClaimID) const
{
    if (isUnlimited(budget, m_profile.username))
        return std::nullopt;
    const Decimal limit = memberLimit(budget, m_profile.username).value_or(Decimal(0));
    return limit - committedTotal(budget.id, excludingClaimID, m_profile.username);
}

Decimal WorkspaceStore::availableAllowance(const Budget &budget,
                                           const std::optional<QUuid> &excludingClaimID,
                                           const Decimal &amount) const
{
    const Decimal zero(0);
    Decimal available = std::max(zero, amount);
    if (std::optional<Decimal> remaining = remainingBudgetAllowance(budget, excludingClaimID))
        available = std::min(available, std::max(zero, *remaining));
    if (std::optional<BudgetGroup> group = groupContainingBudget(budget.id)) {
        if (std::optional<Decimal> limit = memberLimit(*group, m_profile.username)) {
            const Decimal left =
                *limit - groupCommittedTotal(*group, m_profile.username, excludingClaimID);
            available = std::min(available, std::max(zero, left));
        }
    }
    return available;
}

std::optional<QString> WorkspaceStore::allowanceExhaustedMessage(const Claim &claim) const
{
    const Budget *budget = findBudget(m_budgets, claim.budgetID);
    if (!budget)
        return std::nullopt;
    // A claim sent back for changes is resubmitted whatever is left.
    const qsizetype storedIndex = indexOfClaim(m_claims, claim.id);
    if (storedIndex >= 0 && m_claims.at(storedIndex).status == ClaimStatus::changesRequested)
        return std::nullopt;
    const Decimal zero(0);
    if (std::optional<Decimal> remaining = remainingBudgetAllowance(*budget, claim.id)) {
        if (*remaining <= zero)
            return budgetAllowanceUsedUpText;
    }
    if (std::optional<BudgetGroup> group = groupContainingBudget(budget->id)) {
        if (std::optional<Decimal> limit = memberLimit(*group, m_profile.username)) {
            if (*limit - groupCommittedTotal(*group, m_profile.username, claim.id) <= zero) {
                return u"预算组“"_s + group->name +
                       u"”的个人额度已用完，不能再提交。如需调整额度，请联系管理员。"_s;
            }
        }
    }
    return std::nullopt;
}

Decimal WorkspaceStore::approvedTotal(const QSet<QUuid> &budgetIDs,
                                      const std::optional<QString> &username) const
{
    Decimal total;
    for (const Claim &claim : m_claims) {
        if (claim.status == ClaimStatus::approved && budgetIDs.contains(claim.budgetID) &&
            passesUsername(claim, username))
            total += effectiveHKDAmount(claim);
    }
    return total;
}

WorkspaceStore::PendingSummary
WorkspaceStore::pendingSummary(const QSet<QUuid> &budgetIDs,
                               const std::optional<QString> &username) const
{
    PendingSummary summary;
    for (const Claim &claim : m_claims) {
        if (isPending(claim) && budgetIDs.contains(claim.budgetID) &&
            passesUsername(claim, username)) {
            ++summary.count;
            summary.total += effectiveHKDAmount(claim);
        }
    }
    return summary;
}

QHash<QString, MemberTotals> memberTotals(const QList<const Claim *> &scopeClaims)
{
    QHash<QString, MemberTotals> totals;
    for (const Claim *counted : scopeClaims) {
        const Claim &claim = *counted;
        if (claim.status == ClaimStatus::approved)
            totals[claim.payee.username].approved += effectiveHKDAmount(claim);
        else if (isPending(claim))
            totals[claim.payee.username].pending += effectiveHKDAmount(claim);
    }
    return totals;
}

std::optional<Claim> WorkspaceStore::claimMatchingReference(const Budget &budget,
                                                            const QString &text) const
{
    QString reference = text.trimmed().toUpper();
    if (reference.startsWith("VR-"_L1))
        reference.remove(0, 3);
    else if (reference.startsWith("VR"_L1))
        reference.remove(0, 2);
    if (reference.isEmpty())
        return std::nullopt;

    // The codes of the batch's last report, else of its last export.
    const QList<ReportEntry> *entries = nullptr;
    if (budget.report && !budget.report->versions.isEmpty())
        entries = &budget.report->versions.constLast().entries;
    else if (budget.lastExport)
        entries = &budget.lastExport->entries;

    static const QRegularExpression reportCode(u"^[0-9]+\\.[0-9]+$"_s);
    if (entries && reportCode.match(reference).hasMatch()) {
        for (const ReportEntry &entry : *entries) {
            if (entry.code != reference)
                continue;
            const qsizetype index = indexOfClaim(m_claims, entry.claimID);
            if (index < 0)
                return std::nullopt;
            return m_claims.at(index);
        }
    }
    for (const Claim &claim : m_claims) {
        if (claimNumberMatches(claim, reference))
            return claim;
    }
    return std::nullopt;
}

bool WorkspaceStore::claimNumberMatches(const Claim &claim, const QString &reference)
{
    if (!claim.refNo)
        return false;
    QString number = claim.refNo->toUpper();
    if (number.isEmpty())
        return false;
    if (number.startsWith("VR"_L1))
        number.remove(0, 2);
    if (number == reference)
        return true;
    // "7" and "0007" find "2501-0007": the value of the number's last part.
    const std::optional<qint64> typed = wholeNumber(reference);
    if (!typed)
        return false;
    const QStringList parts = number.split(u'-', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    const std::optional<qint64> last = wholeNumber(parts.constLast());
    return last && *last == *typed;
}
