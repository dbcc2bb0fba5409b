#pragma once

#include "model/Decimal.h"
#include "model/Json.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One member's cap (allowance) in a budget or a budget group, keyed by
// username as stored.
struct MemberLimit {
    QUuid id = QUuid::createUuid();
    QString username;
    Decimal amount;
    // false: still to be assigned by an administrator; absent or true: assigned.
    std::optional<bool> isAssigned;
    // true: no cap; absent or false: capped.
    std::optional<bool> isUnlimited;

    [[nodiscard]] static MemberLimit fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const MemberLimit &, const MemberLimit &) = default;
};
