/*
 * Reads and writes the JSON of the cloud team records: a join application, a full team with its
 * applications nested inside it, and a short team summary. Each fromJson reads exactly the keys
 * its toJson writes, with the same names. Members that may be absent are read with the opt readers
 * and are written from their optionals. A team's applications are read through a list reader that
 * applies JoinApplication::fromJson to each entry.
 */
#include "store/CloudTeam.h"

using namespace Qt::StringLiterals;

JoinApplication JoinApplication::fromJson(const JsonReader &reader) {
    // groupID and profile are read with optional readers; userID, status and createdAt are read
    // with required ones.
    return JoinApplication{
        .userID = reader.uuid("userID"_L1),
        .groupID = reader.optUuid("groupID"_L1),
        .status = reader.string("status"_L1),
        .createdAt = reader.number("createdAt"_L1),
        .profile = reader.optRecord<PayeeProfile>("profile"_L1, PayeeProfile::fromJson),
    };
}

QJsonObject JoinApplication::toJson() const {
    QJsonObject object;
    Json::put(object, "userID"_L1, userID);
    Json::put(object, "groupID"_L1, groupID);
    Json::put(object, "status"_L1, status);
    Json::put(object, "createdAt"_L1, createdAt);
    Json::put(object, "profile"_L1, profile);
    return object;
}

CloudTeam CloudTeam::fromJson(const JsonReader &reader) {
    // applications is handed to the list reader together with JoinApplication::fromJson;
    // isPersonalSpace is the one optional member of a team.
    return CloudTeam{
        .id = reader.string("id"_L1),
        .name = reader.string("name"_L1),
        .administratorIDs = reader.uuidList("administratorIDs"_L1),
        .canManage = reader.boolean("canManage"_L1),
        .membershipStatus = reader.string("membershipStatus"_L1),
        .applications = reader.list<JoinApplication>("applications"_L1, JoinApplication::fromJson),
        .isPersonalSpace = reader.optBoolean("isPersonalSpace"_L1),
    };
}

QJsonObject CloudTeam::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "name"_L1, name);
    Json::put(object, "administratorIDs"_L1, administratorIDs);
    Json::put(object, "canManage"_L1, canManage);
    Json::put(object, "membershipStatus"_L1, membershipStatus);
    Json::put(object, "applications"_L1, applications);
    Json::put(object, "isPersonalSpace"_L1, isPersonalSpace);
    return object;
}

// All four summary fields are read with required readers.
CloudTeamSummary CloudTeamSummary::fromJson(const JsonReader &reader) {
    return CloudTeamSummary{
        .id = reader.string("id"_L1),
        .name = reader.string("name"_L1),
        .status = reader.string("status"_L1),
        .isAdministrator = reader.boolean("isAdministrator"_L1),
    };
}

QJsonObject CloudTeamSummary::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "name"_L1, name);
    Json::put(object, "status"_L1, status);
    Json::put(object, "isAdministrator"_L1, isAdministrator);
    return object;
}
