#include "session/LoginMemory.h"

#include "model/Json.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QJsonObject>
#include <QMap>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <qt6keychain/keychain.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A read that would need the user never gets that far (see itemIsUnlocked),
// so reads are quick or broken; writes may wait for the keyring's own unlock
// prompt, which the user answers.
constexpr int readTimeoutMs = 15'000;
constexpr int writeTimeoutMs = 120'000;
constexpr int searchTimeoutMs = 5'000;

// The one thread on which every keychain job and every settings write of the
// remembered login runs. Never released: the keychain library keeps its job
// queue in an object bound to the thread that first used it.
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

struct JobOutcome {
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// Runs one keychain job to its end on the keychain thread. A job that outlives
// its timeout is left to delete itself when it finishes; the library still
// holds it until then.
JobOutcome runJob(std::unique_ptr<QKeychain::Job> job, int timeoutMs)
{
    JobOutcome outcome;
    QEventLoop loop;
    bool finished = false;
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        finished = true;
        outcome.error = done->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            outcome.data = read->binaryData();
        loop.quit();
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    job->start();
    loop.exec();
    if (!finished) {
        QKeychain::Job *running = job.release();
        QObject::disconnect(running, nullptr, &loop, nullptr);
        QObject::connect(running, &QKeychain::Job::finished, running, &QObject::deleteLater);
    }
    return outcome;
}

// Whether the Secret Service holds the item unlocked. Reading a locked item
// through the keychain library makes the keyring ask the user to unlock it;
// the remembered password is not worth a prompt at launch, so a locked,
// missing or unreachable service reads as no password.
bool itemIsUnlocked(const QString &service)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    using Attributes = QMap<QString, QString>;
    static const bool registered = [] {
        qDBusRegisterMetaType<Attributes>();
        return true;
    }();
    Q_UNUSED(registered);
    // The attributes under which the keychain library files its items.
    const Attributes attributes{{u"user"_s, QString(LoginMemory::account)}, {u"server"_s, service}};
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                       u"org.freedesktop.Secret.Service"_s, u"SearchItems"_s);
    call << QVariant::fromValue(attributes);
    const QDBusMessage reply = bus.call(call, QDBus::Block, searchTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().constFirst());
    return !unlocked.isEmpty();
}

// The password of the item, or nothing when it is absent, unreadable, not
// two-member JSON, or belongs to another username.
QString readPassword(const QString &service, const QString &username)
{
    if (!itemIsUnlocked(service))
        return {};
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    job->setKey(QString(LoginMemory::account));
    JobOutcome outcome = runJob(std::move(job), readTimeoutMs);
    if (outcome.error != QKeychain::NoError)
        return {};
    struct Stored {
        QString username;
        QString password;
    };
    auto stored = decodeJson<Stored>(outcome.data, [](const JsonReader &reader) {
        return Stored{reader.string("username"_L1), reader.string("password"_L1)};
    });
    outcome.data.fill('\0');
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
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setKey(QString(LoginMemory::account));
    job->setTextData(QString::fromUtf8(data));
    data.fill('\0');
    // The library replaces an existing item with the same attributes, so
    // the first save adds the item and later ones update it in place.
    return runJob(std::move(job), writeTimeoutMs).error == QKeychain::NoError;
}

bool deleteItem(const QString &service)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
    job->setKey(QString(LoginMemory::account));
    const QKeychain::Error error = runJob(std::move(job), writeTimeoutMs).error;
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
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
