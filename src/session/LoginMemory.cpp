#include "session/LoginMemory.h"

#include "model/Json.h"
#include "session/KeyringItem.h"

#include <QJsonObject>
#include <QSettings>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

namespace {

// The name the keychain manager shows for the item.
const QString itemLabel = u"记住密码"_s;

// The one thread on which every keychain call and every settings write of
// the remembered login runs, so that a save and a forget never interleave.
// Never released.
QThreadPool &keychainThread()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}

// The password of the item, or nothing when it is absent, locked,
// unreadable, not two-member JSON, or belongs to another username.
QString readPassword(const QString &service, const QString &username)
{
    std::optional<QByteArray> data = KeyringItem::read(service, QString(LoginMemory::account));
    if (!data)
        return {};
    struct Stored {
        QString username;
        QString password;
    };
    auto stored = decodeJson<Stored>(*data, [](const JsonReader &reader) {
        return Stored{reader.string("username"_L1), reader.string("password"_L1)};
    });
    data->fill('\0');
    if (!stored || stored->username != username)
        return {};
    return stored->password;
}

bool writeItem(const QString &service, const QString &username, const QString &password)
{
    QJsonObject object;
    object.insert("username"_L1, username);
    object.insert("password"_L1, password);
    QByteArray data = Json::write(object);
    const bool written =
        KeyringItem::write(service, QString(LoginMemory::account), itemLabel, data);
    data.fill('\0');
    return written;
}

bool deleteItem(const QString &service)
{
    return KeyringItem::remove(service, QString(LoginMemory::account));
}

void writeUsername(const QString &username)
{
    QSettings settings;
    settings.setValue(LoginMemory::usernameKey, LoginMemory::normalizedUsername(username));
}

RememberedLogin loadLogin(const QString &service)
{
    QSettings settings;
    RememberedLogin login;
    login.username = settings.value(LoginMemory::usernameKey).toString();
    login.rememberPassword = settings.value(LoginMemory::rememberKey, false).toBool();
    if (login.rememberPassword)
        login.password = readPassword(service, login.username);
    return login;
}

Expected<Success, LoginMemoryError> saveLogin(const QString &service, const QString &username,
                                              const QString &password, bool remember)
{
    const QString normalized = LoginMemory::normalizedUsername(username);
    if (remember) {
        if (!writeItem(service, normalized, password))
            return LoginMemoryError::unavailable;
    } else {
        // Not remembering must never stop a sign-in, also where the keychain
        // does not work; the flag written below keeps any item left behind
        // from ever being read.
        deleteItem(service);
    }
    QSettings settings;
    settings.setValue(LoginMemory::usernameKey, normalized);
    settings.setValue(LoginMemory::rememberKey, remember);
    return Success{};
}

Expected<Success, LoginMemoryError> forgetPassword(const QString &service)
{
    if (!deleteItem(service))
        return LoginMemoryError::unavailable;
    QSettings settings;
    settings.setValue(LoginMemory::rememberKey, false);
    return Success{};
}

} // namespace

LoginMemory &LoginMemory::shared()
{
    static LoginMemory *instance = new LoginMemory;
    return *instance;
}

LoginMemory::LoginMemory(QString service)
    : m_service(std::move(service))
{
}

QString LoginMemory::normalizedUsername(const QString &username)
{
    return username.trimmed().toLower();
}

// Each operation hands copies of its arguments to the keychain thread and
// awaits the future as a named local, never as a temporary of the await.

QCoro::Task<RememberedLogin> LoginMemory::load() const
{
    auto future = QtConcurrent::run(&keychainThread(), loadLogin, m_service);
    co_return co_await future;
}

QCoro::Task<void> LoginMemory::rememberUsername(QString username) const
{
    auto future = QtConcurrent::run(&keychainThread(), writeUsername, std::move(username));
    co_await future;
}

QCoro::Task<Expected<Success, LoginMemoryError>>
LoginMemory::save(QString username, QString password, bool remember) const
{
    auto future = QtConcurrent::run(&keychainThread(), saveLogin, m_service, std::move(username),
                                    std::move(password), remember);
    co_return co_await future;
}

QCoro::Task<Expected<Success, LoginMemoryError>> LoginMemory::forget() const
{
    auto future = QtConcurrent::run(&keychainThread(), forgetPassword, m_service);
    co_return co_await future;
}
