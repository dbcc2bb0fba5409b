#pragma once

#include "ui/AvatarFileSource.h"

#include <memory>

class CloudAPI;

// Avatars of a signed-in workspace: the backend client's files, answered
// from its on-disk cache when they were fetched before. It holds the client
// weakly, so avatars stop fetching once the session drops its client.
class CloudAvatarFiles : public AvatarFileSource {
public:
    explicit CloudAvatarFiles(std::weak_ptr<CloudAPI> api);

    QCoro::Task<std::optional<QByteArray>> fileData(QString storageKey) override;

    // Makes the client's files the avatar source of `scope` and everything in
    // it; no client (guest mode) removes the source.
    static void install(QWidget *scope, const std::shared_ptr<CloudAPI> &api);

private:
    std::weak_ptr<CloudAPI> m_api;
};
