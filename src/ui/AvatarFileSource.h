#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

// Where avatars kept on the backend come from: in a signed-in workspace the
// backend client with its on-disk file cache; nowhere in guest mode or
// outside the workspace window.
//
// Avatars find their source by walking up their parents: the workspace window
// installs the files of its backend client on itself, so screens never pass a
// source along. A sheet opened over the workspace is a window of its own
// whose parent is the top window, not the workspace view inside it: what lies
// in such a sheet finds the source installed anywhere in its top window.
class AvatarFileSource {
public:
    virtual ~AvatarFileSource();

    // The stored file's bytes, or nothing on any failure.
    [[nodiscard]] virtual QCoro::Task<std::optional<QByteArray>> fileData(QString storageKey) = 0;

    // Makes `source` the one for `scope` and everything inside it; none removes it.
    static void install(QWidget *scope, std::shared_ptr<AvatarFileSource> source);
    // The source installed on `widget` or its nearest ancestor that has one,
    // else the one installed on a shown widget of its top window, else none.
    [[nodiscard]] static std::shared_ptr<AvatarFileSource> find(const QWidget *widget);
};
