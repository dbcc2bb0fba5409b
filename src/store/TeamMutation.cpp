/*
 * Reads and writes the request body of a team action under the same key names in both directions.
 * Every field is optional, so one type serves every action and each action fills only the fields
 * it needs. For example, the team sheet sets only name for create and only code for apply.
 */
#include "store/TeamMutation.h"

using namespace Qt::StringLiterals;

TeamMutation TeamMutation::fromJson(const JsonReader &reader) {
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

QJsonObject TeamMutation::toJson() const {
    QJsonObject object;
    // Each optional is passed to Json::put as it is, in the same key order that fromJson reads.
    Json::put(object, "name"_L1, name);
    Json::put(object, "administratorIDs"_L1, administratorIDs);
    Json::put(object, "revision"_L1, revision);
    Json::put(object, "userIDs"_L1, userIDs);
    Json::put(object, "userID"_L1, userID);
    Json::put(object, "teamID"_L1, teamID);
    Json::put(object, "confirmation"_L1, confirmation);
    Json::put(object, "code"_L1, code);
    Json::put(object, "approve"_L1, approve);
    return object;
}
