// The workspace push with its avatar and attachment uploads.

#include "cloud/CloudAPI.h"
#include "cloud/CloudFileCache.h"

using namespace Qt::StringLiterals;

namespace {

const QString localPrefix = u"local://"_s;

} // namespace

QString CloudAPI::attachmentContentType(const QString &name)
{
    const QString fileName = name.section(u'/', -1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (extension == u"pdf"_s)
        return u"application/pdf"_s;
    if (extension == u"png"_s)
        return u"image/png"_s;
    return u"image/jpeg"_s;
}

QCoro::Task<CloudResult<QString>> CloudAPI::upload(QString path, QByteArray data,
                                                   QString contentType)
{
    const auto self = shared_from_this();
    const auto reply = co_await request(std::move(path), u"PUT"_s, std::move(data), contentType);
    // A reply cut short after the file was stored is a broken-off change,
    // as the change set's own would be.
    co_return decodeChangeReply<QString>(
        reply, [](const JsonReader &reader) { return reader.string("storageKey"_L1); });
}

QCoro::Task<CloudResult<CloudEnvelope>> CloudAPI::sendChanges(CloudChanges changes)
{
    const auto self = shared_from_this();
    const auto body = canonicalJSON(changes);
    if (!body)
        co_return CloudError(body.error());
    const auto reply =
        co_await request(u"v1/workspace"_s, u"PATCH"_s, *body, u"application/json"_s);
    if (!reply)
        co_return reply.error();
    auto envelope = co_await decodeEnvelope(reply->body);
    if (!envelope)
        co_return unreadableChangeReply();
    CloudEnvelope hydrated = co_await hydrateFromCache(std::move(*envelope));
    setBaseline(hydrated);
    co_return hydrated;
}

QCoro::Task<CloudResult<CloudEnvelope>> CloudAPI::push(WorkspaceSnapshot snapshot)
{
    const auto self = shared_from_this();
    if (!m_baseline)
        co_return cloudFailure(401, CloudText::notSignedIn);
    // Other operations may move the baseline while this one waits; it works
    // on the state it started from.
    const CloudEnvelope baseline = *m_baseline;
    CloudFileCache &cache = CloudFileCache::shared();

    PayeeProfile &profile = snapshot.profile;
    if (profile.avatarData) {
        const QByteArray avatar = *profile.avatarData;
        if (avatar.size() > maxAvatarBytes)
            co_return cloudFailure(400, CloudText::avatarTooLarge);
        bool unchanged = false;
        if (profile.avatarStorageKey) {
            const auto cached = co_await cache.read(*profile.avatarStorageKey);
            unchanged = cached && *cached == avatar;
        }
        if (!unchanged) {
            QString key;
            if (baseline.attachmentsEnabled) {
                const auto uploaded =
                    co_await upload(u"v1/files/avatar"_s, avatar, u"image/jpeg"_s);
                if (!uploaded)
                    co_return uploaded.error();
                key = *uploaded;
            } else {
                key = localPrefix + Json::uuidText(profile.accountID) + u"/avatar/"_s +
                      Json::uuidText(QUuid::createUuid());
            }
            const auto written = co_await cache.write(avatar, key);
            if (!written)
                co_return CloudError(written.error());
            profile.avatarStorageKey = key;
        }
    }

    const auto profileUnchanged = canonicallyEqual(baseline.snapshot.profile, profile);
    if (!profileUnchanged)
        co_return CloudError(profileUnchanged.error());
    if (*profileUnchanged)
        co_return co_await pushCollections(std::move(snapshot), baseline);

    // A changed profile travels alone. Whatever else this save changed goes
    // in a second push against the reply, so nothing is reported as saved
    // that was not sent. The second push carries this save's changes only:
    // the reply may have refreshed records (the payee copies of the user's
    // claims), and those must not be written back as they were.
    const auto others = collectionChanges(baseline.snapshot, snapshot, baseline.revision);
    if (!others)
        co_return CloudError(others.error());
    const bool othersChanged = !others->collectionsAreEmpty();

    CloudChanges changes;
    changes.revision = baseline.revision;
    changes.profile = profile;
    auto saved = co_await sendChanges(std::move(changes));
    if (!saved || !othersChanged)
        co_return saved;
    WorkspaceSnapshot next = withChangesApplied(saved->snapshot, *others);
    co_return co_await pushCollections(std::move(next), std::move(*saved));
}

QCoro::Task<CloudResult<CloudEnvelope>> CloudAPI::pushCollections(WorkspaceSnapshot snapshot,
                                                                  CloudEnvelope base)
{
    const auto self = shared_from_this();
    CloudFileCache &cache = CloudFileCache::shared();
    const QUuid userID = snapshot.profile.accountID;
    // Only changed claims are looked at, and only their files change here, so
    // the claims' part of the change set is known from this one comparison.
    const auto changed = changedPositions(base.snapshot.claims, snapshot.claims);
    if (!changed)
        co_return CloudError(changed.error());
    const QList<qsizetype> qualifying = claimsWithFilesToStore(base.snapshot, snapshot, *changed);

    for (const qsizetype i : qualifying) {
        Claim claim = snapshot.claims.at(i);
        const bool forAnotherPayee = claim.payee.accountID != userID;
        for (ClaimAttachment &attachment : claim.attachments) {
            if (attachment.data.isEmpty())
                continue;
            if (attachment.data.size() > maxFileBytes)
                co_return cloudFailure(413, CloudText::attachmentTooLarge);
            attachment.byteCount = attachment.data.size();
            const bool needsKey =
                !attachment.storageKey ||
                (base.attachmentsEnabled && attachment.storageKey->startsWith(localPrefix));
            if (needsKey) {
                QString key;
                if (base.attachmentsEnabled) {
                    QString path = u"v1/files/"_s + Json::uuidText(attachment.id);
                    if (forAnotherPayee)
                        path += u"?for="_s + Json::uuidText(claim.payee.accountID);
                    const auto uploaded = co_await upload(path, attachment.data,
                                                          attachmentContentType(attachment.name));
                    if (!uploaded)
                        co_return uploaded.error();
                    key = *uploaded;
                } else {
                    key = localPrefix + Json::uuidText(claim.payee.accountID) + u'/' +
                          Json::uuidText(attachment.id);
                }
                attachment.storageKey = key;
            }
            const auto written = co_await cache.write(attachment.data, *attachment.storageKey);
            if (!written)
                co_return CloudError(written.error());
        }
        snapshot.claims[i] = std::move(claim);
    }

    auto changes = collectionChanges(base.snapshot, snapshot, base.revision, *changed);
    if (!changes)
        co_return CloudError(changes.error());
    co_return co_await sendChanges(std::move(*changes));
}
