#include "cloud/CloudEnvelope.h"

#include "model/AttachmentLoader.h"
#include "model/ServerTime.h"

#include <QJsonParseError>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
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

// A list shorter than this is read as part of the reply's one tree.
constexpr qsizetype elementsReadApart = 512;

// The helpers that read the records of a large reply side by side.
QThreadPool *recordReaders()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
        return p;
    }();
    return pool;
}

// The records of one list of `body`, each element parsed and decoded on its
// own, in slices on several threads. Nothing when any element fails.
template <typename T>
std::optional<QList<T>> decodeElements(const QByteArray &body, const Json::ListLayout &layout,
                                       T (*decode)(const JsonReader &))
{
    const qsizetype count = layout.elements.size();
    const int slices = recordReaders()->maxThreadCount();
    QList<QList<T>> parts(slices);
    std::atomic<bool> failed = false;
    const auto readSlice = [&](int slice) {
        const Json::SharedStrings sharing;
        QList<T> &records = parts[slice];
        const qsizetype first = count * slice / slices;
        const qsizetype end = count * (slice + 1) / slices;
        records.reserve(end - first);
        for (qsizetype i = first; i < end && !failed; ++i) {
            const auto [from, to] = layout.elements.at(i);
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(
                QByteArray::fromRawData(body.constData() + from, to - from), &error);
            if (error.error != QJsonParseError::NoError || !document.isObject()) {
                failed = true;
                return;
            }
            auto record = decodeJsonObject<T>(document.object(), decode);
            if (!record) {
                failed = true;
                return;
            }
            records.append(std::move(*record));
        }
    };
    QList<QFuture<void>> helpers;
    for (int slice = 1; slice < slices; ++slice)
        helpers.append(QtConcurrent::run(recordReaders(), readSlice, slice));
    readSlice(0);
    for (QFuture<void> &helper : helpers)
        helper.waitForFinished();
    if (failed)
        return std::nullopt;

    QList<T> records;
    records.reserve(count);
    for (QList<T> &part : parts) {
        for (T &record : part)
            records.append(std::move(record));
        part = QList<T>();
    }
    return records;
}

// A large reply read without ever holding all of it as one JSON tree: its
// long lists (the claims, the review records) are parsed and decoded record
// by record, and the rest of the envelope around empty lists. Nothing when
// the reply is small, not laid out plainly, or fails anywhere: the caller
// then reads it whole, which also gives the error its exact text.
std::optional<CloudEnvelope> decodeApart(const QByteArray &body)
{
    auto claims = Json::findObjectList(body, {"snapshot", "claims"});
    if (claims && claims->elements.size() < elementsReadApart)
        claims.reset();
    auto reviews = Json::findObjectList(body, {"reviews"});
    if (reviews && reviews->elements.size() < elementsReadApart)
        reviews.reset();
    if (!claims && !reviews)
        return std::nullopt;

    // The lists' contents cut out, in the order they stand in the text.
    QList<const Json::ListLayout *> cuts;
    for (const auto *layout : {&claims, &reviews}) {
        if (*layout)
            cuts.append(&**layout);
    }
    std::sort(cuts.begin(), cuts.end(), [](const Json::ListLayout *a, const Json::ListLayout *b) {
        return a->open < b->open;
    });
    QByteArray rest;
    rest.reserve(body.size() / 8);
    qsizetype kept = 0;
    for (const Json::ListLayout *cut : std::as_const(cuts)) {
        rest.append(body.constData() + kept, cut->open + 1 - kept);
        kept = cut->close;
    }
    rest.append(body.constData() + kept, body.size() - kept);

    auto envelope = decodeJson<CloudEnvelope>(rest, CloudEnvelope::fromJson);
    if (!envelope || (claims && !envelope->snapshot.claims.isEmpty()) ||
        (reviews && (!envelope->reviews || !envelope->reviews->isEmpty())))
        return std::nullopt;
    rest = QByteArray();

    if (claims) {
        auto records = decodeElements<Claim>(body, *claims, Claim::fromJson);
        if (!records)
            return std::nullopt;
        envelope->snapshot.claims = std::move(*records);
    }
    if (reviews) {
        auto records = decodeElements<ReviewRecord>(body, *reviews, ReviewRecord::fromJson);
        if (!records)
            return std::nullopt;
        envelope->reviews = std::move(*records);
    }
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
    envelope.activitySeenAt = readOptServerTime(reader, "activitySeenAt"_L1);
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
