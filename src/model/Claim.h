#pragma once

#include "model/ClaimAttachment.h"
#include "model/ClaimEvent.h"
#include "model/ClaimStatus.h"
#include "model/Date.h"
#include "model/Decimal.h"
#include "model/Formatters.h"
#include "model/Json.h"
#include "model/PayeeProfile.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One expense claim against one budget (batch). Reading fills nothing in:
// absent optionals stay absent and the rules that use a claim supply the
// fallbacks (an absent history counts as empty, an absent category as the
// default category).
struct Claim {
    QUuid id = QUuid::createUuid();
    QUuid budgetID;
    QString title;
    std::optional<QString> refNo;
    // A full copy of the claimant's profile.
    PayeeProfile payee;
    Date documentDate;
    QString currency = QStringLiteral("HKD");
    Decimal amount;
    Decimal rate = Decimal(1);
    QString remarks;
    QList<ClaimAttachment> attachments;
    ClaimStatus status = ClaimStatus::draft;
    bool overAllowance = false;
    std::optional<bool> overGroupAllowance;
    std::optional<bool> overBudgetTotal;
    std::optional<bool> overGroupTotal;
    std::optional<QString> groupNameAtSubmission;
    // Empty when there is no review yet.
    QString reviewNote;
    // Oldest first.
    std::optional<QList<ClaimEvent>> history;
    bool paidWithAppleGiftCard = false;
    std::optional<Date> submittedAt;
    std::optional<Decimal> allowedAmount;
    // Set true or left absent by the allowance engine, never false.
    std::optional<bool> allowanceFrozen;
    std::optional<QString> category;

    // amount × rate in HKD, rounded to 2 places, halves away from zero.
    [[nodiscard]] Decimal hkdAmount() const { return ::hkdAmount(amount, rate); }

    [[nodiscard]] static Claim fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const Claim &, const Claim &) = default;
};
