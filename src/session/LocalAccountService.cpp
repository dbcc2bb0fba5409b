#include "session/LocalAccountService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <limits>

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

// Writes into a new file beside the target and puts it in the target's
// place in one step, so readers see the old content or the new, never a mix.
// Where the system allows, the new file has no name until that step: a
// process killed while writing leaves nothing behind. The new file is made
// readable by the owner only before anything is written into it.
std::optional<AccountFileError> writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fileError(path, file.errorString());
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fileError(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fileError(path, file.errorString());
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

// Removes the new files of writes that never finished (the process was
// killed between creating one and putting it in place): each holds a copy
// of the accounts, salts and password hashes included. Their names are the
// file's own with a dot before it or not, a dot and six letters or digits
// after it.
void removeUnfinishedWrites(const std::optional<QString> &explicitPath)
{
    const QString folder = folderOf(explicitPath);
    if (folder.isEmpty())
        return;
    const QString name = explicitPath ? QFileInfo(*explicitPath).fileName() : fileName;
    const QRegularExpression unfinished(u"^\\.?"_s + QRegularExpression::escape(name) +
                                        u"\\.[A-Za-z0-9]{6}$"_s);
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : names)
        if (unfinished.match(entry).hasMatch())
            QFile::remove(dir.filePath(entry));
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
