/*
 * Works out payout figures from the workspace store. PayoutIndex folds approved claims and
 * recorded payouts into per-batch, per-payee sums in one pass. `of` keeps one index per store in a
 * child cache object and rebuilds it when the store's lists no longer match. The PayoutFigures
 * functions use that index, or scan the store directly, for batch totals, the notice shown before
 * approving claims, settlement checks and a person's payment list. Seen-batch keys pair the
 * signed-in account with a batch id: freshPayoutBatchIDs checks them against the store's seen set,
 * and markPayoutBatchSeen adds to that set and writes it to QSettings.
 */
#include "payouts/PayoutFigures.h"

#include "model/ClaimRules.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"
#include "ui/EditorHeader.h"

#include <QSettings>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The settings entry that markPayoutBatchSeen writes the sorted seen keys to.
const auto seenBatchesSettingsKey = "payouts.seenBatches"_L1;

// Braceless upper-case text, so one UUID always yields the same key text.
QString canonical(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Keeps the store's current index and drops it whenever the records it was
// built from change. Lives as a child of the store, so it goes with it.
class PayoutIndexCache : public QObject {
public:
    // Parented to the store, so PayoutIndex::of can find it with findChild by object name.
    explicit PayoutIndexCache(WorkspaceStore &store)
        : QObject(&store)
    {
        setObjectName(objectNameText());
        // Only resets the index; the next of() call rebuilds it. A burst of store signals
        // therefore costs one rebuild, not one per signal.
        const auto drop = [this] {
            index.reset();
        };
        connect(&store, &WorkspaceStore::budgetsChanged, this, drop);
        connect(&store, &WorkspaceStore::claimsChanged, this, drop);
        connect(&store, &WorkspaceStore::membersChanged, this, drop);
        connect(&store, &WorkspaceStore::profileChanged, this, drop);
    }

    // The name PayoutIndex::of searches for; a new cache is made only when no direct child of the
    // store has it.
    static QString objectNameText() { return u"payoutIndexCache"_s; }

    std::shared_ptr<const PayoutIndex> index;
};

} // namespace

// Branches on rest(). Due 100, paid 120 gives -20, "多发". Due 0, paid 0 gives 0 and "无应发". Due 100,
// paid 30 gives 70 and "部分发放". Due 100, paid 0 gives "待发放".
QString PayoutRow::statusLabel() const
{
    const Decimal left = rest();
    if (left < Decimal(0))
        return u"多发"_s;
    if (left == Decimal(0))
        return due > Decimal(0) ? u"已结清"_s : u"无应发"_s;
    return paid > Decimal(0) ? u"部分发放"_s : u"待发放"_s;
}

// Same branches as statusLabel. Any row with nothing left takes the success tint, whether or not
// anything was due. An untouched row with money left takes secondaryText.
PaletteRole PayoutRow::statusTint() const
{
    const Decimal left = rest();
    if (left < Decimal(0))
        return PaletteRole::warning;
    if (left == Decimal(0))
        return PaletteRole::success;
    return paid > Decimal(0) ? PaletteRole::accent : PaletteRole::secondaryText;
}

// An overpaid batch still counts as completed; a batch with nothing due never does.
bool MyBatchPayout::isCompleted() const
{
    return budget.transferredToPayoutAt.has_value() && due > Decimal(0) && !(received < due);
}

// Keeps copies of the lists it reads so isCurrent can later compare their storage with the
// store's.
PayoutIndex::PayoutIndex(const WorkspaceStore &store)
    : m_budgets(store.budgets())
    , m_sourceClaims(store.claims())
    , m_sourceMembers(store.members())
    , m_sourceProfile(store.profile())
{
    // Only approved claims count. A claim whose budgetID matches no budget still gets a batch
    // entry here, but due() ignores it.
    for (const Claim &claim : store.claims()) {
        if (claim.status != ClaimStatus::approved)
            continue;
        // operator[] creates the batch's entry on its first approved claim.
        BatchClaims &batch = m_claims[claim.budgetID];
        const QUuid payee = claim.payee.accountID;
        auto found = batch.payees.find(payee);
        // First approved claim of this payee in the batch: fixes their place in `order` and gives
        // the starting amount and profile.
        if (found == batch.payees.end()) {
            batch.order.append(payee);
            batch.payees.insert(
                payee, PayeeClaims{effectiveHKDAmount(claim), claim.payee, claim.submittedAt});
            continue;
        }
        // Every further claim adds its effective amount. The profile is replaced only by a
        // strictly later submission. For example, with A (day 2) then B (day 1) in store order,
        // A's details stay. An untimed first claim is replaced by any timed one.
        found->approved += effectiveHKDAmount(claim);
        // New claims stand at the front of the store, so on equal (or
        // missing) submission times the earlier one in the list is the newer.
        const bool later =
            claim.submittedAt && (!found->submittedAt || *claim.submittedAt > *found->submittedAt);
        if (later) {
            found->profile = claim.payee;
            found->submittedAt = claim.submittedAt;
        }
    }
    // For duplicate budget ids only the first budget's payouts and transfer state are kept.
    // Several payouts to one payee add up, e.g. 300 and 200 give 500.
    for (const Budget &budget : std::as_const(m_budgets)) {
        if (m_batches.contains(budget.id))
            continue;
        StoredBatch &batch = m_batches[budget.id];
        batch.transferred = budget.transferredToPayoutAt.has_value();
        for (const Payout &payout : budget.payouts)
            batch.received[payout.payeeID] += payout.amount;
    }
    // The profiles payoutRows searches for payees who were paid but have no approved claim here.
    m_profiles = store.allProfiles();
}

// The const_cast exists only to find or attach the cache child; the store's records are not
// touched.
std::shared_ptr<const PayoutIndex> PayoutIndex::of(const WorkspaceStore &store)
{
    auto &mutableStore = const_cast<WorkspaceStore &>(store);
    auto *cache = mutableStore.findChild<PayoutIndexCache *>(PayoutIndexCache::objectNameText(),
                                                             Qt::FindDirectChildrenOnly);
    if (!cache)
        cache = new PayoutIndexCache(mutableStore);
    // The signals drop the index too, but a screen's slot may run before the
    // cache's does; the lists themselves say whether it still holds.
    if (!cache->index || !cache->index->isCurrent(store))
        cache->index = std::make_shared<const PayoutIndex>(store);
    // A shared pointer, so a caller holding an older index keeps it valid after the cache replaces
    // it.
    return cache->index;
}

// Compares list storage, not contents, so the check takes constant time. Equal contents in newly
// allocated storage count as a change and only cost a rebuild. The profile is compared by value.
bool PayoutIndex::isCurrent(const WorkspaceStore &store) const
{
    const auto same = [](const auto &a, const auto &b) {
        return a.size() == b.size() && a.constData() == b.constData();
    };
    return same(m_budgets, store.budgets()) && same(m_sourceClaims, store.claims()) &&
           same(m_sourceMembers, store.members()) && m_sourceProfile == store.profile();
}

// Zero when the batch has no approved claims or the payee has none in it.
Decimal PayoutIndex::approved(const QUuid &budgetID, const QUuid &payeeID) const
{
    const auto batch = m_claims.constFind(budgetID);
    if (batch == m_claims.cend())
        return Decimal(0);
    const auto payee = batch->payees.constFind(payeeID);
    return payee == batch->payees.cend() ? Decimal(0) : payee->approved;
}

// Zero until the batch is transferred to payout, and zero for a budget id the store does not hold,
// even when approved claims exist.
Decimal PayoutIndex::due(const QUuid &budgetID, const QUuid &payeeID) const
{
    const auto batch = m_batches.constFind(budgetID);
    if (batch == m_batches.cend() || !batch->transferred)
        return Decimal(0);
    return approved(budgetID, payeeID);
}

// Counts payments whatever the transfer state, so money paid before transfer still shows as
// received.
Decimal PayoutIndex::received(const QUuid &budgetID, const QUuid &payeeID) const
{
    const auto batch = m_batches.constFind(budgetID);
    if (batch == m_batches.cend())
        return Decimal(0);
    return batch->received.value(payeeID, Decimal(0));
}

QList<PayoutRow> PayoutIndex::payoutRows(const Budget &budget) const
{
    QList<PayeeProfile> profiles;
    QSet<QUuid> seen;
    // Payees with approved claims appear only once the batch is in payout, added in first-claim
    // order.
    if (budget.transferredToPayoutAt) {
        const auto batch = m_claims.constFind(budget.id);
        if (batch != m_claims.cend()) {
            for (const QUuid &payee : batch->order) {
                profiles.append(batch->payees.value(payee).profile);
                seen.insert(payee);
            }
        }
    }
    // Payees who were paid but are not yet listed come from allProfiles. A payout to an id with no
    // known profile gets no row.
    for (const Payout &payout : budget.payouts) {
        if (seen.contains(payout.payeeID))
            continue;
        const auto known =
            std::find_if(m_profiles.cbegin(), m_profiles.cend(), [&](const PayeeProfile &profile) {
                return profile.accountID == payout.payeeID;
            });
        if (known == m_profiles.cend())
            continue;
        profiles.append(*known);
        seen.insert(payout.payeeID);
    }
    // The order built above matters only before this sort; the rows end up in name order.
    WorkspaceStore::sortProfilesByName(profiles);
    QList<PayoutRow> rows;
    rows.reserve(profiles.size());
    for (PayeeProfile &profile : profiles) {
        const QUuid id = profile.accountID;
        // The profile is moved, since `profiles` is not used after this loop.
        rows.append(PayoutRow{std::move(profile), due(budget.id, id), received(budget.id, id)});
    }
    return rows;
}

QList<MyBatchPayout> PayoutIndex::myBatchPayouts(const QUuid &payeeID,
                                                 const std::optional<QList<Budget>> &budgets) const
{
    // With `budgets` given, only those budgets are walked, but their figures still come from the
    // index. A budget the store does not hold therefore shows zeros.
    const QList<Budget> &list = budgets ? *budgets : m_budgets;
    QList<MyBatchPayout> entries;
    for (const Budget &budget : list) {
        // Membership is required here, unlike in payoutRecords.
        if (!budget.memberIDs.contains(payeeID))
            continue;
        MyBatchPayout entry;
        entry.budget = budget;
        entry.due = due(budget.id, payeeID);
        entry.received = received(budget.id, payeeID);
        // Before transfer, approved money shows here and due is 0. For example, approved 500 gives
        // approvedNotInPayout 500. After transfer the same 500 becomes due and this is 0.
        entry.approvedNotInPayout =
            budget.transferredToPayoutAt ? Decimal(0) : approved(budget.id, payeeID);
        // A batch with nothing due, received or approved is left out.
        if (entry.due > Decimal(0) || entry.received > Decimal(0) ||
            entry.approvedNotInPayout > Decimal(0))
            entries.append(std::move(entry));
    }
    // Stable, so equal deadlines keep the list's order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MyBatchPayout &a, const MyBatchPayout &b) {
                         return a.budget.deadline < b.budget.deadline;
                     });
    return entries;
}

namespace PayoutFigures {

// Ids not in the store, batches not in payout and budgets without a reported amount add nothing.
Decimal transferredReportedTotal(const WorkspaceStore &store, const QSet<QUuid> &budgetIDs)
{
    Decimal total(0);
    for (const Budget &budget : store.budgets())
        if (budgetIDs.contains(budget.id) && budget.transferredToPayoutAt && budget.reportedAmount)
            total += *budget.reportedAmount;
    return total;
}

std::optional<QString> payoutApprovalNotice(const WorkspaceStore &store,
                                            const QList<QUuid> &claimIDs)
{
    QSet<QUuid> inPayout;
    for (const Budget &budget : store.budgets())
        if (budget.transferredToPayoutAt)
            inPayout.insert(budget.id);
    // A set, so an id repeated in claimIDs counts once.
    const QSet<QUuid> wanted(claimIDs.cbegin(), claimIDs.cend());
    QList<const Claim *> selected;
    for (const Claim &claim : store.claims())
        if (wanted.contains(claim.id) && inPayout.contains(claim.budgetID))
            selected.append(&claim);
    // No chosen claim lies in a batch already in payout, so there is nothing to confirm.
    if (selected.isEmpty())
        return std::nullopt;
    Decimal total(0);
    QSet<QUuid> batchIDs;
    for (const Claim *claim : selected) {
        total += effectiveHKDAmount(*claim);
        batchIDs.insert(claim->budgetID);
    }
    QStringList names;
    for (const QUuid &id : batchIDs)
        names.append(store.budgetName(id));
    // Plain code-point order, not the locale's.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    const QString batches = names.join(u"、"_s);
    // One claim names its payee. Several give only a count, e.g. three claims read "其中 3 张…".
    if (selected.size() == 1)
        return batches + u" 已转入待发放。通过后，这张报销单的 "_s + formatHKD(total) +
               u" 会计入 "_s + fullName(selected.first()->payee) +
               u" 的应发金额，出现在“发放管理”中。"_s;
    return u"其中 "_s + QString::number(selected.size()) + u" 张属于已转入待发放的批次（"_s +
           batches + u"）。通过后共 "_s + formatHKD(total) +
           u" 会计入成员的应发金额，出现在“发放管理”中。"_s;
}

// Rows with nothing due are skipped, so an empty list or one with nothing due is never settled.
// Due 100 paid 100 plus due 0 paid 50 is settled; due 100 paid 99 is not.
bool isSettled(const QList<PayoutRow> &rows)
{
    bool anyDue = false;
    for (const PayoutRow &row : rows) {
        if (!(row.due > Decimal(0)))
            continue;
        anyDue = true;
        if (row.paid < row.due)
            return false;
    }
    return anyDue;
}

// Keys include the account, so each member signed in on the same computer has their own seen
// batches.
QString seenBatchKey(const QUuid &accountID, const QUuid &budgetID)
{
    return canonical(accountID) + u'|' + canonical(budgetID);
}

QStringList payoutBatchSeenKeys(const WorkspaceStore &store, const QSet<QUuid> &ids)
{
    QStringList keys;
    keys.reserve(ids.size());
    // Uses the profile signed in at the time of the call for every key.
    for (const QUuid &id : ids)
        keys.append(seenBatchKey(store.profile().accountID, id));
    return keys;
}

QSet<QUuid> freshPayoutBatchIDs(const WorkspaceStore &store)
{
    const QUuid me = store.profile().accountID;
    QSet<QUuid> fresh;
    // Only batches in payout with something due can be fresh. A batch with money only received, or
    // only approved before transfer, never is.
    for (const MyBatchPayout &entry : PayoutIndex::of(store)->myBatchPayouts(me)) {
        if (!entry.budget.transferredToPayoutAt || !(entry.due > Decimal(0)))
            continue;
        if (!store.seenPayoutBatches().contains(seenBatchKey(me, entry.budget.id)))
            fresh.insert(entry.budget.id);
    }
    return fresh;
}

// Each call rewrites the whole stored set, not just the new keys.
void markPayoutBatchSeen(WorkspaceStore &store, const QSet<QUuid> &ids)
{
    QSet<QString> seen = store.seenPayoutBatches();
    const qsizetype before = seen.size();
    for (const QString &key : payoutBatchSeenKeys(store, ids))
        seen.insert(key);
    // Nothing new: neither the store nor the settings are touched.
    if (seen.size() == before)
        return;
    store.setSeenPayoutBatches(seen);
    // Sorted so the stored list does not depend on hash order.
    QStringList stored(seen.cbegin(), seen.cend());
    stored.sort();
    QSettings().setValue(seenBatchesSettingsKey, stored);
}

// A smaller `first` cannot hold every distinct element of `second`. An empty `second` gives true.
bool uuidSetContainsAll(const QSet<QUuid> &first, const QSet<QUuid> &second)
{
    if (first.size() < second.size())
        return false;
    return std::all_of(second.cbegin(), second.cend(),
                       [&](const QUuid &id) { return first.contains(id); });
}

// Each budget's group and short name are looked up once, then reused for all of its payouts.
QList<PayoutRecord> payoutRecords(const WorkspaceStore &store, const QUuid &payeeID,
                                  const std::optional<QList<Budget>> &budgets)
{
    const QList<Budget> &list = budgets ? *budgets : store.budgets();
    QList<PayoutRecord> records;
    for (const Budget &budget : list) {
        const std::optional<BudgetGroup> group = store.groupContainingBudget(budget.id);
        const QString name = EditorHeader::budgetShortName(budget, group);
        for (const Payout &payout : budget.payouts)
            if (payout.payeeID == payeeID)
                records.append(
                    PayoutRecord{payout, name, group ? std::optional(group->name) : std::nullopt});
    }
    // Stable, so payments on the same date keep budget order, then order within each budget.
    std::stable_sort(
        records.begin(), records.end(),
        [](const PayoutRecord &a, const PayoutRecord &b) { return a.payout.date > b.payout.date; });
    return records;
}

// Equal dates keep their order.
void sortNewestFirst(QList<Payout> &payouts)
{
    std::stable_sort(payouts.begin(), payouts.end(),
                     [](const Payout &a, const Payout &b) { return a.date > b.date; });
}

} // namespace PayoutFigures
