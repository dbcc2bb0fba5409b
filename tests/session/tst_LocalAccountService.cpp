/*
 * Exercises LocalAccountService against a real accounts file in a fresh temporary folder. It
 * drives the service's coroutine methods to completion with the awaited helper, then reads the
 * file back as raw bytes or JSON. Helpers build accounts whose salt and hash depend on the
 * username, so a record that moved or changed shows up. The cases cover the JSON layout and record
 * order, and owner-only permissions during and after writes. They also cover username clashes on
 * profile updates, refusal of malformed files, the system's own wording for write failures,
 * removal of leftover temporary copies at start-up, and concurrent starts against one file.
 */
#include "model/FileWrites.h"
#include "session/LocalAccountService.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Awaits the task and parks its value in the caller's optional, turning it into a void task that
// QCoro::waitFor can run.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::optional<T> *result)
{
    result->emplace(co_await std::move(task));
}

// Runs the task to completion on the calling thread by spinning QCoro::waitFor, then moves out the
// value keep stored, so tests can call the service's coroutines as plain functions.
template <typename T> T awaited(QCoro::Task<T> task)
{
    std::optional<T> result;
    QCoro::waitFor(keep(std::move(task), &result));
    return std::move(*result);
}

PayeeProfile person(const QString &username)
{
    PayeeProfile profile;
    profile.firstName = u"Tai Man"_s;
    profile.lastName = u"Chan"_s;
    profile.username = username;
    profile.fpsName = u"CHAN TAI MAN"_s;
    return profile;
}

// Salt and hash follow the username: the hash is 32 bytes, each equal to the name's length, so 3
// for "ann". Records of different usernames therefore differ at least in salt. The round count is
// the largest unsigned 32-bit value, 4294967295, to see it come back unchanged. An empty
// isAdministrator stands for a record written with no flag at all.
LocalAccount account(const QString &username, std::optional<bool> isAdministrator = {})
{
    LocalAccount account;
    account.profile = person(username);
    account.salt = QByteArray("salt-of-") + username.toUtf8();
    account.passwordHash = QByteArray(32, char(username.size()));
    account.rounds = 4'294'967'295u;
    account.isAdministrator = isAdministrator;
    return account;
}

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Yields the AccountError of a failed result. Success and any other error kind, such as
// AccountFileError, both give nullopt, so a nullopt here does not by itself prove success; tests
// check hasValue or the variant as well.
std::optional<AccountError> accountError(const LocalAccountResult<Success> &result)
{
    if (result.hasValue())
        return std::nullopt;
    if (const auto *error = std::get_if<AccountError>(&result.error()))
        return *error;
    return std::nullopt;
}

} // namespace

class TestLocalAccountService : public QObject {
    Q_OBJECT

private slots:
    void init();

    void missingFileMeansNoAccounts();
    void accountsRoundTripInFileOrder();
    void fileIsOwnerOnlyFromItsFirstByte();
    void olderOpenFileBecomesOwnerOnly();
    void updateProfile_data();
    void updateProfile();
    void unreadableFileFailsAndStaysUntouched_data();
    void unreadableFileFailsAndStaysUntouched();
    void fullDiskIsToldInTheSystemsWords();
    void saveCutShortIsToldInTheSystemsWords();
    void unfinishedWritesAreGoneAfterTheNextStart_data();
    void unfinishedWritesAreGoneAfterTheNextStart();
    void aSecondServiceStartingDuringSavesRefusesNone();
    void defaultLocationIsInTheUsersDataFolder();

private:
    // Held in an optional so init can replace it before every test function and data row; emplace
    // destroys the previous folder, and with it its files, first.
    std::optional<QTemporaryDir> m_folder;
    QString m_path;
};

void TestLocalAccountService::init()
{
    m_folder.emplace();
    QVERIFY(m_folder->isValid());
    // Every case works on this path inside the fresh folder; the file itself is not created here.
    m_path = m_folder->filePath(u"accounts.json"_s);
}

void TestLocalAccountService::missingFileMeansNoAccounts()
{
    LocalAccountService service(m_path);

    const auto profiles = awaited(service.profiles());
    QVERIFY(profiles.hasValue());
    QVERIFY(profiles->isEmpty());

    // With no file there is no account to update; the service reports unavailable and must not
    // create the file as a side effect.
    QCOMPARE(accountError(awaited(service.updateProfile(person(u"ann"_s)))),
             AccountError::unavailable);
    QVERIFY(!QFile::exists(m_path));
}

void TestLocalAccountService::accountsRoundTripInFileOrder()
{
    LocalAccountService service(m_path);
    // Usernames out of alphabetical order, one flagged true and one with no flag, show that
    // records keep the list's order and that an empty flag is left out of the JSON rather than
    // written as false.
    const QList<LocalAccount> accounts{account(u"zoe"_s, true), account(u"ann"_s)};
    QVERIFY(awaited(service.save(accounts)).hasValue());

    const QJsonArray array = QJsonDocument::fromJson(fileBytes(m_path)).array();
    QCOMPARE(array.size(), 2);
    QCOMPARE(array.at(0)["isAdministrator"_L1], QJsonValue(true));
    QVERIFY(!array.at(1).toObject().contains("isAdministrator"_L1));
    // Binary salts are stored as Base64 text.
    QCOMPARE(array.at(1)["salt"_L1].toString(),
             QString::fromLatin1(QByteArray("salt-of-ann").toBase64()));
    // Read back as an integer, the largest 32-bit unsigned count must come through exactly.
    QCOMPARE(array.at(1)["rounds"_L1].toInteger(), 4'294'967'295);

    const auto profiles = awaited(service.profiles());
    QVERIFY(profiles.hasValue());
    QCOMPARE(*profiles, (QList<PayeeProfile>{accounts[0].profile, accounts[1].profile}));

    // A record written without the flag comes back without it.
    QVERIFY(awaited(service.updateProfile(accounts[1].profile)).hasValue());
    QVERIFY(!QJsonDocument::fromJson(fileBytes(m_path))
                 .array()
                 .at(1)
                 .toObject()
                 .contains("isAdministrator"_L1));
}

void TestLocalAccountService::fileIsOwnerOnlyFromItsFirstByte()
{
    // Watch the folder while a large file is first written and then
    // replaced: no file in it may be readable by others at any moment, the
    // one being written included.
    std::atomic<bool> writing{true};
    std::atomic<int> exposed{0};
    const QString folder = m_folder->path();
    // Polls the folder as fast as it can until both saves finish, counting each stat that shows
    // any group or other permission bit (mask 077). Hidden files are listed too, so a dot-named
    // temporary copy is watched as well; a file that vanishes between listing and stat is skipped.
    std::thread watcher([&] {
        while (writing) {
            const QStringList names =
                QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
            for (const QString &name : names) {
                struct stat info {};
                if (::stat(QFile::encodeName(folder + u'/' + name).constData(), &info) == 0 &&
                    (info.st_mode & 077) != 0)
                    ++exposed;
            }
        }
    });
    LocalAccount large = account(u"ann"_s);
    // About 24 MB of avatar makes each write last long enough for the watcher to catch the file
    // mid-write.
    large.profile.avatarData = QByteArray(24'000'000, 'x');
    LocalAccountService service(m_path);
    const auto created = awaited(service.save({large}));
    // A second save over the existing file covers replacement, not only creation.
    const auto replaced = awaited(service.save({large, account(u"bob"_s)}));
    // Stopped only after both saves returned. Results are checked after join, because a failing
    // QVERIFY returning while the thread is still joinable would end the process.
    writing = false;
    watcher.join();

    QVERIFY(created.hasValue());
    QVERIFY(replaced.hasValue());
    QCOMPARE(exposed.load(), 0);
    // No temporary copy may remain beside the file once the saves are done.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"accounts.json"_s});
}

void TestLocalAccountService::olderOpenFileBecomesOwnerOnly()
{
    QFile old(m_path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("[]");
    old.close();
    // The old file is readable by group and others (0644) before the service touches it.
    QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ReadGroup | QFileDevice::ReadOther));

    LocalAccountService service(m_path);
    QVERIFY(awaited(service.save({account(u"ann"_s)})).hasValue());

    // After the save the file is 0600; Qt also reports the User bits because the test runs as the
    // file's owner.
    QCOMPARE(QFile::permissions(m_path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser);
}

void TestLocalAccountService::updateProfile_data()
{
    // Each row edits ann's profile to a new username. expected is the AccountError, or empty for
    // success, and storedUsername is what the file must hold afterwards. Usernames are trimmed and
    // lowercased before both the clash check and storage: "  Ann\n" is stored as "ann", and " BOB
    // " clashes with bob.
    QTest::addColumn<QString>("newUsername");
    QTest::addColumn<std::optional<AccountError>>("expected");
    QTest::addColumn<QString>("storedUsername");

    QTest::newRow("own username kept") << u"ann"_s << std::optional<AccountError>() << u"ann"_s;
    QTest::newRow("own username typed loosely")
        << u"  Ann\n"_s << std::optional<AccountError>() << u"ann"_s;
    QTest::newRow("free username") << u"anna"_s << std::optional<AccountError>() << u"anna"_s;
    QTest::newRow("another account's username")
        << u"bob"_s << std::optional(AccountError::usernameTaken) << u"ann"_s;
    QTest::newRow("another account's username typed loosely")
        << u" BOB "_s << std::optional(AccountError::usernameTaken) << u"ann"_s;
}

void TestLocalAccountService::updateProfile()
{
    QFETCH(QString, newUsername);
    QFETCH(std::optional<AccountError>, expected);
    QFETCH(QString, storedUsername);

    LocalAccountService service(m_path);
    // ann carries an explicit false flag, so the update can be seen to keep false rather than drop
    // it.
    const QList<LocalAccount> accounts{account(u"ann"_s, false), account(u"bob"_s)};
    QVERIFY(awaited(service.save(accounts)).hasValue());
    const QByteArray before = fileBytes(m_path);

    PayeeProfile edited = accounts[0].profile;
    edited.username = newUsername;
    edited.phone = u"98765432"_s;
    const auto result = awaited(service.updateProfile(edited));

    QCOMPARE(accountError(result), expected);
    if (expected) {
        // A refused update leaves the file byte for byte as it was.
        QCOMPARE(fileBytes(m_path), before);
        return;
    }
    QVERIFY(result.hasValue());
    const QJsonArray array = QJsonDocument::fromJson(fileBytes(m_path)).array();
    // Decoded with LocalAccount::fromJson rather than compared as JSON, so each field's value is
    // checked.
    const auto reread =
        decodeJsonObject<LocalAccount>(array.at(0).toObject(), LocalAccount::fromJson);
    QVERIFY(reread.hasValue());
    QCOMPARE(reread->profile.username, storedUsername);
    QCOMPARE(reread->profile.phone, u"98765432"_s);
    // Only the profile changes: salt, hash, rounds and the flag stay as saved.
    QCOMPARE(reread->salt, accounts[0].salt);
    QCOMPARE(reread->passwordHash, accounts[0].passwordHash);
    QCOMPARE(reread->rounds, accounts[0].rounds);
    QCOMPARE(reread->isAdministrator, std::optional(false));
    // bob's record must be exactly the JSON toJson gives for it, untouched by the edit of ann.
    QCOMPARE(array.at(1).toObject(), accounts[1].toJson());
}

void TestLocalAccountService::unreadableFileFailsAndStaysUntouched_data()
{
    // Each row is a file the service must refuse: bad JSON, a top-level object, a record missing
    // its salt, and a round count of 4294967296, one past the largest 32-bit unsigned value.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("accounts");
    QTest::newRow("object instead of array") << QByteArray("{}");
    QTest::newRow("record without salt") << QByteArray(
        R"([{"profile":{"firstName":"A","lastName":"B","studentNumber":"1","phone":"2"},)"
        R"("passwordHash":"AA==","rounds":1}])");
    QTest::newRow("rounds beyond 32 bits") << QByteArray(
        R"([{"profile":{"firstName":"A","lastName":"B","studentNumber":"1","phone":"2"},)"
        R"("salt":"AA==","passwordHash":"AA==","rounds":4294967296}])");
}

void TestLocalAccountService::unreadableFileFailsAndStaysUntouched()
{
    QFETCH(QByteArray, content);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    LocalAccountService service(m_path);
    const auto profiles = awaited(service.profiles());
    QVERIFY(!profiles.hasValue());
    QVERIFY(std::holds_alternative<AccountFileError>(profiles.error()));

    // updateProfile must fail on the same file with the file error rather than overwrite it.
    const auto updated = awaited(service.updateProfile(person(u"ann"_s)));
    QVERIFY(!updated.hasValue());
    QVERIFY(std::holds_alternative<AccountFileError>(updated.error()));
    QCOMPARE(fileBytes(m_path), content);
}

void TestLocalAccountService::fullDiskIsToldInTheSystemsWords()
{
    // A device that is always full: every write is refused for want of
    // space.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    QVERIFY(full >= 0);
    // writeWhole returns the failure's reason as text; the test expects exactly the C library's
    // message for ENOSPC in the local encoding.
    const std::optional<QString> failed =
        FileWrites::writeWhole(full, Json::write(Json::array(QList{account(u"ann"_s)})));
    ::close(full);
    QCOMPARE(failed, QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

void TestLocalAccountService::saveCutShortIsToldInTheSystemsWords()
{
    LocalAccountService service(m_path);
    QVERIFY(awaited(service.save({account(u"ann"_s)})).hasValue());
    const QByteArray saved = fileBytes(m_path);
    QList<LocalAccount> many;
    // 200 records give well over 8192 bytes, twice the 4096-byte limit set below, so the save
    // cannot complete.
    for (int i = 0; i < 200; ++i)
        many.append(account(u"member%1"_s.arg(i)));
    QVERIFY(Json::write(Json::array(many)).size() > 8192);

    // The system lets a file grow to 4 KB and no further, as a disk that
    // fills up midway does: the first write is taken in part, the next one
    // refused with the system's reason.
    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    // Growing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it
    // makes the write fail with EFBIG instead.
    const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    const auto result = awaited(service.save(many));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signalBefore);

    QVERIFY(!result.hasValue());
    const auto *error = std::get_if<AccountFileError>(&result.error());
    QVERIFY(error);
    QCOMPARE(error->reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    // The failed save must leave the earlier file intact and remove its partial copy.
    QCOMPARE(fileBytes(m_path), saved);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"accounts.json"_s});
}

void TestLocalAccountService::unfinishedWritesAreGoneAfterTheNextStart_data()
{
    // Only a hidden name made of ".accounts.json.saving-" plus exactly six letters or digits
    // counts as a leftover; every other row is a near-miss that must survive.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    QTest::newRow("an unfinished write") << u".accounts.json.saving-Ab12Cd"_s << true;
    // The user's own files beside it, however close their names come.
    QTest::newRow("a backup") << u"accounts.json.backup"_s << false;
    QTest::newRow("a hidden backup") << u".accounts.json.backup"_s << false;
    QTest::newRow("an old copy") << u"accounts.json.old"_s << false;
    QTest::newRow("six letters or digits") << u"accounts.json.xYz789"_s << false;
    QTest::newRow("a longer ending") << u".accounts.json.saving-Ab12Cd3"_s << false;
    QTest::newRow("a shorter ending") << u".accounts.json.saving-Ab12C"_s << false;
    QTest::newRow("a further ending") << u".accounts.json.saving-Ab12Cd.txt"_s << false;
    QTest::newRow("a trailing line break") << u".accounts.json.saving-Ab12Cd\n"_s << false;
    QTest::newRow("not hidden") << u"accounts.json.saving-Ab12Cd"_s << false;
    QTest::newRow("another file's") << u".workspace.json.saving-Ab12Cd"_s << false;
    QTest::newRow("another file") << u"notes.txt"_s << false;
}

void TestLocalAccountService::unfinishedWritesAreGoneAfterTheNextStart()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    const LocalAccount ann = account(u"ann"_s);
    {
        // This service is destroyed at the end of the block, so the leftover is placed while no
        // service runs and the next one meets it when it starts.
        LocalAccountService earlier(m_path);
        QVERIFY(awaited(earlier.save({ann})).hasValue());
    }
    // What a write cut short by a kill leaves beside the file: a whole copy
    // of the accounts, salts and hashes included.
    const QString leftover = m_folder->filePath(name);
    {
        QFile copy(leftover);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(fileBytes(m_path));
    }
    const QByteArray saved = fileBytes(m_path);

    // By the time profiles() has returned the leftover must be gone, while the real file's bytes
    // stay the same.
    LocalAccountService service(m_path);
    const auto profiles = awaited(service.profiles());
    QVERIFY(profiles.hasValue());
    QCOMPARE(*profiles, QList<PayeeProfile>{ann.profile});
    QCOMPARE(QFile::exists(leftover), !removed);
    QCOMPARE(fileBytes(m_path), saved);
}

void TestLocalAccountService::aSecondServiceStartingDuringSavesRefusesNone()
{
    // A second instance of the app starts its own service over the same
    // file, again and again, while the first one saves: its start-up
    // clean-up must never take a copy the first one is about to put in place.
    LocalAccountService first(m_path);
    std::atomic<bool> saving{true};
    std::atomic<int> starts{0};
    // Each pass builds a new service, reads profiles and drops it, so start-up runs over and over;
    // only successful reads are counted.
    const auto startAgainAndAgain = [&] {
        while (saving) {
            LocalAccountService another(m_path);
            const auto profiles = awaited(another.profiles());
            if (profiles.hasValue())
                ++starts;
        }
    };
    // Several at once, so that a start meets a save often enough to show.
    std::thread second(startAgainAndAgain);
    std::thread third(startAgainAndAgain);
    QStringList refusals;
    QList<LocalAccount> accounts;
    // Each of 600 saves writes a fresh pair of records. A failure is logged with its reason
    // instead of stopping the loop, so one run reports every refusal.
    for (int i = 0; i < 600; ++i) {
        accounts = {account(u"ann"_s), account(u"user%1"_s.arg(i))};
        const auto saved = awaited(first.save(accounts));
        if (saved.hasValue())
            continue;
        const auto *error = std::get_if<AccountFileError>(&saved.error());
        refusals.append(u"save %1: %2"_s.arg(i).arg(error ? error->reason : u"?"_s));
    }
    saving = false;
    second.join();
    third.join();

    // A count above zero shows the other threads really did start services while the saves ran.
    QVERIFY(starts > 0);
    QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(u"; "_s)));
    const auto profiles = awaited(first.profiles());
    QVERIFY(profiles.hasValue());
    // The file holds the last pair saved.
    QCOMPARE(*profiles, (QList<PayeeProfile>{accounts[0].profile, accounts[1].profile}));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"accounts.json"_s});
}

void TestLocalAccountService::defaultLocationIsInTheUsersDataFolder()
{
    // Constructed with no path, the service picks its default file.
    LocalAccountService service;
    const auto path = awaited(service.accountsURL());
    QVERIFY(path.hasValue());
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(u"SelvaranthePrototype"_s);
    QCOMPARE(*path, QDir(folder).filePath(u"accounts.json"_s));
    // The folder must exist once the path has been asked for.
    QVERIFY(QFileInfo(folder).isDir());
}

QTEST_GUILESS_MAIN(TestLocalAccountService)
#include "tst_LocalAccountService.moc"
