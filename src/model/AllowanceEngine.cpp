#include "model/AllowanceEngine.h"

#include "model/BudgetRules.h"
#include "model/Json.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// A payee's starting amount in a budget pool: no cap when unlimited there,
// otherwise the assigned cap, 0 without one. `name` is the payee's username
// as normalizedUsername gives it.
std::optional<Decimal> budgetCap(const Budget &budget, const QString &name)
{
    if (isUnlimitedByNormalizedName(budget, name))
        return std::nullopt;
    return memberLimitByNormalizedName(budget, name).value_or(Decimal(0));
}

std::optional<Decimal> groupCap(const BudgetGroup &group, const QString &name)
{
    return memberLimitByNormalizedName(group, name);
}

// Orders claims by submission time, then by id text. The id text is
// fixed-width upper-case hex of the id's bytes in order, so comparing it
// character by character is comparing those bytes as two big-endian numbers.
struct SubmissionOrder {
    double submitted = 0;
    quint64 high = 0;
    quint64 low = 0;

    explicit SubmissionOrder(const Claim &claim)
        : submitted(claim.submittedAt.value_or(Date()).secondsSinceReferenceDate())
        , high(quint64(claim.id.data1) << 32 | quint64(claim.id.data2) << 16 | claim.id.data3)
    {
        for (uchar byte : claim.id.data4)
            low = low << 8 | byte;
    }

    friend bool operator<(const SubmissionOrder &a, const SubmissionOrder &b)
    {
        if (a.submitted != b.submitted)
            return a.submitted < b.submitted;
        if (a.high != b.high)
            return a.high < b.high;
        return a.low < b.low;
    }
};

// What a budget id resolves to: the first budget with that id and the first
// group listing it, each with the index of its pool key.
struct BudgetEntry {
    const Budget *budget = nullptr;
    int budgetKey = -1;
    const BudgetGroup *group = nullptr;
    int groupKey = -1;
};

class BudgetIndex {
public:
    BudgetIndex(const QList<Budget> &budgets, const QList<BudgetGroup> &groups)
    {
        m_entries.reserve(budgets.size() + groups.size());
        for (const Budget &budget : budgets) {
            BudgetEntry &entry = m_entries[budget.id];
            if (entry.budget)
                continue;
            entry.budget = &budget;
            entry.budgetKey = addKey(budgetPoolKey(budget.id));
        }
        for (const BudgetGroup &group : groups) {
            int key = -1;
            for (const QUuid &budgetID : group.budgetIDs) {
                BudgetEntry &entry = m_entries[budgetID];
                if (entry.group)
                    continue;
                if (key < 0)
                    key = addKey(groupPoolKey(group.id));
                entry.group = &group;
                entry.groupKey = key;
            }
        }
    }

    [[nodiscard]] const BudgetEntry *find(const QUuid &budgetID) const
    {
        const auto it = m_entries.constFind(budgetID);
        return it == m_entries.cend() ? nullptr : &*it;
    }
    [[nodiscard]] const Budget *budget(const QUuid &budgetID) const
    {
        const BudgetEntry *entry = find(budgetID);
        return entry ? entry->budget : nullptr;
    }
    [[nodiscard]] const QString &keyText(int key) const { return m_keyTexts[key]; }

private:
    int addKey(QString text)
    {
        m_keyTexts.push_back(std::move(text));
        return int(m_keyTexts.size()) - 1;
    }

    QHash<QUuid, BudgetEntry> m_entries;
    std::vector<QString> m_keyTexts;
};

// One run of the engine. Pools live in a flat list addressed by payee and
// key index. Each claim is read once, in list order, into a small record, so
// the ordered second pass works on compact data rather than on whole claims.
class AllowanceRun {
public:
    AllowanceRun(const BudgetIndex &index, qsizetype claimCount)
        : m_index(index)
    {
        m_allowed.reserve(claimCount);
        m_slotOf.reserve(claimCount);
    }

    void run(const QList<Claim> &claims)
    {
        std::vector<Pending> pending;
        std::vector<std::pair<SubmissionOrder, int>> order;
        pending.reserve(claims.size());
        order.reserve(claims.size());
        for (const Claim &claim : claims) {
            if (claim.status == ClaimStatus::draft || claim.status == ClaimStatus::rejected)
                continue;
            const BudgetEntry *entry = m_index.find(claim.budgetID);
            const int payee = payeeIndex(claim.payee.accountID);
            if (claim.status == ClaimStatus::approved) {
                if (const std::optional<Decimal> amount = committedAmount(claim, entry)) {
                    charge(claim.id, payee, entry, claim.payee.username, *amount);
                    continue;
                }
            }
            order.emplace_back(SubmissionOrder(claim), int(pending.size()));
            pending.push_back(
                Pending{claim.id, entry, &claim.payee.username, payee, claim.hkdAmount()});
        }
        // Ties of time and id keep list order.
        std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
            if (a.first < b.first)
                return true;
            return !(b.first < a.first) && a.second < b.second;
        });
        // Sorted order visits the records out of place; fetch a few ahead.
        constexpr size_t lookahead = 8;
        for (size_t k = 0; k < order.size(); ++k) {
            if (k + lookahead < order.size())
                __builtin_prefetch(&pending[order[k + lookahead].second]);
            serve(pending[order[k].second]);
        }
    }

    [[nodiscard]] QHash<QUuid, Decimal> takeAllowed() { return std::move(m_allowed); }

    [[nodiscard]] AllowancePoolTable poolTable() const
    {
        AllowancePoolTable table;
        table.reserve(m_payeeIDs.size());
        for (const QUuid &payee : m_payeeIDs)
            table.insert(payee, {});
        for (const Slot &slot : m_slots)
            table[m_payeeIDs[slot.payee]].insert(m_index.keyText(slot.key), slot.remaining);
        return table;
    }

private:
    struct Slot {
        int payee;
        int key;
        std::optional<Decimal> remaining;
    };

    // What the second pass needs of a claim waiting for its turn.
    struct Pending {
        QUuid id;
        const BudgetEntry *entry;
        const QString *username;
        int payee;
        Decimal hkd;
    };

    int payeeIndex(const QUuid &accountID)
    {
        auto it = m_payeeOf.constFind(accountID);
        if (it == m_payeeOf.cend()) {
            it = m_payeeOf.insert(accountID, int(m_payeeIDs.size()));
            m_payeeIDs.push_back(accountID);
        }
        return *it;
    }

    // The amount an approved claim of a batch moved to payout is charged
    // with up front: its HKD value when it has no allowed amount yet, its
    // frozen allowed amount otherwise. Nothing when it must compete in
    // submission order instead.
    [[nodiscard]] static std::optional<Decimal> committedAmount(const Claim &claim,
                                                                const BudgetEntry *entry)
    {
        if (!entry || !entry->budget || !entry->budget->transferredToPayoutAt)
            return std::nullopt;
        if (!claim.allowedAmount)
            return claim.hkdAmount();
        if (claim.allowanceFrozen.value_or(false))
            return claim.allowedAmount;
        return std::nullopt;
    }

    // The claim's pool slots, budget first, created with their caps when new.
    int slotsFor(int payee, const BudgetEntry *entry, const QString &username,
                 std::array<int, 2> &poolSlots)
    {
        if (!entry)
            return 0;
        // Normalised at most once, and only when a pool is new.
        std::optional<QString> name;
        const auto normalized = [&]() -> const QString & {
            if (!name)
                name = normalizedUsername(username);
            return *name;
        };
        int count = 0;
        if (entry->budget) {
            poolSlots[count++] = slot(payee, entry->budgetKey,
                                      [&] { return budgetCap(*entry->budget, normalized()); });
        }
        if (entry->group) {
            poolSlots[count++] =
                slot(payee, entry->groupKey, [&] { return groupCap(*entry->group, normalized()); });
        }
        return count;
    }

    template <typename Cap> int slot(int payee, int key, Cap cap)
    {
        const quint64 address = (quint64(quint32(payee)) << 32) | quint32(key);
        auto it = m_slotOf.constFind(address);
        if (it != m_slotOf.cend())
            return *it;
        m_slots.push_back(Slot{payee, key, cap()});
        const int index = int(m_slots.size()) - 1;
        m_slotOf.insert(address, index);
        return index;
    }

    void chargeSlots(const std::array<int, 2> &poolSlots, int count, const Decimal &amount)
    {
        for (int i = 0; i < count; ++i) {
            if (std::optional<Decimal> &remaining = m_slots[poolSlots[i]].remaining)
                *remaining -= amount;
        }
    }

    void charge(const QUuid &id, int payee, const BudgetEntry *entry, const QString &username,
                const Decimal &amount)
    {
        std::array<int, 2> poolSlots{};
        const int count = slotsFor(payee, entry, username, poolSlots);
        chargeSlots(poolSlots, count, amount);
        m_allowed.insert(id, amount);
    }

    // At most the HKD value and what is left in every capped pool, never
    // below zero.
    void serve(const Pending &claim)
    {
        std::array<int, 2> poolSlots{};
        const int count = slotsFor(claim.payee, claim.entry, *claim.username, poolSlots);
        Decimal allowed = claim.hkd;
        for (int i = 0; i < count; ++i) {
            if (const std::optional<Decimal> &remaining = m_slots[poolSlots[i]].remaining) {
                const Decimal left = *remaining > Decimal(0) ? *remaining : Decimal(0);
                allowed = std::min(allowed, left);
            }
        }
        chargeSlots(poolSlots, count, allowed);
        m_allowed.insert(claim.id, allowed);
    }

    const BudgetIndex &m_index;
    QHash<QUuid, Decimal> m_allowed;
    QHash<QUuid, int> m_payeeOf;
    std::vector<QUuid> m_payeeIDs;
    QHash<quint64, int> m_slotOf;
    std::vector<Slot> m_slots;
};

bool isTransferredBatch(const Budget *budget)
{
    return budget && budget->transferredToPayoutAt.has_value();
}

const Budget *firstBudget(const QList<Budget> &budgets, const QUuid &id)
{
    const auto it = std::find_if(budgets.cbegin(), budgets.cend(),
                                 [&](const Budget &budget) { return budget.id == id; });
    return it == budgets.cend() ? nullptr : &*it;
}

const BudgetGroup *firstGroupListing(const QList<BudgetGroup> &groups, const QUuid &budgetID)
{
    const auto it = std::find_if(groups.cbegin(), groups.cend(), [&](const BudgetGroup &group) {
        return group.budgetIDs.contains(budgetID);
    });
    return it == groups.cend() ? nullptr : &*it;
}

} // namespace

QString budgetPoolKey(const QUuid &budgetID)
{
    return QStringLiteral("b:") + Json::uuidText(budgetID);
}

QString groupPoolKey(const QUuid &groupID)
{
    return QStringLiteral("g:") + Json::uuidText(groupID);
}

QList<Claim> applyAllowances(QList<Claim> claims, const QList<Budget> &budgets,
                             const QList<BudgetGroup> &groups)
{
    const BudgetIndex index(budgets, groups);
    AllowanceRun run(index, claims.size());
    run.run(claims);
    const QHash<QUuid, Decimal> allowed = run.takeAllowed();
    for (Claim &claim : claims) {
        const auto it = allowed.constFind(claim.id);
        claim.allowedAmount = it == allowed.cend() ? std::nullopt : std::optional<Decimal>(*it);
        const bool frozen = claim.status == ClaimStatus::approved && claim.allowedAmount &&
                            isTransferredBatch(index.budget(claim.budgetID));
        claim.allowanceFrozen = frozen ? std::optional<bool>(true) : std::nullopt;
    }
    return claims;
}

AllowanceComputation computeAllowances(const QList<Claim> &claims, const QList<Budget> &budgets,
                                       const QList<BudgetGroup> &groups)
{
    const BudgetIndex index(budgets, groups);
    AllowanceRun run(index, claims.size());
    run.run(claims);
    AllowanceComputation result;
    result.pools = run.poolTable();
    result.allowed = run.takeAllowed();
    return result;
}

QStringList allowancePoolKeys(const Claim &claim, AllowancePoolTable &table,
                              const QList<Budget> &budgets, const QList<BudgetGroup> &groups)
{
    AllowancePools &pools = table[claim.payee.accountID];
    QStringList keys;
    if (const Budget *budget = firstBudget(budgets, claim.budgetID)) {
        QString key = budgetPoolKey(budget->id);
        if (!pools.contains(key))
            pools.insert(key, budgetCap(*budget, normalizedUsername(claim.payee.username)));
        keys.append(std::move(key));
    }
    if (const BudgetGroup *group = firstGroupListing(groups, claim.budgetID)) {
        QString key = groupPoolKey(group->id);
        if (!pools.contains(key))
            pools.insert(key, groupCap(*group, normalizedUsername(claim.payee.username)));
        keys.append(std::move(key));
    }
    return keys;
}

void sortClaimsForAllowance(QList<Claim> &claims)
{
    std::stable_sort(claims.begin(), claims.end(), [](const Claim &a, const Claim &b) {
        return SubmissionOrder(a) < SubmissionOrder(b);
    });
}
