#pragma once

#include "model/Date.h"
#include "model/Decimal.h"
#include "model/Json.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// A cap as an activity reports it.
struct ActivityLimit {
    // Absent when there is none.
    std::optional<Decimal> amount;
    bool unlimited = false;

    [[nodiscard]] static ActivityLimit fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const ActivityLimit &, const ActivityLimit &) = default;
};

// One item of the backend's activity feed. Read leniently: only a bad "id",
// "kind" or "createdAt", or a wrongly typed "teamID", "teamName",
// "budgetName", "groupName", "memberGroupName" or "admin" fails it; anything
// else that does not read as its field's type is dropped.
//
// "from" and "to" hold a cap (an object), a date (a number, for every kind
// but "claim.allowance") or an allowed amount (a number, "claim.allowance"
// only); each fills at most one of its three fields.
struct Activity {
    QUuid id = QUuid::createUuid();
    // The backend's team id text.
    std::optional<QString> teamID;
    std::optional<QUuid> actorID;
    // A dotted name such as "claim.allowance".
    QString kind;
    // Seconds since 1970-01-01 00:00 UTC, kept as read (not a Date).
    double createdAt = 0;
    std::optional<QString> teamName;
    std::optional<QUuid> budgetID;
    std::optional<QString> budgetName;
    std::optional<QUuid> groupID;
    std::optional<QString> groupName;
    std::optional<QString> memberGroupName;
    std::optional<Decimal> amount;
    std::optional<bool> admin;
    std::optional<ActivityLimit> limit;
    std::optional<ActivityLimit> fromLimit;
    std::optional<ActivityLimit> toLimit;
    std::optional<Date> fromDate;
    std::optional<Date> toDate;
    std::optional<Date> deadline;
    std::optional<QUuid> claimID;
    std::optional<QString> claimTitle;
    std::optional<Decimal> fromAmount;
    std::optional<Decimal> toAmount;
    std::optional<QString> category;
    std::optional<QString> changes;

    [[nodiscard]] static Activity fromJson(const JsonReader &reader);
    // "from" and "to" carry whichever of their fields is set: the cap, else
    // the amount, else the date.
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const Activity &, const Activity &) = default;
};
