#pragma once

#include "model/Json.h"

#include <QList>
#include <QString>

#include <optional>

// The state of a claim, and the decision of a review.
enum class ClaimStatus { draft, submitted, changesRequested, approved, rejected };

// The stored text: "Draft", "Submitted", "Changes Requested", "Approved", "Rejected".
[[nodiscard]] QString claimStatusText(ClaimStatus status);
// Exact match only (case and spacing included); nothing for any other text.
[[nodiscard]] std::optional<ClaimStatus> claimStatusFromText(const QString &text);
// Every case in declared order.
[[nodiscard]] const QList<ClaimStatus> &allClaimStatuses();
// Whether a review decision may move a claim from `from` to `to`. The
// claimant's own moves (drafts, submitting, withdrawing) are not governed by it.
[[nodiscard]] bool canTransition(ClaimStatus from, ClaimStatus to);

size_t qHash(ClaimStatus status, size_t seed = 0);

// The status under `key`; any text other than the five stored ones fails.
[[nodiscard]] ClaimStatus readClaimStatus(const JsonReader &reader, QLatin1StringView key);
