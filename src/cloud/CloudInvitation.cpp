/*
 * Reads a team invitation from a backend reply and writes it back as JSON under the same four
 * keys. code, expiresAt and maxUses are read as required fields, and days may be absent.
 */
#include "cloud/CloudInvitation.h"

#include "model/ServerTime.h"

using namespace Qt::StringLiterals;

CloudInvitation CloudInvitation::fromJson(const JsonReader &reader)
{
    CloudInvitation invitation;
    invitation.code = reader.string("code"_L1);
    invitation.expiresAt = readServerTime(reader, "expiresAt"_L1);
    invitation.maxUses = reader.integer("maxUses"_L1);
    invitation.days = reader.optInteger("days"_L1);
    return invitation;
}

QJsonObject CloudInvitation::toJson() const
{
    QJsonObject object;
    Json::put(object, "code"_L1, code);
    Json::put(object, "expiresAt"_L1, expiresAt);
    Json::put(object, "maxUses"_L1, maxUses);
    Json::put(object, "days"_L1, days);
    return object;
}
