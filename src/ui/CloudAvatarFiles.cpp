/*
 * Fetches an avatar file's bytes through the backend client, locked for each call so it stays
 * alive for the fetch; a dropped client or a failed fetch yields nothing.
 */
#include "ui/CloudAvatarFiles.h"

#include "cloud/CloudAPI.h"

CloudAvatarFiles::CloudAvatarFiles(std::weak_ptr<CloudAPI> api)
    : m_api(std::move(api))
{
}

QCoro::Task<std::optional<QByteArray>> CloudAvatarFiles::fileData(QString storageKey)
{
    const std::shared_ptr<CloudAPI> api = m_api.lock();
    if (!api)
        co_return std::nullopt;
    CloudResult<QByteArray> bytes = co_await api->fileData(std::move(storageKey));
    if (!bytes)
        co_return std::nullopt;
    co_return std::move(bytes).value();
}
