#pragma once

#include "model/Claim.h"

#include <QString>

#include <optional>

class WorkspaceStore;

// Why WorkspaceStore::deleteClaims would refuse this claim, or nothing when
// it may go: another member's claim, a settled one (its batch moved to
// payout or its payee paid), or an approved claim of a batch reported
// upward. Screens ask it before they offer a deletion.
[[nodiscard]] std::optional<QString> claimDeletionBlocker(const WorkspaceStore &store,
                                                          const Claim &claim);
