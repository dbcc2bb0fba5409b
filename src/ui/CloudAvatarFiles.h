#pragma once

#include "ui/AvatarFileSource.h"

#include <memory>

class CloudAPI;

// Avatars of a signed-in workspace: the backend client's files, answered
// from its on-disk cache when they were fetched before. It holds the client
// weakly, so a fetch that starts after the session dropped its client gets
// nothing.
class CloudAvatarFiles : public AvatarFileSource {
public:
    explicit CloudAvatarFiles(std::weak_ptr<CloudAPI> api);

    QCoro::Task<std::optional<QByteArray>> fileData(QString storageKey) override;
    // The client, while somebody else still holds it.
    [[nodiscard]] std::shared_ptr<CloudAPI> api() const { return m_api.lock(); }

private:
    std::weak_ptr<CloudAPI> m_api;
};
