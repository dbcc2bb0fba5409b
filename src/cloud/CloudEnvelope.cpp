#include "cloud/CloudEnvelope.h"

#include "model/AttachmentLoader.h"

#include <QJsonParseError>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

QMap<QString, Decimal> readTotals(const JsonReader &reader, QLatin1StringView key)
{
    const QJsonObject object = reader.requiredObject(key);
    QMap<QString, Decimal> totals;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const auto value = JsonReader::toDecimal(it.value());
        if (!value || value->isNaN())
            throw JsonDecodeError(
                {reader.pathOf(key) + u'.' + it.key(), u"expected a decimal number in range"_s});
        totals.insert(it.key(), *value);
    }
    return totals;
}

// A reply with fewer claims is read as one tree.
constexpr qsizetype claimsReadApart = 512;

// The helpers that read the claims of a large reply side by side.
QThreadPool *claimReaders()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
        return p;
    }();
    return pool;
}

// A large reply read without ever holding all of it as one JSON tree: the
// claims are parsed and decoded one by one, in slices on several threads,
// and the rest of the envelope around an empty claim list. Nothing when the
// reply is small, not laid out plainly, or fails anywhere: the caller then
// reads it whole, which also gives the error its exact text.
std::optional<CloudEnvelope> decodeApart(const QByteArray &body)
{
    const auto layout = Json::findObjectList(body, {"snapshot", "claims"});
    if (!layout || layout->elements.size() < claimsReadApart)
        return std::nullopt;

    QByteArray rest;
    rest.reserve(body.size() - (layout->close - layout->open - 1));
    rest.append(body.constData(), layout->open + 1);
    rest.append(body.constData() + layout->close, body.size() - layout->close);
    auto envelope = decodeJson<CloudEnvelope>(rest, CloudEnvelope::fromJson);
    if (!envelope || !envelope->snapshot.claims.isEmpty())
        return std::nullopt;
    rest = QByteArray();

    const qsizetype count = layout->elements.size();
    const int slices = claimReaders()->maxThreadCount();
    QList<QList<Claim>> parts(slices);
    std::atomic<bool> failed = false;
    const auto readSlice = [&](int slice) {
        const Json::SharedStrings sharing;
        QList<Claim> &claims = parts[slice];
        const qsizetype first = count * slice / slices;
        const qsizetype end = count * (slice + 1) / slices;
        claims.reserve(end - first);
        for (qsizetype i = first; i < end && !failed; ++i) {
            const auto [from, to] = layout->elements.at(i);
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(
                QByteArray::fromRawData(body.constData() + from, to - from), &error);
            if (error.error != QJsonParseError::NoError || !document.isObject()) {
                failed = true;
                return;
            }
            auto claim = decodeJsonObject<Claim>(document.object(), Claim::fromJson);
            if (!claim) {
                failed = true;
                return;
            }
            claims.append(std::move(*claim));
        }
    };
    QList<QFuture<void>> helpers;
    for (int slice = 1; slice < slices; ++slice)
        helpers.append(QtConcurrent::run(claimReaders(), readSlice, slice));
    readSlice(0);
    for (QFuture<void> &helper : helpers)
        helper.waitForFinished();
    if (failed)
        return std::nullopt;

    QList<Claim> claims;
    claims.reserve(count);
    for (QList<Claim> &part : parts) {
        for (Claim &claim : part)
            claims.append(std::move(claim));
        part = QList<Claim>();
    }
    envelope->snapshot.claims = std::move(claims);
    return std::move(*envelope);
}

} // namespace

CloudEnvelope CloudEnvelope::fromJson(const JsonReader &reader)
{
    CloudEnvelope envelope;
    envelope.revision = reader.integer("revision"_L1);
    envelope.teamID = reader.string("teamID"_L1);
    envelope.attachmentsEnabled = reader.boolean("attachmentsEnabled"_L1);
    envelope.snapshot =
        reader.record<WorkspaceSnapshot>("snapshot"_L1, WorkspaceSnapshot::fromJson);
    envelope.members = reader.list<PayeeProfile>("members"_L1, PayeeProfile::fromJson);
    envelope.committedTotals = readTotals(reader, "committedTotals"_L1);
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
    envelope.activitySeenAt = reader.optNumber("activitySeenAt"_L1);
    envelope.dismissedNotifications = reader.optStringList("dismissedNotifications"_L1);
    envelope.readNotifications = reader.optStringList("readNotifications"_L1);
    return envelope;
}

Expected<CloudEnvelope, JsonError> CloudEnvelope::decode(const QByteArray &body)
{
    if (auto envelope = decodeApart(body))
        return std::move(*envelope);
    return decodeJson<CloudEnvelope>(body, CloudEnvelope::fromJson);
}
