/*
 * Converts the user's e-mail notification settings between the backend's JSON and the struct. Both
 * directions use the same five key names, so a decoded value encodes back under the keys it was
 * read from.
 */
#include "cloud/EmailSettings.h"

using namespace Qt::StringLiterals;

EmailSettings EmailSettings::fromJson(const JsonReader &reader)
{
    EmailSettings settings;
    settings.available = reader.boolean("available"_L1);
    // The address is read with the optional accessor, unlike the four flags.
    settings.email = reader.optString("email"_L1);
    settings.enabled = reader.boolean("enabled"_L1);
    settings.verified = reader.boolean("verified"_L1);
    settings.verificationPending = reader.boolean("verificationPending"_L1);
    return settings;
}

QJsonObject EmailSettings::toJson() const
{
    QJsonObject object;
    Json::put(object, "available"_L1, available);
    Json::put(object, "email"_L1, email);
    Json::put(object, "enabled"_L1, enabled);
    Json::put(object, "verified"_L1, verified);
    Json::put(object, "verificationPending"_L1, verificationPending);
    return object;
}
