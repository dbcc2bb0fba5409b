#pragma once

#include "model/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The body of every team action ("create", "apply", "switch", "review",
// "settings", "leave", "remove", "dissolve"). Every field starts absent and
// only present fields are written, so an untouched mutation is "{}".
struct TeamMutation {
    // "create": the new team's name; "settings": the team's new name.
    std::optional<QString> name;
    // "settings": the administrators after the change.
    std::optional<QList<QUuid>> administratorIDs;
    // The workspace revision the sender holds; the store sets it on every send.
    std::optional<qint64> revision;
    // "remove": the members to remove.
    std::optional<QList<QUuid>> userIDs;
    // "review": the applicant decided on.
    std::optional<QUuid> userID;
    // "switch": the id of one of the user's team summaries.
    std::optional<QString> teamID;
    // "dissolve": the text the user typed to confirm.
    std::optional<QString> confirmation;
    // "apply": the invitation code.
    std::optional<QString> code;
    // "review": true admits, false rejects.
    std::optional<bool> approve;

    [[nodiscard]] static TeamMutation fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const TeamMutation &, const TeamMutation &) = default;
};
