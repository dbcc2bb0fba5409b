/*
 * Reads and writes a captcha challenge as a JSON object with the keys id, imageBase64 and
 * expiresAt; toJson writes the same keys that fromJson reads.
 */
#include "cloud/CaptchaChallenge.h"

#include "model/ServerTime.h"

using namespace Qt::StringLiterals;

CaptchaChallenge CaptchaChallenge::fromJson(const JsonReader &reader)
{
    CaptchaChallenge challenge;
    challenge.id = reader.string("id"_L1);
    challenge.imageBase64 = reader.string(QLatin1StringView("imageBase64"));
    // The expiry is parsed by the shared server-time reader.
    challenge.expiresAt = readServerTime(reader, "expiresAt"_L1);
    return challenge;
}

QJsonObject CaptchaChallenge::toJson() const
{
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, QLatin1StringView("imageBase64"), imageBase64);
    Json::put(object, "expiresAt"_L1, expiresAt);
    return object;
}
