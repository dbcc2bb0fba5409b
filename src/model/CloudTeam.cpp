/*
 * Reads and writes the team records that are exchanged with the backend as JSON. Each fromJson
 * pulls every field from a JsonReader by key. Each writeFields emits the same keys in alphabetical
 * order to either of the two sinks, and toJson hands the whole record to Json::toObject.
 * JoinApplication records nest inside CloudTeam and are read through their own fromJson.
 */
#include "model/CloudTeam.h"

#include "model/ServerTime.h"

using namespace Qt::StringLiterals;

JoinApplication JoinApplication::fromJson(const JsonReader &reader)
{
    // groupID and profile are read with the opt readers, so they may be absent. createdAt goes
    // through readServerTime, while writeFields puts it back as the stored double.
    return JoinApplication{
        .userID = reader.uuid("userID"_L1),
        .groupID = reader.optUuid("groupID"_L1),
        .status = reader.string("status"_L1),
        .createdAt = readServerTime(reader, "createdAt"_L1),
        .profile = reader.optRecord<PayeeProfile>("profile"_L1, PayeeProfile::fromJson),
    };
}

template <typename Sink> void JoinApplication::writeFields(Sink &sink) const
{
    // Keys are written alphabetically, not in the order the struct declares its fields.
    sink.put("createdAt"_L1, createdAt);
    sink.put("groupID"_L1, groupID);
    sink.put("profile"_L1, profile);
    sink.put("status"_L1, status);
    sink.put("userID"_L1, userID);
}
// Only these two sinks are instantiated, and the template body lives in this file, so another sink
// type would fail to link.
template void JoinApplication::writeFields(Json::ObjectSink &) const;
template void JoinApplication::writeFields(Json::TextSink &) const;

QJsonObject JoinApplication::toJson() const
{
    return Json::toObject(*this);
}

CloudTeam CloudTeam::fromJson(const JsonReader &reader)
{
    // Only isPersonalSpace uses an opt reader; the other keys use the plain readers, and each
    // application is read through JoinApplication::fromJson.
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

template <typename Sink> void CloudTeam::writeFields(Sink &sink) const
{
    sink.put("administratorIDs"_L1, administratorIDs);
    sink.put("applications"_L1, applications);
    sink.put("canManage"_L1, canManage);
    sink.put("id"_L1, id);
    sink.put("isPersonalSpace"_L1, isPersonalSpace);
    sink.put("membershipStatus"_L1, membershipStatus);
    sink.put("name"_L1, name);
}
template void CloudTeam::writeFields(Json::ObjectSink &) const;
template void CloudTeam::writeFields(Json::TextSink &) const;

QJsonObject CloudTeam::toJson() const
{
    return Json::toObject(*this);
}

CloudTeamSummary CloudTeamSummary::fromJson(const JsonReader &reader)
{
    // All four keys are read with the plain readers, and writeFields puts them back
    // alphabetically.
    return CloudTeamSummary{
        .id = reader.string("id"_L1),
        .name = reader.string("name"_L1),
        .status = reader.string("status"_L1),
        .isAdministrator = reader.boolean("isAdministrator"_L1),
    };
}

template <typename Sink> void CloudTeamSummary::writeFields(Sink &sink) const
{
    sink.put("id"_L1, id);
    sink.put("isAdministrator"_L1, isAdministrator);
    sink.put("name"_L1, name);
    sink.put("status"_L1, status);
}
template void CloudTeamSummary::writeFields(Json::ObjectSink &) const;
template void CloudTeamSummary::writeFields(Json::TextSink &) const;

QJsonObject CloudTeamSummary::toJson() const
{
    return Json::toObject(*this);
}
