#include "session/LocalAccountService.h"

#include "model/FileWrites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString folderName = u"SelvaranthePrototype"_s;
const QString fileName = u"accounts.json"_s;

AccountFileError fileError(const QString &path, const QString &reason)
{
    return AccountFileError{path, reason};
}

LocalAccountResult<QString> locate(const std::optional<QString> &explicitPath)
{
    if (explicitPath)
        return *explicitPath;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return LocalAccountFailure(fileError({}, u"no data folder for this user"_s));
    const QString folder = QDir(base).filePath(folderName);
    if (!QDir().mkpath(folder))
        return LocalAccountFailure(fileError(folder, u"the folder cannot be created"_s));
    return QDir(folder).filePath(fileName);
}

LocalAccountResult<QList<LocalAccount>> readAccounts(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QList<LocalAccount>{};
    if (!file.open(QIODevice::ReadOnly))
        return LocalAccountFailure(fileError(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LocalAccountFailure(fileError(path, file.errorString()));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return LocalAccountFailure(fileError(path, parseError.errorString()));
    if (!document.isArray())
        return LocalAccountFailure(fileError(path, u"expected an array of accounts"_s));
    const QJsonArray array = document.array();
    QList<LocalAccount> accounts;
    accounts.reserve(array.size());
    try {
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString elementPath = u"[%1]"_s.arg(i);
            if (!array.at(i).isObject())
                throw JsonDecodeError({elementPath, u"expected an object"_s});
            accounts.append(
                LocalAccount::fromJson(JsonReader(array.at(i).toObject(), elementPath)));
        }
    } catch (const JsonDecodeError &error) {
        return LocalAccountFailure(fileError(path, error.error().text()));
    }
    return accounts;
}

// How long a write or a start-up clean-up waits for another writer of the
// same folder (another service, perhaps in another instance of the app).
constexpr std::chrono::seconds accountsLockWait{10};

// The folder of the file, locked against every other writer of a file in it,
// in this process or another: writes hold it while their copy exists, and
// the start-up clean-up holds it while it removes leftovers, so it never
// takes a copy still in flight. The system drops the lock of a process that
// is killed, so a crash leaves no lock behind.
class AccountFolderLock {
public:
    explicit AccountFolderLock(const QString &folder)
    {
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + accountsLockWait;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return;
            if (std::chrono::steady_clock::now() >= deadline) {
                m_busy = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_locked = true;
    }
    ~AccountFolderLock()
    {
        // Closing the folder drops the lock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    AccountFolderLock(const AccountFolderLock &) = delete;
    AccountFolderLock &operator=(const AccountFolderLock &) = delete;

    [[nodiscard]] bool locked() const { return m_locked; }
    // True when another writer kept the lock for the whole wait; false when
    // the lock was taken or the folder cannot be locked at all (it cannot be
    // opened, or its file system has no locks, as some network ones).
    [[nodiscard]] bool busy() const { return m_busy; }

private:
    int m_fd = -1;
    bool m_locked = false;
    bool m_busy = false;
};

// The names of the copies a write makes beside the file: the file's own
// name, hidden, then ".saving-" and six random letters. No other writer and
// no user names a file so, and the start-up clean-up removes these alone.
QString unfinishedWriteTemplate(const QString &name)
{
    return u".%1.saving-XXXXXX"_s.arg(name);
}

// The same names as a pattern, for the clean-up.
QString unfinishedWriteName(const QString &name)
{
    return u"\\."_s + QRegularExpression::escape(name) + u"\\.saving-[A-Za-z0-9]{6}"_s;
}

// Writes into a new file beside the target and renames it over the target,
// so readers see the old content or the new, never a mix. The new file is
// created readable by the owner only before anything is written into it.
// Where the system allows, it has no name while it is written (a process
// killed then leaves nothing behind) and takes one of the copies' names just
// before the rename. The folder stays locked from before the copy exists
// until it has the target's place.
std::optional<AccountFileError> writeAtomically(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    const AccountFolderLock lock(target.absolutePath());
    // Where the folder cannot be locked the copy is still written; the
    // start-up clean-up then leaves every copy alone.
    if (lock.busy())
        return fileError(path, u"another writer of the folder kept it locked"_s);

    QTemporaryFile temporary(
        target.absoluteDir().filePath(unfinishedWriteTemplate(target.fileName())));
    // Qt tells a copy it could not create in its own English words; the
    // call that failed leaves the system's reason in errno.
    errno = 0;
    if (!temporary.open())
        return fileError(path,
                         errno != 0 ? FileWrites::systemErrorText(errno) : temporary.errorString());
    if (!temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fileError(path, temporary.errorString());
    if (std::optional<QString> failed = FileWrites::writeWhole(temporary.handle(), bytes))
        return fileError(path, *failed);
    if (::fsync(temporary.handle()) != 0)
        return fileError(path, FileWrites::systemErrorText(errno));
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return fileError(path, FileWrites::systemErrorText(errno));
    temporary.setAutoRemove(false);
    return std::nullopt;
}

// The file's folder, found without creating it; empty when there is no
// data folder for this user.
QString folderOf(const std::optional<QString> &explicitPath)
{
    if (explicitPath)
        return QFileInfo(*explicitPath).absolutePath();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : QDir(base).filePath(folderName);
}

// Removes the copies of writes that never finished (the process was killed
// between creating one and putting it in place): each holds the accounts,
// salts and password hashes included. With the folder locked no write is in
// flight, so every copy named as writes name theirs is such a leftover; any
// other file beside the accounts file stays. Without the lock (a writer
// that keeps it, or a file system that cannot lock) nothing is removed.
void removeUnfinishedWrites(const std::optional<QString> &explicitPath)
{
    const QString folder = folderOf(explicitPath);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QString name = explicitPath ? QFileInfo(*explicitPath).fileName() : fileName;
    const AccountFolderLock lock(folder);
    if (!lock.locked())
        return;
    FileWrites::removeFilesNamed(folder, unfinishedWriteName(name));
}

LocalAccountResult<Success> writeAccounts(const QString &path, const QList<LocalAccount> &accounts)
{
    if (auto error = writeAtomically(path, Json::write(Json::array(accounts))))
        return LocalAccountFailure(*error);
    return Success{};
}

LocalAccountResult<Success> saveAccounts(const std::optional<QString> &explicitPath,
                                         const QList<LocalAccount> &accounts)
{
    auto path = locate(explicitPath);
    if (!path)
        return path.error();
    return writeAccounts(*path, accounts);
}

LocalAccountResult<QList<PayeeProfile>> listProfiles(const std::optional<QString> &explicitPath)
{
    auto path = locate(explicitPath);
    if (!path)
        return path.error();
    auto accounts = readAccounts(*path);
    if (!accounts)
        return accounts.error();
    QList<PayeeProfile> result;
    result.reserve(accounts->size());
    for (const LocalAccount &account : *accounts)
        result.append(account.profile);
    return result;
}

LocalAccountResult<Success> replaceProfile(const std::optional<QString> &explicitPath,
                                           PayeeProfile profile)
{
    auto path = locate(explicitPath);
    if (!path)
        return path.error();
    auto accounts = readAccounts(*path);
    if (!accounts)
        return accounts.error();

    // Stored usernames are normalised when read; an edited one may not be
    // yet, and "Ann " must collide with "ann".
    profile.username = profile.username.trimmed().toLower();
    LocalAccount *found = nullptr;
    for (LocalAccount &account : *accounts) {
        if (account.profile.accountID == profile.accountID) {
            found = &account;
            break;
        }
    }
    if (!found)
        return LocalAccountFailure(AccountError::unavailable);
    for (const LocalAccount &account : std::as_const(*accounts)) {
        if (account.profile.accountID != profile.accountID &&
            account.profile.username.trimmed().toLower() == profile.username)
            return LocalAccountFailure(AccountError::usernameTaken);
    }
    found->profile = std::move(profile);
    return writeAccounts(*path, *accounts);
}

} // namespace

LocalAccount LocalAccount::fromJson(const JsonReader &reader)
{
    LocalAccount account;
    account.profile = reader.record<PayeeProfile>("profile"_L1, PayeeProfile::fromJson);
    account.salt = reader.bytes("salt"_L1);
    account.passwordHash = reader.bytes("passwordHash"_L1);
    const qint64 rounds = reader.integer("rounds"_L1);
    if (rounds < 0 || rounds > qint64(std::numeric_limits<quint32>::max()))
        reader.fail("rounds"_L1, u"expected an unsigned 32-bit integer"_s);
    account.rounds = quint32(rounds);
    account.isAdministrator = reader.optBoolean("isAdministrator"_L1);
    return account;
}

QJsonObject LocalAccount::toJson() const
{
    QJsonObject object;
    Json::put(object, "profile"_L1, profile);
    Json::put(object, "salt"_L1, salt);
    Json::put(object, "passwordHash"_L1, passwordHash);
    Json::put(object, "rounds"_L1, qint64(rounds));
    Json::put(object, "isAdministrator"_L1, isAdministrator);
    return object;
}

LocalAccountService::LocalAccountService(std::optional<QString> explicitPath, quint32 rounds)
    : m_explicitPath(std::move(explicitPath))
    , m_rounds(rounds)
{
    // One thread: operations of one service never interleave.
    m_queue.setMaxThreadCount(1);
    // First on the queue, before any operation reads or writes the file.
    m_queue.start([explicitPath = m_explicitPath] { removeUnfinishedWrites(explicitPath); });
}

LocalAccountService::~LocalAccountService()
{
    m_queue.waitForDone();
}

// Each operation hands copies of its arguments to the worker and awaits the
// future as a named local, never as a temporary of the await.

QCoro::Task<LocalAccountResult<QString>> LocalAccountService::accountsURL()
{
    auto future = QtConcurrent::run(&m_queue, locate, m_explicitPath);
    co_return co_await future;
}

QCoro::Task<LocalAccountResult<Success>> LocalAccountService::save(QList<LocalAccount> accounts)
{
    auto future = QtConcurrent::run(&m_queue, saveAccounts, m_explicitPath, std::move(accounts));
    co_return co_await future;
}

QCoro::Task<LocalAccountResult<QList<PayeeProfile>>> LocalAccountService::profiles()
{
    auto future = QtConcurrent::run(&m_queue, listProfiles, m_explicitPath);
    co_return co_await future;
}

QCoro::Task<LocalAccountResult<Success>> LocalAccountService::updateProfile(PayeeProfile profile)
{
    auto future = QtConcurrent::run(&m_queue, replaceProfile, m_explicitPath, std::move(profile));
    co_return co_await future;
}
