/*
 * Reads a member group field by field from a JSON reader and writes it back through either sink.
 * The writer puts keys in alphabetical order rather than declaration order.
 */
#include "model/MemberGroup.h"

using namespace Qt::StringLiterals;

MemberGroup MemberGroup::fromJson(const JsonReader &reader)
{
    return MemberGroup{
        .id = reader.uuid("id"_L1),
        .name = reader.string("name"_L1),
        .ownerID = reader.uuid("ownerID"_L1),
        .memberIDs = reader.uuidList("memberIDs"_L1),
        .administratorIDs = reader.optUuidList("administratorIDs"_L1),
    };
}

template <typename Sink> void MemberGroup::writeFields(Sink &sink) const
{
    sink.put("administratorIDs"_L1, administratorIDs);
    sink.put("id"_L1, id);
    sink.put("memberIDs"_L1, memberIDs);
    sink.put("name"_L1, name);
    sink.put("ownerID"_L1, ownerID);
}
// writeFields is defined only in this file, so these two explicit instantiations are the only sink
// types other files can link against.
template void MemberGroup::writeFields(Json::ObjectSink &) const;
template void MemberGroup::writeFields(Json::TextSink &) const;

QJsonObject MemberGroup::toJson() const
{
    return Json::toObject(*this);
}
