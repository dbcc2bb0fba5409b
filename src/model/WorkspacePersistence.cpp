#include "model/WorkspacePersistence.h"

#include "model/FileWrites.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const auto defaultFolderName = "SelvaranthePrototype"_L1;
const auto defaultFileName = "workspace.json"_L1;

// The path of the first number that JSON cannot carry (NaN or infinite, from
// a decimal that overflowed). The writer puts null there, and the file would
// then fail to load, so such a snapshot is refused; the path is looked for
// only once the writer has reported one.
std::optional<QString> nonFiniteNumber(const QJsonValue &value, const QString &path)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? std::nullopt : std::optional(path);
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (auto found = nonFiniteNumber(array.at(i), path + u'[' + QString::number(i) + u']'))
                return found;
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString childPath = path.isEmpty() ? it.key() : path + u'.' + it.key();
            if (auto found = nonFiniteNumber(it.value(), childPath))
                return found;
        }
    }
    return std::nullopt;
}

// The names of the copies a save makes beside the file: QSaveFile writes
// the new content into a file with no name where the system allows, links
// it in as the file's name, a dot and six random letters, and renames that
// over the file. A save killed between the link and the rename, or while
// writing where the copy has a name from the start, leaves one behind, each
// a whole workspace.
QString unfinishedSaveName(const QString &name)
{
    return QRegularExpression::escape(name) + u"\\.[A-Za-z]{6}"_s;
}

} // namespace

struct WorkspacePersistence::QueueState {
    std::optional<QString> explicitURL;
    qint64 lastRevision = 0;

    Expected<QString, WorkspaceFileError> fileURL() const
    {
        if (explicitURL)
            return *explicitURL;
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty())
            return WorkspaceFileError{WorkspaceFileError::Kind::location,
                                      QStringLiteral("no data folder is known for this user")};
        const QString folder = QDir(base).filePath(defaultFolderName);
        if (!QDir().mkpath(folder))
            return WorkspaceFileError{WorkspaceFileError::Kind::location,
                                      QStringLiteral("cannot create the folder %1").arg(folder)};
        return QDir(folder).filePath(defaultFileName);
    }

    Expected<std::optional<WorkspaceSnapshot>, WorkspaceFileError> load() const
    {
        auto location = fileURL();
        if (!location)
            return location.error();
        // This object's saves run on this queue, so none of them is in
        // flight here: a copy named as they name theirs is a leftover.
        const QFileInfo place(*location);
        FileWrites::removeFilesNamed(place.absolutePath(), unfinishedSaveName(place.fileName()));
        QFile file(*location);
        if (!file.exists())
            return std::optional<WorkspaceSnapshot>();
        if (!file.open(QIODevice::ReadOnly))
            return WorkspaceFileError{WorkspaceFileError::Kind::read, file.errorString()};
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return WorkspaceFileError{WorkspaceFileError::Kind::read, file.errorString()};
        auto snapshot = decodeJson<WorkspaceSnapshot>(bytes, WorkspaceSnapshot::fromJson);
        if (!snapshot)
            return WorkspaceFileError{WorkspaceFileError::Kind::decode, snapshot.error().text()};
        return std::optional<WorkspaceSnapshot>(std::move(snapshot).value());
    }

    Expected<Success, WorkspaceFileError> save(const WorkspaceSnapshot &snapshot, qint64 revision)
    {
        if (lastRevision >= revision)
            return Success{};
        Json::TextSink sink;
        sink.writeRecord(snapshot);
        if (sink.wroteNonFiniteNumber()) {
            const auto path = nonFiniteNumber(snapshot.toJson(), QString());
            return WorkspaceFileError{WorkspaceFileError::Kind::encode,
                                      QStringLiteral("%1: not a finite number")
                                          .arg(path.value_or(QStringLiteral("a number")))};
        }
        const QByteArray bytes = sink.take();
        auto location = fileURL();
        if (!location)
            return location.error();
        QSaveFile file(*location);
        if (!file.open(QIODevice::WriteOnly))
            return WorkspaceFileError{WorkspaceFileError::Kind::write, file.errorString()};
        // Owner only before the first byte: the guest's file lives in the
        // shared temporary folder, and a new file would otherwise be made
        // readable by everybody.
        if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return WorkspaceFileError{WorkspaceFileError::Kind::write, file.errorString()};
        if (file.write(bytes) != bytes.size() || !file.commit())
            return WorkspaceFileError{WorkspaceFileError::Kind::write, file.errorString()};
        lastRevision = revision;
        return Success{};
    }
};

WorkspacePersistence::WorkspacePersistence(std::optional<QString> explicitURL)
    : m_explicitURL(explicitURL)
    , m_state(std::make_shared<QueueState>(QueueState{std::move(explicitURL), 0}))
    , m_queue(std::make_unique<QThreadPool>())
{
    m_queue->setMaxThreadCount(1);
}

WorkspacePersistence::~WorkspacePersistence()
{
    m_queue->waitForDone();
}

// Each operation hands a copy of the shared state to the queue and awaits
// the future, which resumes it on the calling thread. Nothing of `this` is
// touched after the await (the object may be gone by then), and the future
// is a named local rather than a temporary inside the co_await expression,
// which GCC 12 destroys twice.

QCoro::Task<Expected<QString, WorkspaceFileError>> WorkspacePersistence::fileURL()
{
    QFuture<Expected<QString, WorkspaceFileError>> future =
        QtConcurrent::run(m_queue.get(), [state = m_state] { return state->fileURL(); });
    auto result = co_await future;
    co_return result;
}

QCoro::Task<Expected<std::optional<WorkspaceSnapshot>, WorkspaceFileError>>
WorkspacePersistence::load()
{
    QFuture<Expected<std::optional<WorkspaceSnapshot>, WorkspaceFileError>> future =
        QtConcurrent::run(m_queue.get(), [state = m_state] { return state->load(); });
    auto result = co_await future;
    co_return result;
}

QCoro::Task<Expected<Success, WorkspaceFileError>>
WorkspacePersistence::save(WorkspaceSnapshot snapshot, qint64 revision)
{
    QFuture<Expected<Success, WorkspaceFileError>> future =
        QtConcurrent::run(m_queue.get(), [state = m_state, snapshot = std::move(snapshot),
                                          revision] { return state->save(snapshot, revision); });
    auto result = co_await future;
    co_return result;
}
