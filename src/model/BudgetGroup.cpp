#include "model/BudgetGroup.h"

using namespace Qt::StringLiterals;

BudgetGroup BudgetGroup::fromJson(const JsonReader &reader) {
    return BudgetGroup{
        .id = reader.uuid("id"_L1),
        .name = reader.string("name"_L1),
        .budgetIDs = reader.uuidList("budgetIDs"_L1),
        .memberLimits = reader.list<MemberLimit>("memberLimits"_L1, MemberLimit::fromJson),
        .total = reader.decimal("total"_L1),
    };
}

QJsonObject BudgetGroup::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "name"_L1, name);
    Json::put(object, "budgetIDs"_L1, budgetIDs);
    Json::put(object, "memberLimits"_L1, memberLimits);
    Json::put(object, "total"_L1, total);
    return object;
}
