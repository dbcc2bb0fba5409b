/*
 * Reads and writes one claim history event. All five keys are required on reading, and writing
 * uses alphabetical key order.
 */
#include "model/ClaimEvent.h"

using namespace Qt::StringLiterals;

ClaimEvent ClaimEvent::fromJson(const JsonReader &reader)
{
    return ClaimEvent{
        .id = reader.uuid("id"_L1),
        .date = reader.date("date"_L1),
        .action = reader.string("action"_L1),
        .actorName = reader.string("actorName"_L1),
        .note = reader.string("note"_L1),
    };
}

// The key order matches the other model records.
template <typename Sink> void ClaimEvent::writeFields(Sink &sink) const
{
    sink.put("action"_L1, action);
    sink.put("actorName"_L1, actorName);
    sink.put("date"_L1, date);
    sink.put("id"_L1, id);
    sink.put("note"_L1, note);
}
template void ClaimEvent::writeFields(Json::ObjectSink &) const;
template void ClaimEvent::writeFields(Json::TextSink &) const;

QJsonObject ClaimEvent::toJson() const
{
    return Json::toObject(*this);
}
