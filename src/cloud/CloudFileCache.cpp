/*
 * Keeps downloaded files on disk in a folder under the user's data location, one file per storage
 * key, named by the SHA-256 hex of the key. fileURLNow builds each path and creates the folders on
 * the way, and readNow, writeNow and BatchReader all go through it, so every access first makes
 * sure the folder exists. The coroutine wrappers run the matching *Now call on a pool of one
 * thread and resume the caller with its result.
 */
#include "cloud/CloudFileCache.h"

#include "model/Formatters.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {
const QString folderName = QStringLiteral("VestranoFiles");
}

CloudFileCache::CloudFileCache()
{
    // With a single thread, queued operations run one at a time, so a read never overlaps a write
    // of the same file.
    m_queue.setMaxThreadCount(1);
}

CloudFileCache::~CloudFileCache()
{
    // The instance is a function-local static, so this runs at process exit; waiting lets writes
    // already queued finish before the pool is destroyed.
    m_queue.waitForDone();
}

CloudFileCache &CloudFileCache::shared()
{
    static CloudFileCache instance;
    return instance;
}

QString CloudFileCache::fileName(const QString &key)
{
    return sha256Hex(key.toUtf8());
}

QString CloudFileCache::folderPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return base + QLatin1Char('/') + folderName;
}

Expected<QString, FileError> CloudFileCache::fileURLNow(const QString &key)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return FileError{QStringLiteral("找不到用户数据文件夹。")};
    QDir dir;
    if (!dir.mkpath(base))
        return FileError{QStringLiteral("无法创建文件夹“%1”。").arg(base)};
    // The folder is created with owner-only permissions. The second isDir check treats a folder
    // that appeared between the first check and mkdir, made by another process for example, as
    // success rather than failure.
    const QString folder = base + QLatin1Char('/') + folderName;
    // An existing folder keeps whatever mode its owner gave it.
    if (!QFileInfo(folder).isDir() &&
        !dir.mkdir(folder,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
        !QFileInfo(folder).isDir())
        return FileError{QStringLiteral("无法创建文件夹“%1”。").arg(folder)};
    return folder + QLatin1Char('/') + fileName(key);
}

namespace {

std::optional<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    // A read error after a successful open is reported as nothing, not as partial bytes.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

} // namespace

std::optional<QByteArray> CloudFileCache::readNow(const QString &key)
{
    const auto path = fileURLNow(key);
    if (!path)
        return std::nullopt;
    return readFile(*path);
}

CloudFileCache::BatchReader::BatchReader()
{
    // Any key will do: only the folder it makes is wanted.
    const auto path = fileURLNow(QString());
    if (!path)
        return;
    // The parent of the empty key's path is the cache folder. If it cannot be made, m_folder and
    // m_fileNames stay empty and every read answers nothing.
    m_folder = QFileInfo(*path).path();
    const QStringList names =
        QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    // The listing is taken once, so a file written after the reader was made is never seen by
    // read().
    m_fileNames = QSet<QString>(names.cbegin(), names.cend());
}

std::optional<QByteArray> CloudFileCache::BatchReader::read(const QString &key) const
{
    if (m_fileNames.isEmpty())
        return std::nullopt;
    const QString name = fileName(key);
    if (!m_fileNames.contains(name))
        return std::nullopt;
    return readFile(m_folder + QLatin1Char('/') + name);
}

Expected<Success, FileError> CloudFileCache::writeNow(const QByteArray &data, const QString &key)
{
    const auto path = fileURLNow(key);
    if (!path)
        return path.error();
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly))
        return FileError{file.errorString()};
    // A short write cancels the save, which leaves any earlier file for this key in place. The
    // error text is taken before cancelWriting.
    if (file.write(data) != data.size()) {
        const QString message = file.errorString();
        file.cancelWriting();
        return FileError{message};
    }
    // The new bytes replace the target only at commit, so until then readers see the previous
    // file.
    if (!file.commit())
        return FileError{file.errorString()};
    // Permissions are set after commit, so a failure here reports an error while the new file is
    // already in place.
    if (!QFile::setPermissions(*path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return FileError{QStringLiteral("无法设置文件“%1”的权限。").arg(*path)};
    return Success{};
}

// The futures are named: GCC 12 destroys a capturing lambda that is a
// temporary of a co_await expression twice.
QCoro::Task<Expected<QString, FileError>> CloudFileCache::fileURL(QString key)
{
    // The key is captured by value because the lambda runs later on the worker thread.
    auto future = QtConcurrent::run(&m_queue, [key] { return fileURLNow(key); });
    co_return co_await future;
}

QCoro::Task<std::optional<QByteArray>> CloudFileCache::read(QString key)
{
    auto future = QtConcurrent::run(&m_queue, [key] { return readNow(key); });
    co_return co_await future;
}

QCoro::Task<Expected<Success, FileError>> CloudFileCache::write(QByteArray data, QString key)
{
    auto future = QtConcurrent::run(&m_queue, [data, key] { return writeNow(data, key); });
    co_return co_await future;
}
