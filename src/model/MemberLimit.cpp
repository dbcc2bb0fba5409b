/*
 * Converts a member limit between a JSON reader and the two sinks. The amount goes through the
 * decimal reader, and both flags are read as optional, so an absent flag stays absent.
 */
#include "model/MemberLimit.h"

using namespace Qt::StringLiterals;

MemberLimit MemberLimit::fromJson(const JsonReader &reader)
{
    return MemberLimit{
        .id = reader.uuid("id"_L1),
        .username = reader.string("username"_L1),
        .amount = reader.decimal("amount"_L1),
        .isAssigned = reader.optBoolean("isAssigned"_L1),
        .isUnlimited = reader.optBoolean("isUnlimited"_L1),
    };
}

// Keys are put in alphabetical order, not the order the fields are declared in.
template <typename Sink> void MemberLimit::writeFields(Sink &sink) const
{
    sink.put("amount"_L1, amount);
    sink.put("id"_L1, id);
    sink.put("isAssigned"_L1, isAssigned);
    sink.put("isUnlimited"_L1, isUnlimited);
    sink.put("username"_L1, username);
}
// These are the only sink types callers outside this file can use, because the template body lives
// here.
template void MemberLimit::writeFields(Json::ObjectSink &) const;
template void MemberLimit::writeFields(Json::TextSink &) const;

QJsonObject MemberLimit::toJson() const
{
    return Json::toObject(*this);
}
