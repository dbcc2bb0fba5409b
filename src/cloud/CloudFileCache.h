#pragma once

#include "cloud/CloudFailure.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <optional>

// The on-disk copy of attachment and avatar files, one file per storage key,
// named by the SHA-256 of the key in hex, in the folder "VestranoFiles" of the
// user's data folder. The folder is private to the user (0700) and so is each
// file (0600); writes are atomic. Nothing is ever evicted.
//
// Every operation runs on the cache's own single worker thread, in the order
// callers arrive; callers await the result on their own thread. The *Now
// functions do the work on the calling thread and are meant for code that
// already runs on a worker.
class CloudFileCache {
public:
    // The one instance of the process, made on first use and never released.
    [[nodiscard]] static CloudFileCache &shared();

    // The file name for a key: SHA-256 of its UTF-8 bytes, 64 lower-case hex digits.
    [[nodiscard]] static QString fileName(const QString &key);
    // The cache folder ("VestranoFiles" in the user's data folder); it is not created.
    [[nodiscard]] static QString folderPath();

    // The path of a key's file, creating the folders on the way.
    [[nodiscard]] static Expected<QString, FileError> fileURLNow(const QString &key);
    // The cached bytes, or nothing for a missing or unreadable file or folder.
    [[nodiscard]] static std::optional<QByteArray> readNow(const QString &key);
    // Writes atomically, then restricts the file to its owner.
    [[nodiscard]] static Expected<Success, FileError> writeNow(const QByteArray &data,
                                                               const QString &key);

    // Reads many keys in one go on the calling thread (a worker): the folder
    // is made and listed once, so a key without a file costs no file system
    // call. Each read answers as readNow() would have when the reader was
    // made; the cache's own worker is the place to use one, since writes
    // run there too.
    class BatchReader {
    public:
        BatchReader();
        [[nodiscard]] std::optional<QByteArray> read(const QString &key) const;

    private:
        // Empty when the folder could not be made.
        QString m_folder;
        QSet<QString> m_fileNames;
    };

    [[nodiscard]] QCoro::Task<Expected<QString, FileError>> fileURL(QString key);
    [[nodiscard]] QCoro::Task<std::optional<QByteArray>> read(QString key);
    [[nodiscard]] QCoro::Task<Expected<Success, FileError>> write(QByteArray data, QString key);

    // The worker every cache operation runs on.
    [[nodiscard]] QThreadPool *queue() { return &m_queue; }

    CloudFileCache(const CloudFileCache &) = delete;
    CloudFileCache &operator=(const CloudFileCache &) = delete;

private:
    CloudFileCache();
    ~CloudFileCache();

    QThreadPool m_queue;
};
