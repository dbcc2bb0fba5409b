/*
 * Declares one payout record, compared field by field.
 */
#pragma once

#include "model/Date.h"
#include "model/Decimal.h"
#include "model/Json.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

// One payment made to a payee of a batch.
struct Payout {
    // A default-constructed payout gets a new random id. fromJson always replaces it with the
    // stored one.
    QUuid id = QUuid::createUuid();
    QUuid payeeID;
    Decimal amount;
    Date date;
    QString reference;

    [[nodiscard]] static Payout fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const Payout &, const Payout &) = default;
};
