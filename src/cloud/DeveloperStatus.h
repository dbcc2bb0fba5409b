#pragma once

#include "model/CompressionPolicy.h"
#include "model/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// An account to which the developer role can be handed.
struct DeveloperCandidate {
    QString id;
    QString username;
    QString name;

    [[nodiscard]] static DeveloperCandidate fromJson(const JsonReader &reader);
};

// The backend's usage, limits and housekeeping state for the developer
// console. Decoding is strict: every required key must be present with its
// type, integers must be whole numbers within 64 bits, and an optional key is
// absent only when missing or null.
struct DeveloperStatus {
    struct EmailStatus {
        bool configured = false;
        qint64 dailyLimit = 0;
        qint64 sentToday = 0;
        qint64 maximum = 0;

        [[nodiscard]] static EmailStatus fromJson(const JsonReader &reader);
    };

    qint64 storageBytes = 0;
    qint64 storageLimit = 0;
    bool uploadsPaused = false;
    bool attachmentsEnabled = false;
    qint64 requestsToday = 0;
    qint64 requestLimit = 0;
    qint64 r2WritesMonth = 0;
    qint64 r2WriteLimit = 0;
    qint64 r2ReadsMonth = 0;
    qint64 r2ReadLimit = 0;
    qint64 databaseBytes = 0;
    qint64 databaseSafetyLimit = 0;
    qint64 pendingDeletions = 0;
    qint64 cleanupBacklog = 0;
    std::optional<double> lastCleanup; // seconds since 1970
    std::optional<QString> cleanupError;
    qint64 teamCount = 0;
    qint64 userCount = 0;
    bool billingVerified = false;
    QString billingMessage;
    QList<DeveloperCandidate> candidates;
    std::optional<CompressionPolicy> compression;
    std::optional<EmailStatus> email;

    [[nodiscard]] static DeveloperStatus fromJson(const JsonReader &reader);
};
