/*
 * JSON conversion for the whole workspace snapshot. Profile, budgets and claims are required. The
 * four optional collections use optional reads, so a file without them still decodes, with those
 * fields left absent.
 */
#include "model/WorkspaceSnapshot.h"

using namespace Qt::StringLiterals;

WorkspaceSnapshot WorkspaceSnapshot::fromJson(const JsonReader &reader)
{
    // Each list decodes element by element through its element type's fromJson.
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

// Keys go out in alphabetical order. The TextSink instantiation below is the one the workspace
// file is written with.
template <typename Sink> void WorkspaceSnapshot::writeFields(Sink &sink) const
{
    sink.put("budgets"_L1, budgets);
    sink.put("claims"_L1, claims);
    sink.put("deletedBudgets"_L1, deletedBudgets);
    sink.put("groups"_L1, groups);
    sink.put("memberGroups"_L1, memberGroups);
    sink.put("profile"_L1, profile);
    sink.put("usernameOwners"_L1, usernameOwners);
}
// Explicit instantiations, needed because the template body lives only in this file.
template void WorkspaceSnapshot::writeFields(Json::ObjectSink &) const;
template void WorkspaceSnapshot::writeFields(Json::TextSink &) const;

QJsonObject WorkspaceSnapshot::toJson() const
{
    return Json::toObject(*this);
}
