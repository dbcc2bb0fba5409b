#pragma once

#include "model/Claim.h"
#include "model/ClaimStatus.h"
#include "model/Date.h"
#include "model/Decimal.h"
#include "model/Json.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One review decision with the figures it was taken on, frozen at the time
// of the review; never changed once made.
struct ReviewRecord {
    QUuid id = QUuid::createUuid();
    QUuid claimID;
    QUuid claimantID;
    QUuid reviewerID;
    Date reviewedAt;
    // approved, changesRequested or rejected.
    ClaimStatus decision = ClaimStatus::approved;
    QString note;
    // The claim as it stood before the decision, attachments included.
    Claim claim;
    QString budgetName;
    // Absent when the budget is in no group.
    std::optional<QString> groupName;
    Decimal ownApproved;
    // Absent when unlimited or when there is no limited cap.
    std::optional<Decimal> ownLimit;
    bool ownUnlimited = false;
    std::optional<Decimal> groupApproved;
    std::optional<Decimal> groupLimit;

    [[nodiscard]] static ReviewRecord fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const ReviewRecord &, const ReviewRecord &) = default;
};
