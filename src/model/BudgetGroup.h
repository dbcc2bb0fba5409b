#pragma once

#include "model/Decimal.h"
#include "model/Json.h"
#include "model/MemberLimit.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

// Two or more budgets (the batches of a batched budget) under one name, with
// caps and a total that hold across all of them.
struct BudgetGroup {
    QUuid id = QUuid::createUuid();
    QString name;
    // In order.
    QList<QUuid> budgetIDs;
    QList<MemberLimit> memberLimits;
    Decimal total;

    [[nodiscard]] static BudgetGroup fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const BudgetGroup &, const BudgetGroup &) = default;
};
