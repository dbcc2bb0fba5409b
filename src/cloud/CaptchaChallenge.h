#pragma once

#include "model/Json.h"

#include <QString>

// The image captcha of sign-in and registration. `expiresAt` is seconds since 1970.
struct CaptchaChallenge {
    QString id;
    QString imageBase64;
    double expiresAt = 0;

    [[nodiscard]] static CaptchaChallenge fromJson(const JsonReader &reader);
    [[nodiscard]] QJsonObject toJson() const;
};
