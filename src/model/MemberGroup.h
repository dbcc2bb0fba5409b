#pragma once

#include "model/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A named set of people, used to pick members and to share administration.
struct MemberGroup {
    QUuid id = QUuid::createUuid();
    QString name;
    QUuid ownerID;
    QList<QUuid> memberIDs;
    // Kept absent when absent: the owner stands in for missing administrators
    // only where administrators are used, never in the stored record.
    std::optional<QList<QUuid>> administratorIDs;

    [[nodiscard]] static MemberGroup fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const MemberGroup &, const MemberGroup &) = default;
};
