#pragma once

#include "model/Budget.h"
#include "model/Claim.h"
#include "model/ClaimAttachment.h"
#include "model/ClaimStatus.h"
#include "model/Date.h"
#include "model/Decimal.h"

#include <QString>

#include <optional>

// Derived rules on claims and their statuses. All are pure.

// The claimant may edit and submit: draft, changes requested.
[[nodiscard]] bool isEditable(ClaimStatus status);
// The claimant may withdraw: submitted, changes requested.
[[nodiscard]] bool canWithdraw(ClaimStatus status);
// The allowed amount stands in for the HKD value: submitted, changes
// requested, approved. The same statuses may be modified by administrators.
[[nodiscard]] bool countsAllowedAmount(ClaimStatus status);

// The category used when a claim has none (or a blank one).
[[nodiscard]] QString defaultClaimCategory();

// `allowedAmount` for a submitted, changes-requested or approved claim that
// has one; otherwise the HKD value.
[[nodiscard]] Decimal effectiveHKDAmount(const Claim &claim);
// The effective amount is below the HKD value, or a total was exceeded.
[[nodiscard]] bool isCapped(const Claim &claim);

// Why an administrator may not change the claim now, or nothing. `budget` is
// the claim's budget, null when it is missing.
[[nodiscard]] std::optional<QString> modificationBlocker(const Claim &claim, const Budget *budget);
// Why an approved claim may not be sent back now, or nothing.
[[nodiscard]] std::optional<QString> returnBlocker(const Claim &claim, const Budget *budget);

// The trimmed category, or the default category when missing or blank.
[[nodiscard]] QString resolvedCategory(const Claim &claim);
// Whether the claim is paid to this username (trimmed, any case); every claim
// is when there is none.
[[nodiscard]] bool passesUsername(const Claim &claim, const std::optional<QString> &username);
// The date of the newest submission event in the history, else `submittedAt`.
[[nodiscard]] std::optional<Date> lastSubmittedAt(const Claim &claim);
// "提交 <HKD value> → 核定 <effective amount>".
[[nodiscard]] QString amountSummaryText(const Claim &claim);

// The Chinese title of a stored attachment category; unknown texts unchanged.
[[nodiscard]] QString categoryTitle(const ClaimAttachment &attachment);
