#pragma once

#include "model/Json.h"
#include "model/PayeeProfile.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One person's request to join the team (or one of its member groups).
// Rows are keyed on `userID`.
struct JoinApplication {
    QUuid userID;
    // The member group joined on approval; absent for the team alone.
    std::optional<QUuid> groupID;
    // "pending" while nobody has decided.
    QString status;
    // Seconds since 1970-01-01 00:00 UTC.
    double createdAt = 0;
    std::optional<PayeeProfile> profile;

    [[nodiscard]] static JoinApplication fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const JoinApplication &, const JoinApplication &) = default;
};

// The team the open workspace belongs to, as the backend reports it. The
// store replaces it whole, never field by field.
struct CloudTeam {
    QString id;
    QString name;
    // In the order sent.
    QList<QUuid> administratorIDs;
    bool canManage = false;
    // "active", "pending" or "rejected"; anything else counts as not active.
    QString membershipStatus;
    QList<JoinApplication> applications;
    // Absent counts as false.
    std::optional<bool> isPersonalSpace;

    [[nodiscard]] static CloudTeam fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const CloudTeam &, const CloudTeam &) = default;
};

// One line of the team switcher: a team the user belongs to or applied to.
// Rows are keyed on `id`.
struct CloudTeamSummary {
    QString id;
    QString name;
    // Same vocabulary as CloudTeam::membershipStatus.
    QString status;
    bool isAdministrator = false;

    [[nodiscard]] static CloudTeamSummary fromJson(const JsonReader &reader);
    template <typename Sink> void writeFields(Sink &sink) const;
    [[nodiscard]] QJsonObject toJson() const;

    friend bool operator==(const CloudTeamSummary &, const CloudTeamSummary &) = default;
};
