#pragma once

#include "model/BatchReport.h"
#include "model/Date.h"
#include "model/Decimal.h"
#include "model/Formatters.h"
#include "model/Json.h"
#include "model/MemberLimit.h"
#include "model/Payout.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A budget, which is also one batch: a batched budget is several budgets
// joined by a BudgetGroup.
struct Budget {
    QUuid id = QUuid::createUuid();
    QString name;
    // Absent: the budget has no total.
    std::optional<Decimal> total;
    Date earliestDocumentDate = startOfDay(0);
    Date deadline;
    // The effective end is the earlier of this and the deadline.
    std::optional<Date> endedEarlyAt;
    QList<MemberLimit> memberLimits;
    // Restoring leaves it absent rather than false.
    std::optional<bool> archived;
    QList<Payout> payouts;
    std::optional<Decimal> fundingReceivedAmount;
    std::optional<Date> fundingReceivedAt;
    // Absent: not transferred to payout.
    std::optional<Date> transferredToPayoutAt;
    std::optional<Decimal> reportedAmount;
    // Absent until the batch is first marked reported.
    std::optional<BatchReport> report;
    std::optional<ReportExport> lastExport;
    std::optional<QUuid> creatorID;
    QList<QUuid> administratorIDs;
    QList<QUuid> memberIDs;

    [[nodiscard]] static Budget fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const Budget &, const Budget &) = default;
};
