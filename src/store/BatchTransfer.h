#pragma once

#include "model/Budget.h"
#include "model/Claim.h"

#include <QString>
#include <QUuid>

#include <optional>

class WorkspaceStore;

// The store's rules for moving a batch into payout and for finding its
// claims, read from the store as it is now.
namespace BatchTransfer {

// Why the stored batch may not go into payout now: not reported (or
// returned), already in payout, still collecting claims, claims of it
// awaiting review or changes, or no approved claims; none when it may, and
// none for a batch the store does not hold or the user does not administer
// (the store refuses those without a text).
[[nodiscard]] std::optional<QString> refusal(const WorkspaceStore &store, const QUuid &budgetID);

// The claim of this batch that a typed report code ("3.2") or claim number
// ("VR2501-0007", "2501-0007", "7") names; claims of other batches are
// never found.
[[nodiscard]] std::optional<Claim>
claimMatchingReference(const WorkspaceStore &store, const Budget &budget, const QString &text);

} // namespace BatchTransfer
