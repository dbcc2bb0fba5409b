#pragma once

#include "model/Date.h"
#include "model/Json.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

// One entry of a claim's history.
struct ClaimEvent {
    QUuid id = QUuid::createUuid();
    Date date = Clock::now();
    // The Chinese display text of what happened, e.g. "提交报销单".
    QString action;
    QString actorName;
    // May be empty.
    QString note;

    [[nodiscard]] static ClaimEvent fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const ClaimEvent &, const ClaimEvent &) = default;
};
