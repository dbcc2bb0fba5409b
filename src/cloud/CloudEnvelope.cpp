#include "cloud/CloudEnvelope.h"

#include "model/AttachmentLoader.h"
#include "model/ServerTime.h"

using namespace Qt::StringLiterals;

CloudEnvelope CloudEnvelope::fromJson(const JsonReader &reader)
{
    CloudEnvelope envelope;
    envelope.revision = reader.integer("revision"_L1);
    envelope.teamID = reader.string("teamID"_L1);
    envelope.attachmentsEnabled = reader.boolean("attachmentsEnabled"_L1);
    envelope.snapshot =
        reader.record<WorkspaceSnapshot>("snapshot"_L1, WorkspaceSnapshot::fromJson);
    envelope.members = reader.list<PayeeProfile>("members"_L1, PayeeProfile::fromJson);
    envelope.committedTotals = reader.decimalMap("committedTotals"_L1);
    envelope.notice = reader.optString("notice"_L1);
    envelope.isDeveloper = reader.optBoolean("isDeveloper"_L1);
    envelope.canInviteMembers = reader.optBoolean("canInviteMembers"_L1);
    envelope.team = reader.optRecord<CloudTeam>("team"_L1, CloudTeam::fromJson);
    envelope.teams = reader.optList<CloudTeamSummary>("teams"_L1, CloudTeamSummary::fromJson);
    envelope.compression =
        reader.optRecord<CompressionPolicy>("compression"_L1, CompressionPolicy::fromJson);
    // A target of zero or less would refuse every image; the attachment
    // loader reads "no target" as the attachment limit, so this does too.
    if (envelope.compression && envelope.compression->imageTargetBytes <= 0)
        envelope.compression->imageTargetBytes = AttachmentLoader::maxAttachmentBytes;
    envelope.reviews = reader.optList<ReviewRecord>("reviews"_L1, ReviewRecord::fromJson);
    envelope.activities = reader.optList<Activity>("activities"_L1, Activity::fromJson);
    envelope.activitySeenAt = readOptServerTime(reader, "activitySeenAt"_L1);
    envelope.dismissedNotifications = reader.optStringList("dismissedNotifications"_L1);
    envelope.readNotifications = reader.optStringList("readNotifications"_L1);
    return envelope;
}

Expected<CloudEnvelope, JsonError> CloudEnvelope::decode(const QByteArray &body)
{
    // A large reply's long lists (the claims, the review records) are read
    // side by side.
    const Json::ParallelLists parallel;
    return decodeJson<CloudEnvelope>(body, CloudEnvelope::fromJson);
}
