/*
 * Decodes the developer status reply. It holds usage counters with their limits for storage, daily
 * requests, the monthly r2 writes and reads and the database, plus cleanup state, the billing
 * check, the candidate list, and optional compression and email sections. DeveloperStatus reads
 * its own fields and hands nested objects and lists to the candidate and email readers.
 */
#include "cloud/DeveloperStatus.h"

#include "model/ServerTime.h"

using namespace Qt::StringLiterals;

DeveloperCandidate DeveloperCandidate::fromJson(const JsonReader &reader)
{
    DeveloperCandidate candidate;
    candidate.id = reader.string("id"_L1);
    candidate.username = reader.string("username"_L1);
    candidate.name = reader.string("name"_L1);
    return candidate;
}

// Each count here is read as a required integer inside the "email" object.
DeveloperStatus::EmailStatus DeveloperStatus::EmailStatus::fromJson(const JsonReader &reader)
{
    EmailStatus status;
    status.configured = reader.boolean("configured"_L1);
    status.dailyLimit = reader.integer("dailyLimit"_L1);
    status.sentToday = reader.integer("sentToday"_L1);
    status.maximum = reader.integer("maximum"_L1);
    return status;
}

DeveloperStatus DeveloperStatus::fromJson(const JsonReader &reader)
{
    DeveloperStatus status;
    status.storageBytes = reader.integer("storageBytes"_L1);
    status.storageLimit = reader.integer("storageLimit"_L1);
    status.uploadsPaused = reader.boolean("uploadsPaused"_L1);
    status.attachmentsEnabled = reader.boolean("attachmentsEnabled"_L1);
    status.requestsToday = reader.integer("requestsToday"_L1);
    status.requestLimit = reader.integer("requestLimit"_L1);
    status.r2WritesMonth = reader.integer("r2WritesMonth"_L1);
    status.r2WriteLimit = reader.integer("r2WriteLimit"_L1);
    status.r2ReadsMonth = reader.integer("r2ReadsMonth"_L1);
    status.r2ReadLimit = reader.integer("r2ReadLimit"_L1);
    status.databaseBytes = reader.integer("databaseBytes"_L1);
    status.databaseSafetyLimit = reader.integer("databaseSafetyLimit"_L1);
    status.pendingDeletions = reader.integer("pendingDeletions"_L1);
    status.cleanupBacklog = reader.integer("cleanupBacklog"_L1);
    // These two are read with the optional readers, while the counters around them are required,
    // so a reply lacking them still decodes.
    status.lastCleanup = readOptServerTime(reader, "lastCleanup"_L1);
    status.cleanupError = reader.optString("cleanupError"_L1);
    status.teamCount = reader.integer("teamCount"_L1);
    status.userCount = reader.integer("userCount"_L1);
    status.billingVerified = reader.boolean("billingVerified"_L1);
    status.billingMessage = reader.string("billingMessage"_L1);
    status.candidates =
        reader.list<DeveloperCandidate>("candidates"_L1, DeveloperCandidate::fromJson);
    // Unlike CloudEnvelope::fromJson, this keeps a non-positive imageTargetBytes as it is, so the
    // caller sees the raw target.
    status.compression =
        reader.optRecord<CompressionPolicy>("compression"_L1, CompressionPolicy::fromJson);
    status.email = reader.optRecord<EmailStatus>("email"_L1, EmailStatus::fromJson);
    return status;
}
