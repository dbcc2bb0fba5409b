// Workspace fetch, baseline, cache filling, sign-in and team actions of CloudAPI.

#include "cloud/CloudAPI.h"
#include "cloud/CloudFileCache.h"
#include "cloud/GzipReply.h"

#include <QJsonObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace {

// The cloud client's worker: decoding large replies stays off the main thread.
QThreadPool *cloudWorker()
{
    // The pool is created once, on first use, by a thread-safe static initialisation and is never
    // deleted. Its single thread means decodes run one after another, not side by side.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

void fillAttachments(const CloudFileCache::BatchReader &cache, QList<ClaimAttachment> &attachments)
{
    // With a storage key, data becomes the cached bytes, or an empty array when none are cached,
    // whatever it held before. Without a key the attachment is left untouched.
    for (ClaimAttachment &attachment : attachments) {
        if (attachment.storageKey)
            attachment.data = cache.read(*attachment.storageKey).value_or(QByteArray());
    }
}

void fillAvatar(const CloudFileCache::BatchReader &cache, PayeeProfile &profile)
{
    // avatarData takes the cache's result as it is, so a key with nothing cached leaves the
    // profile without avatar data.
    if (profile.avatarStorageKey)
        profile.avatarData = cache.read(*profile.avatarStorageKey);
}

} // namespace

CloudError CloudAPI::unreadableChangeReply()
{
    // Used when a change request succeeded but its reply cannot be decoded (sendChanges,
    // mutateTeam). Unlike the plain decode failure in fetchWorkspace, it sets the third
    // CloudFailure field.
    return CloudError(CloudFailure{503, CloudText::incompatibleWorkspace, true});
}

QCoro::Task<Expected<CloudEnvelope, JsonError>> CloudAPI::decodeEnvelope(QByteArray body)
{
    // Named: GCC 12 destroys a capturing lambda that is a temporary of a
    // co_await expression twice. The body goes with the worker's task, so it
    // is freed once decoded.
    // A gzip reply is inflated there too.
    auto future = QtConcurrent::run(cloudWorker(), [body = std::move(body)]() mutable {
        if (GzipReply::isGzip(body)) {
            auto inflated = GzipReply::inflate(body);
            // A failed inflate is reported as a JsonError with an empty path, so callers see it
            // like any other envelope that cannot be decoded.
            if (!inflated)
                return Expected<CloudEnvelope, JsonError>(
                    JsonError{QString(), u"the compressed reply is damaged or cut short"_s});
            body = std::move(*inflated);
        }
        return CloudEnvelope::decode(body);
    });
    co_return co_await future;
}

void CloudAPI::hydrateFromCacheNow(CloudEnvelope &envelope)
{
    // One batch reader serves every lookup: the user's avatar, the members' avatars, and the
    // attachments of claims and of review records.
    const CloudFileCache::BatchReader cache;
    fillAvatar(cache, envelope.snapshot.profile);
    for (PayeeProfile &member : envelope.members)
        fillAvatar(cache, member);
    for (Claim &claim : envelope.snapshot.claims)
        fillAttachments(cache, claim.attachments);
    if (envelope.reviews) {
        for (ReviewRecord &review : *envelope.reviews)
            fillAttachments(cache, review.claim.attachments);
    }
}

QCoro::Task<CloudEnvelope> CloudAPI::hydrateFromCache(CloudEnvelope envelope)
{
    // Filling runs on the shared file cache's queue rather than on the decode worker. The envelope
    // is moved into the task and moved back out as the result.
    auto future = QtConcurrent::run(CloudFileCache::shared().queue(),
                                    [envelope = std::move(envelope)]() mutable {
                                        hydrateFromCacheNow(envelope);
                                        return std::move(envelope);
                                    });
    co_return co_await future;
}

QCoro::Task<CloudResult<std::optional<CloudEnvelope>>> CloudAPI::fetchWorkspace(bool incremental)
{
    const auto self = shared_from_this();
    QString path = u"v1/workspace"_s;
    // An incremental fetch needs a baseline. Without one, the whole workspace is requested even
    // when incremental is true.
    if (incremental && m_baseline) {
        // Team ids are the backend's text; escaped so that none can add or
        // change a query item.
        path += u"?revision="_s + QString::number(m_baseline->revision) + u"&teamID="_s +
                QString::fromLatin1(QUrl::toPercentEncoding(m_baseline->teamID));
    }
    auto reply = co_await request(path, u"GET"_s);
    if (!reply)
        co_return reply.error();
    // 304 means nothing changed since the baseline revision and yields an empty optional, not an
    // error.
    if (reply->status == 304)
        co_return std::optional<CloudEnvelope>();
    auto envelope = co_await decodeEnvelope(std::move(reply->body));
    if (!envelope)
        co_return CloudError(CloudFailure{503, CloudText::incompatibleWorkspace});
    co_return std::optional(co_await hydrateFromCache(std::move(*envelope)));
}

QCoro::Task<CloudResult<CloudEnvelope>> CloudAPI::loadWorkspace()
{
    const auto self = shared_from_this();
    auto fetched = co_await fetchWorkspace(false);
    if (!fetched)
        co_return fetched.error();
    // A full fetch sends no revision, so an empty optional is not expected here and is reported as
    // an unreadable workspace.
    if (!fetched->has_value())
        co_return CloudError(CloudFailure{503, CloudText::unreadableWorkspace});
    // The baseline must be set before returning, because fileData and push refuse to work without
    // one.
    setBaseline(**fetched);
    co_return std::move(**fetched);
}

QCoro::Task<CloudResult<CloudEnvelope>> CloudAPI::login(QString username, QString password,
                                                        QString captchaID, QString captchaAnswer)
{
    const auto self = shared_from_this();
    QJsonObject body;
    body.insert(u"username"_s, username);
    body.insert(u"password"_s, password);
    body.insert(u"captcha"_s, QJsonObject{{u"id"_s, captchaID}, {u"answer"_s, captchaAnswer}});
    const auto authenticated = co_await authenticate(u"v1/auth/login"_s, Json::write(body));
    if (!authenticated)
        co_return authenticated.error();
    // Signing in ends with a full workspace load, so a successful login also sets the baseline.
    co_return co_await loadWorkspace();
}

QCoro::Task<CloudResult<CloudEnvelope>> CloudAPI::mutateTeam(QString action, TeamMutation mutation)
{
    const auto self = shared_from_this();
    const auto reply = co_await postJSON(u"v1/team/"_s + action, Json::write(mutation.toJson()));
    if (!reply)
        co_return reply.error();
    // Unlike in sendChanges, this reply is not filled from the file cache, so the new baseline
    // holds file data only as decoded.
    auto envelope = co_await decodeEnvelope(reply->body);
    if (!envelope)
        co_return unreadableChangeReply();
    setBaseline(*envelope);
    co_return std::move(*envelope);
}
