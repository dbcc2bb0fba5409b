#include "model/ClaimEvent.h"

using namespace Qt::StringLiterals;

ClaimEvent ClaimEvent::fromJson(const JsonReader &reader) {
    return ClaimEvent{
        .id = reader.uuid("id"_L1),
        .date = reader.date("date"_L1),
        .action = reader.string("action"_L1),
        .actorName = reader.string("actorName"_L1),
        .note = reader.string("note"_L1),
    };
}

QJsonObject ClaimEvent::toJson() const {
    QJsonObject object;
    Json::put(object, "id"_L1, id);
    Json::put(object, "date"_L1, date);
    Json::put(object, "action"_L1, action);
    Json::put(object, "actorName"_L1, actorName);
    Json::put(object, "note"_L1, note);
    return object;
}
