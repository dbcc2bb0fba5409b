/*
 * Reads a budget group from JSON and writes it back with keys in alphabetical order, for the two
 * sink types instantiated below. Unlike Budget, its "total" is read as a required decimal.
 */
#include "model/BudgetGroup.h"

using namespace Qt::StringLiterals;

BudgetGroup BudgetGroup::fromJson(const JsonReader &reader)
{
    return BudgetGroup{
        .id = reader.uuid("id"_L1),
        .name = reader.string("name"_L1),
        .budgetIDs = reader.uuidList("budgetIDs"_L1),
        .memberLimits = reader.list<MemberLimit>("memberLimits"_L1, MemberLimit::fromJson),
        .total = reader.decimal("total"_L1),
    };
}

template <typename Sink> void BudgetGroup::writeFields(Sink &sink) const
{
    sink.put("budgetIDs"_L1, budgetIDs);
    sink.put("id"_L1, id);
    sink.put("memberLimits"_L1, memberLimits);
    sink.put("name"_L1, name);
    sink.put("total"_L1, total);
}
template void BudgetGroup::writeFields(Json::ObjectSink &) const;
template void BudgetGroup::writeFields(Json::TextSink &) const;

QJsonObject BudgetGroup::toJson() const
{
    return Json::toObject(*this);
}
