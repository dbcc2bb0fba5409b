#include "model/MemberGroup.h"

using namespace Qt::StringLiterals;

MemberGroup MemberGroup::fromJson(const JsonReader &reader) {
    return MemberGroup{
        .id = reader.uuid("id"_L1),
        .name = reader.string("name"_L1),
        .ownerID = reader.uuid("ownerID"_L1),
        .memberIDs = reader.uuidList("memberIDs"_L1),
        .administratorIDs = reader.optUuidList("administratorIDs"_L1),
    };
}

QJsonObject MemberGroup::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "name"_L1, name);
    Json::put(object, "ownerID"_L1, ownerID);
    Json::put(object, "memberIDs"_L1, memberIDs);
    Json::put(object, "administratorIDs"_L1, administratorIDs);
    return object;
}
