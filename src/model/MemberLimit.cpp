#include "model/MemberLimit.h"

using namespace Qt::StringLiterals;

MemberLimit MemberLimit::fromJson(const JsonReader &reader) {
    return MemberLimit{
        .id = reader.uuid("id"_L1),
        .username = reader.string("username"_L1),
        .amount = reader.decimal("amount"_L1),
        .isAssigned = reader.optBoolean("isAssigned"_L1),
        .isUnlimited = reader.optBoolean("isUnlimited"_L1),
    };
}

QJsonObject MemberLimit::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "username"_L1, username);
    Json::put(object, "amount"_L1, amount);
    Json::put(object, "isAssigned"_L1, isAssigned);
    Json::put(object, "isUnlimited"_L1, isUnlimited);
    return object;
}
