// File downloads of CloudAPI, under the access rules of the baseline.

#include "cloud/CloudAPI.h"
#include "cloud/CloudFileCache.h"

using namespace Qt::StringLiterals;

namespace {

bool anyAttachmentHasKey(const QList<ClaimAttachment> &attachments, const QString &key)
{
    for (const ClaimAttachment &attachment : attachments) {
        if (attachment.storageKey && *attachment.storageKey == key)
            return true;
    }
    return false;
}

// Only files the current workspace refers to may be read: the avatars of its
// members and of the user, and the attachments of its claims and of the claim
// copies in its review records. The few avatars are looked at first: an
// avatar's key is then found without going through every claim.
bool baselineRefersTo(const CloudEnvelope &baseline, const QString &key)
{
    const auto &own = baseline.snapshot.profile.avatarStorageKey;
    if (own && *own == key)
        return true;
    for (const PayeeProfile &member : baseline.members) {
        if (member.avatarStorageKey && *member.avatarStorageKey == key)
            return true;
    }
    for (const Claim &claim : baseline.snapshot.claims) {
        if (anyAttachmentHasKey(claim.attachments, key))
            return true;
    }
    if (baseline.reviews) {
        for (const ReviewRecord &review : *baseline.reviews) {
            if (anyAttachmentHasKey(review.claim.attachments, key))
                return true;
        }
    }
    return false;
}

} // namespace

QCoro::Task<CloudResult<QByteArray>> CloudAPI::attachmentData(ClaimAttachment attachment)
{
    const auto self = shared_from_this();
    if (!attachment.data.isEmpty())
        co_return attachment.data;
    if (attachment.storageKey)
        co_return co_await fileData(*attachment.storageKey);
    co_return cloudFailure(404, CloudText::noStorageReference);
}

QCoro::Task<CloudResult<QByteArray>> CloudAPI::fileData(QString key)
{
    const auto self = shared_from_this();
    if (!m_baseline)
        co_return cloudFailure(401, CloudText::notSignedIn);
    if (!baselineRefersTo(*m_baseline, key))
        co_return cloudFailure(403, CloudText::noReadAccess);

    CloudFileCache &cache = CloudFileCache::shared();
    if (auto cached = co_await cache.read(key))
        co_return std::move(*cached);
    if (key.startsWith(u"local://"_s))
        co_return cloudFailure(501, CloudText::localFileOnly);

    // The limit is enforced while the reply arrives, so a larger file is
    // never read whole. (The request is named: GCC 12 destroys an aggregate
    // built inside a co_await expression twice.)
    Request download{u"v1/files?key="_s + QString::fromLatin1(QUrl::toPercentEncoding(key)),
                     u"GET"_s,
                     std::nullopt,
                     QString(),
                     maxFileBytes,
                     CloudText::downloadTooLarge};
    const auto reply = co_await send(std::move(download));
    if (!reply)
        co_return reply.error();
    if (reply->body.size() > maxFileBytes)
        co_return cloudFailure(413, CloudText::downloadTooLarge);
    const auto written = co_await cache.write(reply->body, key);
    if (!written)
        co_return CloudError(written.error());
    co_return reply->body;
}
