#pragma once

#include "model/Budget.h"
#include "model/Claim.h"
#include "model/Decimal.h"
#include "model/PayeeProfile.h"
#include "model/Payout.h"
#include "ui/Palette.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class WorkspaceStore;

// One payee's line in a batch: what the batch owes them and what has been
// paid. Built fresh from the store, never stored.
struct PayoutRow {
    PayeeProfile profile;
    Decimal due;
    Decimal paid;

    // What is still to pay; negative when more was paid than is due.
    [[nodiscard]] Decimal rest() const { return due - paid; }
    // "多发", "已结清", "无应发", "部分发放" or "待发放".
    [[nodiscard]] QString statusLabel() const;
    [[nodiscard]] PaletteRole statusTint() const;

    friend bool operator==(const PayoutRow &, const PayoutRow &) = default;
};

// One member's position in one batch.
struct MyBatchPayout {
    Budget budget;
    Decimal due;
    Decimal received;
    // Approved money of a batch not yet in payout; 0 once it is.
    Decimal approvedNotInPayout;

    // In payout, something due and all of it received.
    [[nodiscard]] bool isCompleted() const;
};

// One payment to a person, with the names its list shows.
struct PayoutRecord {
    Payout payout;
    QString budgetName;
    std::optional<QString> groupName;

    friend bool operator==(const PayoutRecord &, const PayoutRecord &) = default;
};

// The payout figures of one state of the store: approved sums and payments
// per batch and payee, built in one pass over claims and budgets. Screens
// ask `of(store)`, which builds once per change of the store's records and
// hands out the same index until the next change, so redraws and per-payee
// lookups never scan the claims again.
class PayoutIndex {
public:
    explicit PayoutIndex(const WorkspaceStore &store);

    // The index of the store's current records; main thread only.
    [[nodiscard]] static std::shared_ptr<const PayoutIndex> of(const WorkspaceStore &store);

    // Approved effective amounts of the payee in the batch, whatever its
    // transfer state.
    [[nodiscard]] Decimal approved(const QUuid &budgetID, const QUuid &payeeID) const;
    // As the store's payoutDue and payoutReceived.
    [[nodiscard]] Decimal due(const QUuid &budgetID, const QUuid &payeeID) const;
    [[nodiscard]] Decimal received(const QUuid &budgetID, const QUuid &payeeID) const;

    // The payees of `budget`: those with approved claims while it is in
    // payout, then those with payouts whom the workspace knows, sorted by
    // name. A payee's details come from their most recently submitted
    // approved claim of the batch, so the bank details are the newest given.
    [[nodiscard]] QList<PayoutRow> payoutRows(const Budget &budget) const;

    // The member's batches (of `budgets`, else all) holding money for them,
    // by deadline.
    [[nodiscard]] QList<MyBatchPayout>
    myBatchPayouts(const QUuid &payeeID,
                   const std::optional<QList<Budget>> &budgets = std::nullopt) const;

    // Built from exactly the store's current lists and profile.
    [[nodiscard]] bool isCurrent(const WorkspaceStore &store) const;

private:
    struct PayeeClaims {
        Decimal approved;
        PayeeProfile profile;
        std::optional<Date> submittedAt;
    };
    struct BatchClaims {
        // Payees in order of their first approved claim in the store.
        QList<QUuid> order;
        QHash<QUuid, PayeeClaims> payees;
    };
    struct StoredBatch {
        bool transferred = false;
        QHash<QUuid, Decimal> received;
    };

    QHash<QUuid, BatchClaims> m_claims;
    // The first budget of the store with each id.
    QHash<QUuid, StoredBatch> m_batches;
    QList<Budget> m_budgets;
    QList<PayeeProfile> m_profiles;
    // The lists the index was built from, held so that their storage stays
    // theirs: a list the store replaces always has storage of its own.
    QList<Claim> m_sourceClaims;
    QList<PayeeProfile> m_sourceMembers;
    PayeeProfile m_sourceProfile;
};

namespace PayoutFigures {

// The reported amounts of the batches among `budgetIDs` that are in payout.
[[nodiscard]] Decimal transferredReportedTotal(const WorkspaceStore &store,
                                               const QSet<QUuid> &budgetIDs);

// The text to confirm before approving claims of batches already in payout;
// none when no claim lies in such a batch.
[[nodiscard]] std::optional<QString> payoutApprovalNotice(const WorkspaceStore &store,
                                                          const QList<QUuid> &claimIDs);

// A batch with someone due whom everyone due has been paid in full.
[[nodiscard]] bool isSettled(const QList<PayoutRow> &rows);

// "<account id>|<budget id>", both as upper-case UUID texts.
[[nodiscard]] QString seenBatchKey(const QUuid &accountID, const QUuid &budgetID);
// The keys of those batches for the signed-in member.
[[nodiscard]] QStringList payoutBatchSeenKeys(const WorkspaceStore &store, const QSet<QUuid> &ids);
// The signed-in member's batches in payout that owe them money and that
// they have not been shown on this computer.
[[nodiscard]] QSet<QUuid> freshPayoutBatchIDs(const WorkspaceStore &store);
// Remembers the batches as shown: in the store and in the settings, written
// only when something new is added.
void markPayoutBatchSeen(WorkspaceStore &store, const QSet<QUuid> &ids);

// Every element of `second` is in `first`.
[[nodiscard]] bool uuidSetContainsAll(const QSet<QUuid> &first, const QSet<QUuid> &second);

// The payouts to the person in `budgets` (else all budgets), newest first,
// named by batch and group; membership is not required.
[[nodiscard]] QList<PayoutRecord>
payoutRecords(const WorkspaceStore &store, const QUuid &payeeID,
              const std::optional<QList<Budget>> &budgets = std::nullopt);

// Stable, newest payment first.
void sortNewestFirst(QList<Payout> &payouts);

} // namespace PayoutFigures
