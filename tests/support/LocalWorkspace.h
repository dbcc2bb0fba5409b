#pragma once

#include "model/WorkspaceSnapshot.h"
#include "store/WorkspaceStore.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace TestSupport {

// Names the test program as the app for QSettings and empties its settings,
// so a run starts from none and never sees the real app's.
void useOwnSettings(const QString &applicationName);

// "workspace.json" in a fresh temporary folder, where a local store keeps its
// workspace. The folder goes with the object.
class LocalWorkspaceFile {
public:
    LocalWorkspaceFile();
    LocalWorkspaceFile(const LocalWorkspaceFile &) = delete;
    LocalWorkspaceFile &operator=(const LocalWorkspaceFile &) = delete;

    // Whether the temporary folder could be made.
    [[nodiscard]] bool isValid() const;
    [[nodiscard]] const QString &path() const;

    // A guest store over the file, ready (it does not read the file).
    [[nodiscard]] std::unique_ptr<WorkspaceStore> openGuestStore() const;

    // Puts a folder in the file's place (removing a saved file first), so
    // every write fails. False when the folder could not be made.
    [[nodiscard]] bool blockWrites() const;
    // Takes that folder away again.
    void unblockWrites() const;

    // What the file holds now; nullopt when there is no file or it does not
    // decode.
    [[nodiscard]] std::optional<WorkspaceSnapshot> savedSnapshot() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace TestSupport
