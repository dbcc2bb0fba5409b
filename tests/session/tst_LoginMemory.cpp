/*
 * Exercises the shared LoginMemory against the session's real Secret Service. The username and the
 * remember flag live in QSettings and the password in a keyring item; secret-tool, a separate
 * client, checks what the keyring actually holds. init clears both stores before every case,
 * because all cases share one LoginMemory::shared() instance and the same keyring item. Two cases
 * rerun this binary as a child with the scenario variable set: one with no reachable session bus,
 * one with a private keyring that it then locks. Each passes only if the child's scenario function
 * itself passed.
 */
#include "session/LoginMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Set in the environment of the child processes that run one scenario away
// from the suite's keyring.
constexpr auto scenarioVariable = "VESTRANO_LOGIN_MEMORY_SCENARIO";

// Awaits the task and parks its value in the caller's optional, turning it into a void task
// waitFor can run.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::optional<T> *result)
{
    result->emplace(co_await std::move(task));
}

// Runs the task to completion on this thread by spinning QCoro::waitFor, then moves out the stored
// value.
template <typename T> T awaited(QCoro::Task<T> task)
{
    std::optional<T> result;
    QCoro::waitFor(keep(std::move(task), &result));
    return std::move(*result);
}

// Overload for tasks with no value, which waitFor can run directly.
void awaited(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

struct ToolResult {
    // Stays -1 when the tool could not be started.
    int exitCode = -1;
    QByteArray output;
    // secret-tool's search writes the items' attributes here.
    QByteArray errors;
};

// secret-tool talks to the same Secret Service the code under test uses,
// but through its own client, so it shows what the keyring really holds.
ToolResult secretTool(const QStringList &arguments, const QByteArray &input = {})
{
    // Writes input to the tool's stdin and closes it; store reads that input as the secret. A tool
    // that cannot start gives a default ToolResult, and a running one is waited on for up to 30
    // seconds.
    QProcess process;
    process.start(u"secret-tool"_s, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30'000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QStringList itemAttributes(const QString &service)
{
    // Pairs for secret-tool: user set to LoginMemory::account and server set to the service name,
    // the two attributes the item is found by.
    return {u"user"_s, QString(LoginMemory::account), u"server"_s, service};
}

ToolResult lookupItem(const QString &service)
{
    return secretTool(QStringList{u"lookup"_s} + itemAttributes(service));
}

void clearItem(const QString &service)
{
    secretTool(QStringList{u"clear"_s} + itemAttributes(service));
}

// Files an item the way earlier versions of the app did (through a keychain
// library, under that library's schema and label), with any content.
bool storeRawItem(const QString &service, const QByteArray &content)
{
    // Adds schema and type attributes and the label "test" to the usual two, so the item differs
    // in label and schema from the items the app files itself.
    return secretTool(QStringList{u"store"_s, u"--label=test"_s, u"xdg:schema"_s,
                                  u"org.qt.keychain"_s, u"type"_s, u"plaintext"_s} +
                          itemAttributes(service),
                      content)
               .exitCode == 0;
}

// What secret-tool shows of every item under the service's attributes,
// one map per item ("label", "schema", ...), the secret left out.
QList<QMap<QString, QString>> searchItems(const QString &service)
{
    const ToolResult result =
        secretTool(QStringList{u"search"_s, u"--all"_s} + itemAttributes(service));
    QList<QMap<QString, QString>> items;
    // A line starting with "[" opens a new item, and later "key = value" lines fill it. Lines
    // before the first item and the secret line are skipped, and the value is the text after the
    // three characters " = ".
    for (const QByteArray &line : result.output.split('\n')) {
        if (line.startsWith('['))
            items.append(QMap<QString, QString>());
        const qsizetype equals = line.indexOf(" = ");
        if (equals < 0 || items.isEmpty() || line.startsWith("secret = "))
            continue;
        items.last().insert(QString::fromUtf8(line.left(equals)),
                            QString::fromUtf8(line.mid(equals + 3)));
    }
    return items;
}

// The attributes of the items under the service's attributes, as
// "name=value", sorted.
QStringList searchedAttributes(const QString &service)
{
    const ToolResult result =
        secretTool(QStringList{u"search"_s, u"--all"_s} + itemAttributes(service));
    QStringList attributes;
    // Attribute lines read like "attribute.user = last-login"; dropping the ten characters of
    // "attribute." and the spaces around "=" gives "user=last-login". Sorting makes the list
    // independent of print order.
    for (const QByteArray &line : result.errors.split('\n')) {
        if (line.startsWith("attribute."))
            attributes.append(QString::fromUtf8(line.mid(10)).replace(u" = "_s, u"="_s));
    }
    attributes.sort();
    return attributes;
}

QVariant setting(QLatin1StringView key)
{
    // A fresh QSettings each call, so it reads what LoginMemory wrote through its own.
    return QSettings().value(key);
}

void clearSettings()
{
    // Removes only the two keys LoginMemory uses.
    QSettings settings;
    settings.remove(LoginMemory::usernameKey);
    settings.remove(LoginMemory::rememberKey);
}

// A child run of this test binary: one scenario function, its own settings.
QProcessEnvironment childEnvironment(const QTemporaryDir &scratch, const QString &scenario)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(scenarioVariable), scenario);
    // On Linux QSettings keeps its files under XDG_CONFIG_HOME, so the child's settings land in
    // the scratch folder and not in the user's.
    environment.insert(u"XDG_CONFIG_HOME"_s, scratch.filePath(u"config"_s));
    return environment;
}

} // namespace

class TestLoginMemory : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void rememberedPasswordIsStoredForTheNormalisedUsername();
    void laterSaveReplacesTheOneItem_data();
    void laterSaveReplacesTheOneItem();
    void saveWithoutRememberRemovesTheItem_data();
    void saveWithoutRememberRemovesTheItem();
    void passwordOfAnotherUsernameIsNotReturned();
    void forgetKeepsTheUsername();
    void unreadableItemGivesNoPassword_data();
    void unreadableItemGivesNoPassword();
    void flagOffNeverReadsTheKeychain();

    void withoutSecretService();
    void withLockedKeyring();

    // Run only inside the child processes started above.
    void noSecretServiceScenario();
    void lockedKeyringScenario();

private:
    // Every case uses this one process-wide instance, which is why init clears the settings and
    // the item first.
    LoginMemory &memory() { return LoginMemory::shared(); }
    QString service() { return memory().service(); }
};

void TestLoginMemory::init()
{
    clearSettings();
    clearItem(service());
}

void TestLoginMemory::cleanupTestCase()
{
    clearSettings();
    clearItem(service());
}

void TestLoginMemory::rememberedPasswordIsStoredForTheNormalisedUsername()
{
    QCOMPARE(service(), u"Selvaranthe.remembered-login"_s);
    // The username is trimmed and lowercased, so "ann.lee" is stored; the password keeps its
    // spaces exactly.
    const auto saved = awaited(memory().save(u"  Ann.Lee \n"_s, u" pa ss "_s, true));
    QVERIFY(saved.hasValue());

    QCOMPARE(setting(LoginMemory::usernameKey).toString(), u"ann.lee"_s);
    QCOMPARE(setting(LoginMemory::rememberKey).toBool(), true);

    const ToolResult item = lookupItem(service());
    QCOMPARE(item.exitCode, 0);
    // The secret is a JSON object holding the normalised username and the password, with no other
    // keys.
    const QJsonObject stored = QJsonDocument::fromJson(item.output).object();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.value("username"_L1).toString(), u"ann.lee"_s);
    QCOMPARE(stored.value("password"_L1).toString(), u" pa ss "_s);

    const RememberedLogin login = awaited(memory().load());
    QCOMPARE(login, (RememberedLogin{u"ann.lee"_s, true, u" pa ss "_s}));

    // The keychain manager shows it by its label, and it carries the
    // service and the account and nothing else.
    const QList<QMap<QString, QString>> items = searchItems(service());
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().value(u"label"_s), u"记住密码"_s);
    // Only server and user are attached; no schema or other attribute appears.
    QCOMPARE(searchedAttributes(service()),
             (QStringList{u"server=Selvaranthe.remembered-login"_s, u"user=last-login"_s}));
}

void TestLoginMemory::laterSaveReplacesTheOneItem_data()
{
    QTest::addColumn<bool>("filedByEarlierVersion");
    QTest::newRow("saved before by this version") << false;
    QTest::newRow("filed by an earlier version") << true;
}

void TestLoginMemory::laterSaveReplacesTheOneItem()
{
    QFETCH(bool, filedByEarlierVersion);
    // An item from storeRawItem carries another label and schema, yet the later save must still
    // leave a single item, with the app's label and the new password.
    if (filedByEarlierVersion)
        QVERIFY(storeRawItem(service(), R"({"username":"ann","password":"first"})"));
    else
        QVERIFY(awaited(memory().save(u"ann"_s, u"first"_s, true)).hasValue());
    QVERIFY(awaited(memory().save(u"ann"_s, u"second"_s, true)).hasValue());

    const QList<QMap<QString, QString>> items = searchItems(service());
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().value(u"label"_s), u"记住密码"_s);
    QCOMPARE(awaited(memory().load()).password, u"second"_s);
}

void TestLoginMemory::saveWithoutRememberRemovesTheItem_data()
{
    QTest::addColumn<bool>("itemBefore");
    QTest::newRow("an item was remembered") << true;
    QTest::newRow("nothing was remembered") << false;
}

void TestLoginMemory::saveWithoutRememberRemovesTheItem()
{
    QFETCH(bool, itemBefore);
    if (itemBefore)
        QVERIFY(awaited(memory().save(u"ann"_s, u"secret"_s, true)).hasValue());

    // A save with remember off deletes any item, turns the flag off and still stores the new
    // username, normalised to "bob". With nothing stored before, there is nothing to delete and
    // the save still succeeds.
    QVERIFY(awaited(memory().save(u" Bob"_s, u"other"_s, false)).hasValue());

    QVERIFY(lookupItem(service()).exitCode != 0);
    QCOMPARE(setting(LoginMemory::rememberKey).toBool(), false);
    QCOMPARE(awaited(memory().load()), (RememberedLogin{u"bob"_s, false, {}}));
}

void TestLoginMemory::passwordOfAnotherUsernameIsNotReturned()
{
    // A registration remembers its username only; the item still belongs
    // to the account signed in before.
    QVERIFY(awaited(memory().save(u"ann"_s, u"secret"_s, true)).hasValue());
    // The item still names ann, so load, now for carol, gets no password even though the flag
    // stays on.
    awaited(memory().rememberUsername(u" Carol "_s));

    QCOMPARE(awaited(memory().load()), (RememberedLogin{u"carol"_s, true, {}}));
    QCOMPARE(lookupItem(service()).exitCode, 0);
}

void TestLoginMemory::forgetKeepsTheUsername()
{
    QVERIFY(awaited(memory().save(u"ann"_s, u"secret"_s, true)).hasValue());

    // forget deletes the item and clears the flag but keeps the last username.
    QVERIFY(awaited(memory().forget()).hasValue());

    QVERIFY(lookupItem(service()).exitCode != 0);
    QCOMPARE(awaited(memory().load()), (RememberedLogin{u"ann"_s, false, {}}));
    // Forgetting again finds no item, which is not a failure.
    QVERIFY(awaited(memory().forget()).hasValue());
}

void TestLoginMemory::unreadableItemGivesNoPassword_data()
{
    // Each row is an item load must not accept: not JSON, not an object, no password, a password
    // that is not a string, or a username differing only in case. The last row shows the stored
    // username is compared exactly with the normalised one.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("secret");
    QTest::newRow("JSON array") << QByteArray(R"(["ann","secret"])");
    QTest::newRow("no password") << QByteArray(R"({"username":"ann"})");
    QTest::newRow("password not text") << QByteArray(R"({"username":"ann","password":7})");
    QTest::newRow("username differs in case")
        << QByteArray(R"({"username":"Ann","password":"secret"})");
}

void TestLoginMemory::unreadableItemGivesNoPassword()
{
    QFETCH(QByteArray, content);
    awaited(memory().rememberUsername(u"ann"_s));
    // The flag is set directly, because a save would write a proper item over the raw one.
    QSettings().setValue(LoginMemory::rememberKey, true);
    QVERIFY(storeRawItem(service(), content));

    QCOMPARE(awaited(memory().load()), (RememberedLogin{u"ann"_s, true, {}}));

    // The same item with proper content is read, so the rows above fail for
    // their content alone.
    QVERIFY(storeRawItem(service(), R"({"username":"ann","password":"secret"})"));
    QCOMPARE(awaited(memory().load()).password, u"secret"_s);
}

void TestLoginMemory::flagOffNeverReadsTheKeychain()
{
    QVERIFY(awaited(memory().save(u"ann"_s, u"secret"_s, true)).hasValue());
    // The item stays in the keyring; only the flag is turned off, and with it load returns no
    // password.
    QSettings().setValue(LoginMemory::rememberKey, false);

    QCOMPARE(awaited(memory().load()), (RememberedLogin{u"ann"_s, false, {}}));
}

void TestLoginMemory::withoutSecretService()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QProcessEnvironment environment = childEnvironment(scratch, u"noSecretService"_s);
    // A bus address pointing at a socket that does not exist, so every keychain call fails to
    // connect.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s,
                       u"unix:path="_s + scratch.filePath(u"no-bus"_s));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument makes QTest run only that one function in the child.
    child.start(QCoreApplication::applicationFilePath(), {u"noSecretServiceScenario"_s});
    QVERIFY(child.waitForFinished(120'000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    // Exit code 0 would also follow a skip, so the PASS line proves the scenario really ran.
    QVERIFY2(output.contains("PASS   : TestLoginMemory::noSecretServiceScenario()"),
             output.constData());
}

void TestLoginMemory::withLockedKeyring()
{
    // A keyring of its own, so that locking it leaves the suite's alone.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QVERIFY(QDir(scratch.path()).mkpath(u"data"_s));
    QVERIFY(QDir(scratch.path()).mkpath(u"runtime"_s));
    // XDG_RUNTIME_DIR must be owner-only under the XDG base directory rules.
    QFile::setPermissions(scratch.filePath(u"runtime"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = childEnvironment(scratch, u"lockedKeyring"_s);
    environment.insert(u"XDG_DATA_HOME"_s, scratch.filePath(u"data"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, scratch.filePath(u"runtime"_s));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // dbus-run-session gives the child a private session bus. bash starts a keyring daemon on it,
    // which takes its password from stdin and unlocks its login keyring in the scratch data
    // folder. bash then execs the test binary, which bash -c receives as $0.
    child.start(u"dbus-run-session"_s,
                {u"--"_s, u"bash"_s, u"-c"_s,
                 u"echo -n locked-test | gnome-keyring-daemon --unlock --components=secrets "
                 u">/dev/null 2>&1; exec \"$0\" lockedKeyringScenario"_s,
                 QCoreApplication::applicationFilePath()});
    QVERIFY(child.waitForFinished(120'000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("PASS   : TestLoginMemory::lockedKeyringScenario()"),
             output.constData());
    // The bus logs every service it starts; the keyring's unlock dialog is
    // one of them.
    QVERIFY2(!output.contains("SystemPrompter"), output.constData());
}

void TestLoginMemory::noSecretServiceScenario()
{
    // In the normal suite run the variable is unset, so this function skips.
    if (qgetenv(scenarioVariable) != "noSecretService")
        QSKIP("runs in the child process that withoutSecretService starts");

    // Timed from the start, so all the keychain calls below together must finish within 10
    // seconds.
    QElapsedTimer elapsed;
    elapsed.start();

    // Not remembering works without a keychain, so sign-in does too.
    QVERIFY(awaited(memory().save(u"Ann"_s, u"secret"_s, false)).hasValue());
    QCOMPARE(awaited(memory().load()), (RememberedLogin{u"ann"_s, false, {}}));

    // Remembering cannot be done; nothing of it is written.
    QCOMPARE(awaited(memory().save(u"bob"_s, u"secret"_s, true)).error(),
             LoginMemoryError::unavailable);
    QCOMPARE(setting(LoginMemory::usernameKey).toString(), u"ann"_s);

    // A flag left on from a machine that had a keyring reads as no password.
    QSettings().setValue(LoginMemory::rememberKey, true);
    QCOMPARE(awaited(memory().load()), (RememberedLogin{u"ann"_s, true, {}}));

    QVERIFY2(elapsed.elapsed() < 10'000, "an unreachable keychain must fail fast");
}

void TestLoginMemory::lockedKeyringScenario()
{
    if (qgetenv(scenarioVariable) != "lockedKeyring")
        QSKIP("runs in the child process that withLockedKeyring starts");

    QVERIFY(awaited(memory().save(u"ann"_s, u"secret"_s, true)).hasValue());
    QCOMPARE(awaited(memory().load()).password, u"secret"_s);

    QProcess lock;
    // Locks the login collection through the Secret Service's own Lock method, bypassing
    // LoginMemory.
    lock.start(u"gdbus"_s, {u"call"_s, u"--session"_s, u"--dest"_s, u"org.freedesktop.secrets"_s,
                            u"--object-path"_s, u"/org/freedesktop/secrets"_s, u"--method"_s,
                            u"org.freedesktop.Secret.Service.Lock"_s,
                            u"[objectpath '/org/freedesktop/secrets/collection/login']"_s});
    QVERIFY(lock.waitForFinished(30'000));
    QCOMPARE(lock.exitCode(), 0);

    QElapsedTimer elapsed;
    elapsed.start();
    // Reading the locked item must neither wait on an unlock prompt nor take long; it yields no
    // password, while username and flag still come from the settings.
    QCOMPARE(awaited(memory().load()), (RememberedLogin{u"ann"_s, true, {}}));
    QVERIFY(elapsed.elapsed() < 10'000);

    // Signing in without remembering still succeeds while the keyring is
    // locked, and the old item is never read back.
    QVERIFY(awaited(memory().save(u"ann"_s, u"other"_s, false)).hasValue());
    QCOMPARE(awaited(memory().load()), (RememberedLogin{u"ann"_s, false, {}}));
}

QTEST_GUILESS_MAIN(TestLoginMemory)
#include "tst_LoginMemory.moc"
