#pragma once

#include "model/Expected.h"
#include "model/WorkspaceSnapshot.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QThreadPool;

// Why a workspace file operation failed. `message` is for the user's eyes
// only as detail; the store shows its own text.
struct WorkspaceFileError {
    enum class Kind {
        location, // the default folder cannot be found or created
        read,     // the file exists but cannot be read
        decode,   // the file is not a valid workspace snapshot
        encode,   // the snapshot cannot be written as JSON
        write,    // the new file could not replace the old one
    };
    Kind kind = Kind::read;
    QString message;
};

// Owns the workspace file: where it is, reading it, and writing it so that
// an older save never overwrites a newer one.
//
// Every operation runs on the object's own one-thread queue, one at a time
// and in call order; callers await them and resume on their own thread.
// The revision guard (`lastRevision`) lives on that queue only. Writes are
// atomic: a complete new file replaces the old one, or the old one stays.
class WorkspacePersistence {
public:
    // Without an explicit file, the file is "workspace.json" in the
    // "SelvaranthePrototype" folder of the generic data location.
    explicit WorkspacePersistence(std::optional<QString> explicitURL = std::nullopt);
    // Waits for queued operations to finish.
    ~WorkspacePersistence();

    WorkspacePersistence(const WorkspacePersistence &) = delete;
    WorkspacePersistence &operator=(const WorkspacePersistence &) = delete;

    [[nodiscard]] const std::optional<QString> &explicitURL() const { return m_explicitURL; }

    // The workspace file's path. Without an explicit file, creates the
    // default folder (and any missing parents) on every call.
    [[nodiscard]] QCoro::Task<Expected<QString, WorkspaceFileError>> fileURL();
    // The snapshot in the file, or nothing when there is no file. First
    // removes the copies of the file that saves killed midway left beside it.
    [[nodiscard]] QCoro::Task<Expected<std::optional<WorkspaceSnapshot>, WorkspaceFileError>>
    load();
    // Writes `snapshot` unless a save of the same or a higher revision has
    // already been written (then it succeeds without writing). A failed
    // save leaves the old file and the revision guard as they were.
    [[nodiscard]] QCoro::Task<Expected<Success, WorkspaceFileError>>
    save(WorkspaceSnapshot snapshot, qint64 revision);

private:
    struct QueueState;

    std::optional<QString> m_explicitURL;
    // Touched only by work running on m_queue; shared so that queued work
    // never outlives what it uses.
    std::shared_ptr<QueueState> m_state;
    std::unique_ptr<QThreadPool> m_queue;
};
