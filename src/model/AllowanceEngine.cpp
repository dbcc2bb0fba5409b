#include "model/AllowanceEngine.h"

#include "model/BudgetRules.h"
#include "model/Json.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

// A payee's starting amount in a budget pool: no cap when unlimited there,
// otherwise the assigned cap, 0 without one.
std::optional<Decimal> budgetCap(const Budget &budget, const QString &username) {
    if (isUnlimited(budget, username))
        return std::nullopt;
    return memberLimit(budget, username).value_or(Decimal(0));
}

std::optional<Decimal> groupCap(const BudgetGroup &group, const QString &username) {
    return memberLimit(group, username);
}

// Orders claims by submission time, then by id text. The id text is
// fixed-width upper-case hex, so comparing it character by character is
// comparing the id's fields as unsigned numbers in text order.
struct SubmissionOrder {
    double submitted = 0;
    uint data1 = 0;
    ushort data2 = 0;
    ushort data3 = 0;
    std::array<uchar, 8> data4{};

    explicit SubmissionOrder(const Claim &claim)
        : submitted(claim.submittedAt.value_or(Date()).secondsSinceReferenceDate())
        , data1(claim.id.data1)
        , data2(claim.id.data2)
        , data3(claim.id.data3) {
        std::memcpy(data4.data(), claim.id.data4, data4.size());
    }

    friend bool operator<(const SubmissionOrder &a, const SubmissionOrder &b) {
        return std::tie(a.submitted, a.data1, a.data2, a.data3, a.data4) <
               std::tie(b.submitted, b.data1, b.data2, b.data3, b.data4);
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
    BudgetIndex(const QList<Budget> &budgets, const QList<BudgetGroup> &groups) {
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

    [[nodiscard]] const BudgetEntry *find(const QUuid &budgetID) const {
        const auto it = m_entries.constFind(budgetID);
        return it == m_entries.cend() ? nullptr : &*it;
    }
    [[nodiscard]] const Budget *budget(const QUuid &budgetID) const {
        const BudgetEntry *entry = find(budgetID);
        return entry ? entry->budget : nullptr;
    }
    [[nodiscard]] const QString &keyText(int key) const { return m_keyTexts[key]; }

private:
    int addKey(QString text) {
        m_keyTexts.push_back(std::move(text));
        return int(m_keyTexts.size()) - 1;
    }

    QHash<QUuid, BudgetEntry> m_entries;
    std::vector<QString> m_keyTexts;
};

// One run of the engine. Pools live in a flat list addressed by payee and
// key index, so each claim costs a few hash lookups.
class AllowanceRun {
public:
    AllowanceRun(const BudgetIndex &index, qsizetype claimCount)
        : m_index(index) {
        m_allowed.reserve(claimCount);
        m_slotOf.reserve(claimCount);
    }

    void run(const QList<Claim> &claims) {
        std::vector<std::pair<SubmissionOrder, qsizetype>> pending;
        pending.reserve(claims.size());
        for (qsizetype i = 0; i < claims.size(); ++i) {
            const Claim &claim = claims[i];
            switch (claim.status) {
            case ClaimStatus::draft:
            case ClaimStatus::rejected:
                break;
            case ClaimStatus::submitted:
            case ClaimStatus::changesRequested:
                pending.emplace_back(SubmissionOrder(claim), i);
                break;
            case ClaimStatus::approved:
                if (const std::optional<Decimal> amount = committedAmount(claim))
                    charge(claim, *amount);
                else
                    pending.emplace_back(SubmissionOrder(claim), i);
                break;
            }
        }
        std::sort(pending.begin(), pending.end(), [](const auto &a, const auto &b) {
            return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
        });
        for (const auto &[order, i] : pending)
            serve(claims[i]);
    }

    [[nodiscard]] QHash<QUuid, Decimal> takeAllowed() { return std::move(m_allowed); }

    [[nodiscard]] AllowancePoolTable poolTable() const {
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

    // The amount an approved claim of a batch moved to payout is charged
    // with up front: its HKD value when it has no allowed amount yet, its
    // frozen allowed amount otherwise. Nothing when it must compete in
    // submission order instead.
    [[nodiscard]] std::optional<Decimal> committedAmount(const Claim &claim) const {
        const Budget *budget = m_index.budget(claim.budgetID);
        if (!budget || !budget->transferredToPayoutAt)
            return std::nullopt;
        if (!claim.allowedAmount)
            return claim.hkdAmount();
        if (claim.allowanceFrozen.value_or(false))
            return claim.allowedAmount;
        return std::nullopt;
    }

    // The claim's pool poolSlots, budget first, created with their caps when new.
    int slotsFor(const Claim &claim, std::array<int, 2> &poolSlots) {
        const QUuid &payeeID = claim.payee.accountID;
        auto payeeIt = m_payeeOf.constFind(payeeID);
        if (payeeIt == m_payeeOf.cend()) {
            payeeIt = m_payeeOf.insert(payeeID, int(m_payeeIDs.size()));
            m_payeeIDs.push_back(payeeID);
        }
        const int payee = *payeeIt;
        const BudgetEntry *entry = m_index.find(claim.budgetID);
        if (!entry)
            return 0;
        int count = 0;
        if (entry->budget) {
            poolSlots[count++] = slot(payee, entry->budgetKey, [&] {
                return budgetCap(*entry->budget, claim.payee.username);
            });
        }
        if (entry->group) {
            poolSlots[count++] = slot(payee, entry->groupKey, [&] {
                return groupCap(*entry->group, claim.payee.username);
            });
        }
        return count;
    }

    template <typename Cap> int slot(int payee, int key, Cap cap) {
        const quint64 address = (quint64(quint32(payee)) << 32) | quint32(key);
        auto it = m_slotOf.constFind(address);
        if (it != m_slotOf.cend())
            return *it;
        m_slots.push_back(Slot{payee, key, cap()});
        const int index = int(m_slots.size()) - 1;
        m_slotOf.insert(address, index);
        return index;
    }

    void charge(const Claim &claim, const Decimal &amount) {
        std::array<int, 2> poolSlots{};
        const int count = slotsFor(claim, poolSlots);
        for (int i = 0; i < count; ++i) {
            if (std::optional<Decimal> &remaining = m_slots[poolSlots[i]].remaining)
                *remaining -= amount;
        }
        m_allowed.insert(claim.id, amount);
    }

    void serve(const Claim &claim) {
        std::array<int, 2> poolSlots{};
        const int count = slotsFor(claim, poolSlots);
        Decimal allowed = claim.hkdAmount();
        for (int i = 0; i < count; ++i) {
            if (const std::optional<Decimal> &remaining = m_slots[poolSlots[i]].remaining) {
                const Decimal left = *remaining > Decimal(0) ? *remaining : Decimal(0);
                allowed = std::min(allowed, left);
            }
        }
        for (int i = 0; i < count; ++i) {
            if (std::optional<Decimal> &remaining = m_slots[poolSlots[i]].remaining)
                *remaining -= allowed;
        }
        m_allowed.insert(claim.id, allowed);
    }

    const BudgetIndex &m_index;
    QHash<QUuid, Decimal> m_allowed;
    QHash<QUuid, int> m_payeeOf;
    std::vector<QUuid> m_payeeIDs;
    QHash<quint64, int> m_slotOf;
    std::vector<Slot> m_slots;
};

const Budget *firstBudget(const QList<Budget> &budgets, const QUuid &id) {
    const auto it = std::find_if(budgets.cbegin(), budgets.cend(),
                                 [&](const Budget &budget) { return budget.id == id; });
    return it == budgets.cend() ? nullptr : &*it;
}

const BudgetGroup *firstGroupListing(const QList<BudgetGroup> &groups, const QUuid &budgetID) {
    const auto it = std::find_if(groups.cbegin(), groups.cend(), [&](const BudgetGroup &group) {
        return group.budgetIDs.contains(budgetID);
    });
    return it == groups.cend() ? nullptr : &*it;
}

} // namespace

QString budgetPoolKey(const QUuid &budgetID) {
    return QStringLiteral("b:") + Json::uuidText(budgetID);
}

QString groupPoolKey(const QUuid &groupID) {
    return QStringLiteral("g:") + Json::uuidText(groupID);
}

QList<Claim> applyAllowances(QList<Claim> claims, const QList<Budget> &budgets,
                             const QList<BudgetGroup> &groups) {
    const BudgetIndex index(budgets, groups);
    AllowanceRun run(index, claims.size());
    run.run(claims);
    const QHash<QUuid, Decimal> allowed = run.takeAllowed();
    for (Claim &claim : claims) {
        const auto it = allowed.constFind(claim.id);
        claim.allowedAmount = it == allowed.cend() ? std::nullopt : std::optional<Decimal>(*it);
        const Budget *budget = index.budget(claim.budgetID);
        const bool frozen = claim.status == ClaimStatus::approved && budget &&
                            budget->transferredToPayoutAt && claim.allowedAmount;
        claim.allowanceFrozen = frozen ? std::optional<bool>(true) : std::nullopt;
    }
    return claims;
}

AllowanceComputation computeAllowances(const QList<Claim> &claims, const QList<Budget> &budgets,
                                       const QList<BudgetGroup> &groups) {
    const BudgetIndex index(budgets, groups);
    AllowanceRun run(index, claims.size());
    run.run(claims);
    AllowanceComputation result;
    result.pools = run.poolTable();
    result.allowed = run.takeAllowed();
    return result;
}

QStringList allowancePoolKeys(const Claim &claim, AllowancePoolTable &table,
                              const QList<Budget> &budgets, const QList<BudgetGroup> &groups) {
    AllowancePools &pools = table[claim.payee.accountID];
    QStringList keys;
    if (const Budget *budget = firstBudget(budgets, claim.budgetID)) {
        QString key = budgetPoolKey(budget->id);
        if (!pools.contains(key))
            pools.insert(key, budgetCap(*budget, claim.payee.username));
        keys.append(std::move(key));
    }
    if (const BudgetGroup *group = firstGroupListing(groups, claim.budgetID)) {
        QString key = groupPoolKey(group->id);
        if (!pools.contains(key))
            pools.insert(key, groupCap(*group, claim.payee.username));
        keys.append(std::move(key));
    }
    return keys;
}

void sortClaimsForAllowance(QList<Claim> &claims) {
    std::stable_sort(claims.begin(), claims.end(), [](const Claim &a, const Claim &b) {
        return SubmissionOrder(a) < SubmissionOrder(b);
    });
}
