#pragma once

#include "model/Json.h"

#include <QString>

#include <optional>

// The user's e-mail notification settings as the backend reports them.
struct EmailSettings {
    bool available = false;
    std::optional<QString> email;
    bool enabled = false;
    bool verified = false;
    bool verificationPending = false;

    [[nodiscard]] static EmailSettings fromJson(const JsonReader &reader);
    // "email" is left out when absent.
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const EmailSettings &, const EmailSettings &) = default;
};
