#pragma once

#include "model/Activity.h"
#include "model/CloudTeam.h"
#include "model/CompressionPolicy.h"
#include "model/Decimal.h"
#include "model/Json.h"
#include "model/PayeeProfile.h"
#include "model/ReviewRecord.h"
#include "model/WorkspaceSnapshot.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The backend's reply to every workspace fetch, push and team action: the
// user's workspace snapshot with what only the backend knows. The client
// keeps the last one as its baseline. Only ever read, never written.
struct CloudEnvelope {
    qint64 revision = 0;
    QString teamID;
    // Whether the backend stores uploaded files; when false, files stay on
    // this computer under local keys.
    bool attachmentsEnabled = false;
    WorkspaceSnapshot snapshot;
    QList<PayeeProfile> members;
    // Committed amount per budget, keyed by the budget id text.
    QMap<QString, Decimal> committedTotals;
    std::optional<QString> notice;
    std::optional<bool> isDeveloper;
    std::optional<bool> canInviteMembers;
    std::optional<CloudTeam> team;
    std::optional<QList<CloudTeamSummary>> teams;
    // A target of zero or less reads as "no image target" (the attachment limit).
    std::optional<CompressionPolicy> compression;
    std::optional<QList<ReviewRecord>> reviews;
    std::optional<QList<Activity>> activities;
    // Seconds since 1970.
    std::optional<double> activitySeenAt;
    std::optional<QStringList> dismissedNotifications;
    std::optional<QStringList> readNotifications;

    [[nodiscard]] static CloudEnvelope fromJson(const JsonReader &reader);
    // The whole envelope from a reply body.
    [[nodiscard]] static Expected<CloudEnvelope, JsonError> decode(const QByteArray &body);
};
