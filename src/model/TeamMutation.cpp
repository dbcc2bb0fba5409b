/*
 * JSON conversion for TeamMutation. Every field is read with an optional read and written under
 * the same key, in alphabetical order, for both sink types.
 */
#include "model/TeamMutation.h"

using namespace Qt::StringLiterals;

TeamMutation TeamMutation::fromJson(const JsonReader &reader)
{
    // A missing key leaves its field absent. A body with no keys therefore decodes to a default
    // TeamMutation and compares equal to it.
    return TeamMutation{
        .name = reader.optString("name"_L1),
        .administratorIDs = reader.optUuidList("administratorIDs"_L1),
        .revision = reader.optInteger("revision"_L1),
        .userIDs = reader.optUuidList("userIDs"_L1),
        .userID = reader.optUuid("userID"_L1),
        .teamID = reader.optString("teamID"_L1),
        .confirmation = reader.optString("confirmation"_L1),
        .code = reader.optString("code"_L1),
        .approve = reader.optBoolean("approve"_L1),
    };
}

// All nine fields are passed whatever the action; which of them are set depends on the action.
template <typename Sink> void TeamMutation::writeFields(Sink &sink) const
{
    sink.put("administratorIDs"_L1, administratorIDs);
    sink.put("approve"_L1, approve);
    sink.put("code"_L1, code);
    sink.put("confirmation"_L1, confirmation);
    sink.put("name"_L1, name);
    sink.put("revision"_L1, revision);
    sink.put("teamID"_L1, teamID);
    sink.put("userID"_L1, userID);
    sink.put("userIDs"_L1, userIDs);
}
template void TeamMutation::writeFields(Json::ObjectSink &) const;
template void TeamMutation::writeFields(Json::TextSink &) const;

QJsonObject TeamMutation::toJson() const
{
    return Json::toObject(*this);
}
