#pragma once

#include "ledger/ClaimQuery.h"
#include "model/Budget.h"
#include "model/Claim.h"
#include "model/Decimal.h"
#include "model/PayeeProfile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <array>
#include <optional>

class WorkspaceStore;

// The keys the claim sorts compare, worked out once per claim.
struct ClaimSortKey {
    // Never-submitted claims carry the lowest double.
    double submitted = 0;
    double document = 0;
    Decimal hkd;
    QUuid id;

    [[nodiscard]] static ClaimSortKey of(const Claim &claim);
};
// The same order as claimsAreInIncreasingOrder, over prepared keys.
[[nodiscard]] bool sortKeysAreInIncreasingOrder(ClaimLedgerSort sort, const ClaimSortKey &left,
                                                const ClaimSortKey &right);

// The parts of the store that the ledger's lists are worked out from, by
// identity: the store replaces a list to change it, so equal pointers mean
// nothing the lists show has changed (the store's changed() also fires for
// navigation requests and other fields the lists never read).
struct LedgerInputs {
    const void *claims = nullptr;
    const void *budgets = nullptr;
    const void *groups = nullptr;
    const void *members = nullptr;
    PayeeProfile profile;
    bool valid = false;

    [[nodiscard]] static LedgerInputs of(const WorkspaceStore &store);
    friend bool operator==(const LedgerInputs &, const LedgerInputs &) = default;
};

// One listed claim with what filtering, sorting and summing read. The claim
// lives in the index's copy of the store's list.
struct LedgerClaimEntry {
    const Claim *claim = nullptr;
    ClaimSearchTexts texts;
    ClaimSortKey key;
    Decimal effective;
};

// The claims an all-claims list covers (every status but draft, of the
// administered budgets, optionally narrowed to some budgets and to one
// member) with their claimants, rebuilt when the workspace changes. Search
// texts of unchanged claims are carried over from the last build.
class LedgerClaimIndex {
public:
    void rebuild(const WorkspaceStore &store, const std::optional<QSet<QUuid>> &budgetIDs,
                 const std::optional<QString> &member);

    [[nodiscard]] const QList<LedgerClaimEntry> &entries() const { return m_entries; }
    // The claimants, one per username (first claim's copy), by full name.
    [[nodiscard]] const QList<PayeeProfile> &people() const { return m_people; }

private:
    // Shares the store's list; never changed, so the entries' pointers hold.
    QList<Claim> m_claims;
    QList<LedgerClaimEntry> m_entries;
    QList<PayeeProfile> m_people;
};

// What the list shows for one query, status filter and order.
struct AllClaimsResult {
    // Positions in the index's entries, in shown order.
    QList<int> shown;
    // Matching claims per status filter, in filter order.
    std::array<int, 5> counts{};
    Decimal total;
};

[[nodiscard]] AllClaimsResult filterClaims(const LedgerClaimIndex &index, const ClaimQuery &query,
                                           LedgerStatusFilter status, ClaimLedgerSort sort);

// --- The member list ---

enum class MemberLedgerSort { amount, name };
[[nodiscard]] QString memberLedgerSortTitle(MemberLedgerSort sort);
[[nodiscard]] std::optional<MemberLedgerSort> memberLedgerSortFromTitle(const QString &title);

struct MemberLedgerEntry {
    PayeeProfile member;
    Decimal used;
    int count = 0;
};

// The members of the scoped administered budgets with what they used
// (approved, submitted and sent-back claims) and how many claims, matching
// `search`, in `sort` order.
[[nodiscard]] QList<MemberLedgerEntry>
memberLedgerEntries(const WorkspaceStore &store, const std::optional<QSet<QUuid>> &budgetIDs,
                    const QString &search, MemberLedgerSort sort);

// The store's budgets that the signed-in profile administers, in order.
[[nodiscard]] QList<Budget> ledgerAdministeredBudgets(const WorkspaceStore &store);
