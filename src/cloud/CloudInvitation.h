#pragma once

#include "model/Json.h"

#include <QString>

#include <optional>

// A team invitation code as the backend issues it. `expiresAt` is seconds since 1970.
struct CloudInvitation {
    QString code;
    double expiresAt = 0;
    qint64 maxUses = 0;
    std::optional<qint64> days;

    [[nodiscard]] static CloudInvitation fromJson(const JsonReader &reader);
    [[nodiscard]] QJsonObject toJson() const;
};
