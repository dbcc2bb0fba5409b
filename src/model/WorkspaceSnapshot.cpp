#include "model/WorkspaceSnapshot.h"

using namespace Qt::StringLiterals;

WorkspaceSnapshot WorkspaceSnapshot::fromJson(const JsonReader &reader) {
    return WorkspaceSnapshot{
        .profile = reader.record<PayeeProfile>("profile"_L1, PayeeProfile::fromJson),
        .budgets = reader.list<Budget>("budgets"_L1, Budget::fromJson),
        .claims = reader.list<Claim>("claims"_L1, Claim::fromJson),
        .groups = reader.optList<BudgetGroup>("groups"_L1, BudgetGroup::fromJson),
        .memberGroups = reader.optList<MemberGroup>("memberGroups"_L1, MemberGroup::fromJson),
        .usernameOwners = reader.optUuidMap("usernameOwners"_L1),
        .deletedBudgets = reader.optList<Budget>("deletedBudgets"_L1, Budget::fromJson),
    };
}

QJsonObject WorkspaceSnapshot::toJson() const {
    QJsonObject object;
    Json::put(object, "profile"_L1, profile);
    Json::put(object, "budgets"_L1, budgets);
    Json::put(object, "claims"_L1, claims);
    Json::put(object, "groups"_L1, groups);
    Json::put(object, "memberGroups"_L1, memberGroups);
    Json::put(object, "usernameOwners"_L1, usernameOwners);
    Json::put(object, "deletedBudgets"_L1, deletedBudgets);
    return object;
}
