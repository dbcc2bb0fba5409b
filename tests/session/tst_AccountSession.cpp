#include "session/AccountSession.h"

#include "cloud/CloudAPI.h"
#include "model/Formatters.h"
#include "session/LoginMemory.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::await;

namespace {

constexpr auto scenarioVariable = "VESTRANO_SESSION_SCENARIO";
// Leading and trailing spaces check that the password is sent and remembered unchanged, while the
// username is trimmed.
const QString password = u" correct horse 1 "_s;

// The suite's own keychain item, apart from the app's.
const QString testService = u"Selvaranthe.remembered-login.session-tests"_s;

// Removes both settings keys and the keychain entry, and ignores the result of forget, so each
// test starts with nothing remembered.
void clearRemembered(LoginMemory &memory)
{
    QSettings settings;
    settings.remove(LoginMemory::usernameKey);
    settings.remove(LoginMemory::rememberKey);
    (void)await(memory.forget());
}

// Whether a signal fired in the spy's lifetime at all.
int emissions(const QSignalSpy &spy)
{
    // Returns the full count, so tests can assert exactly 0 or 1 emissions.
    return int(spy.count());
}

} // namespace

class TestAccountSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signInOpensTheCloudWorkspace();
    void signInRemembersTheBackendsUsername();
    void signInFailureShowsTheBackendsText();
    void pendingDeletionWaitsForTheUsersChoice();
    void restoreSignsIn();
    void failedRestoreHasClearedThePendingRestore();
    void keepDeletionSaysWhenItTakesEffect();
    void withoutPendingRestoreNothingChanges();
    void expiryClosesOnlyTheCurrentClientsWorkspace();
    void expiryHookDoesNotKeepTheSessionAlive();
    void signOutWhileSavingChangesNothing();
    void requestedSignOutWaitsForTheRunningSave();
    void cloudSignOutClosesFirstThenRemembersAndLogsOut();
    void guestSessionAndItsSignOut();
    void workspaceFetchTimingOutLeavesTheSessionSignedOut_data();
    void workspaceFetchTimingOutLeavesTheSessionSignedOut();

    void withoutSecretService();
    // Run only inside the child process started above.
    void noSecretServiceScenario();

private:
    // Signs in `m_session` as alice.
    void signIn(bool remember = false);
    [[nodiscard]] std::shared_ptr<CloudAPI> signedInClient();

    // Lives for the whole suite and serves as XDG_DATA_HOME.
    QTemporaryDir m_home;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<LoginMemory> m_memory;
    // Holds m_memory by reference, so it must be destroyed before the memory; cleanup resets it
    // first.
    std::unique_ptr<AccountSession> m_session;
    FakeBackend::Account m_alice;
};

void TestAccountSession::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The file cache and the local files stay in this test's own folder.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    m_memory = std::make_unique<LoginMemory>(testService);
}

void TestAccountSession::init()
{
    m_backend = std::make_unique<FakeBackend>();
    // With no captcha required, sign-ins succeed while the last two arguments of login are left
    // empty.
    m_backend->setCaptchaRequired(false);
    m_alice = m_backend->addUser(u"alice"_s, password);
    // Points the API URL variable at this test's backend before the session is created.
    qputenv("VESTRANO_API_URL", m_backend->baseURL().toString().toUtf8());
    // Clears what earlier tests remembered, so load() results reflect only the current test.
    clearRemembered(*m_memory);
    m_session = std::make_unique<AccountSession>(*m_memory);
}

void TestAccountSession::cleanup()
{
    m_session.reset();
    // Let dropped stores and finished sign-out tasks go before the backend.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_backend.reset();
}

void TestAccountSession::signIn(bool remember)
{
    // remember is passed through to login. On failure the message shows the session's error text.
    await(m_session->login(m_alice.username, password, remember, QString(), QString()));
    QVERIFY2(m_session->workspace(), qPrintable(m_session->error()));
}

// Builds a client separate from the session, holding a freshly issued token, so tests can start
// cloud sessions directly and keep older clients around.
std::shared_ptr<CloudAPI> TestAccountSession::signedInClient()
{
    auto client = CloudAPI::create(m_backend->baseURL());
    client->setToken(m_backend->issueToken(m_alice.username));
    return client;
}

void TestAccountSession::signInOpensTheCloudWorkspace()
{
    QSignalSpy busy(m_session.get(), &AccountSession::busyChanged);
    QList<bool> busyValues;
    // Records busy() at each change; a successful sign-in must flip it exactly twice, true then
    // false.
    connect(m_session.get(), &AccountSession::busyChanged, this,
            [&] { busyValues.append(m_session->busy()); });
    // A successful sign-in must clear this earlier text.
    m_session->setError(u"an earlier message"_s);

    await(m_session->login(u"  Alice \n"_s, password, true, QString(), QString()));

    WorkspaceStore *store = m_session->workspace();
    QVERIFY2(store, qPrintable(m_session->error()));
    QCOMPARE(busyValues, (QList<bool>{true, false}));
    QCOMPARE(m_session->error(), QString());
    QVERIFY(!m_session->isGuest());
    QVERIFY(!m_session->guestURL());
    QVERIFY(store->cloudAPI());
    QVERIFY(store->cloudAPI()->token());
    // The store's client holds a token that the backend currently accepts.
    QVERIFY(m_backend->isTokenValid(*store->cloudAPI()->token()));
    QCOMPARE(store->profile().accountID, m_alice.accountID);
    QVERIFY(!store->isGuest());
    // The typed name went out trimmed and lower-cased, the password unchanged.
    const auto logins = m_backend->requests(u"POST"_s, u"v1/auth/login"_s);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().json().value("username"_L1).toString(), u"alice"_s);
    QVERIFY(logins.first().json().value("password"_L1).toString() == password);

    // Remembering with true stores the normalized username and the exact password.
    const RememberedLogin remembered = await(m_memory->load());
    QCOMPARE(remembered.username, u"alice"_s);
    QVERIFY(remembered.rememberPassword);
    QVERIFY(remembered.password == password);
}

void TestAccountSession::signInRemembersTheBackendsUsername()
{
    // The backend knows the account by another name than the one typed.
    QJsonObject envelope = m_backend->envelope(m_alice.username);
    QJsonObject snapshot = envelope.value("snapshot"_L1).toObject();
    QJsonObject profile = snapshot.value("profile"_L1).toObject();
    profile.insert("username"_L1, u"alice.chan"_s);
    snapshot.insert("profile"_L1, profile);
    envelope.insert("snapshot"_L1, snapshot);
    // fail() here serves a 200 reply carrying the edited envelope, so the workspace fetch returns
    // the other username.
    m_backend->fail(u"GET"_s, u"v1/workspace"_s,
                    FakeReply(200, QJsonDocument(envelope).toJson(QJsonDocument::Compact)));

    signIn(true);

    const RememberedLogin remembered = await(m_memory->load());
    // The name remembered is the backend profile's, not the one typed at login.
    QCOMPARE(remembered.username, u"alice.chan"_s);
    QVERIFY(remembered.password == password);
}

void TestAccountSession::signInFailureShowsTheBackendsText()
{
    // Remembered beforehand, to show that a failed login leaves the memory unchanged.
    await(m_memory->rememberUsername(u"bob"_s));

    await(m_session->login(u"alice"_s, u"wrong"_s, true, QString(), QString()));

    QVERIFY(!m_session->workspace());
    // The backend's own error text is shown as it is.
    QCOMPARE(m_session->error(), u"用户名或密码错误。"_s);
    QVERIFY(!m_session->busy());
    QVERIFY(!m_session->pendingRestore());
    QCOMPARE(await(m_memory->load()).username, u"bob"_s);
}

void TestAccountSession::pendingDeletionWaitsForTheUsersChoice()
{
    m_backend->setPendingDeletion(m_alice.username, 1.8e9, u"ticket-42"_s);

    await(m_session->login(u" ALICE"_s, password, true, QString(), QString()));

    QVERIFY(!m_session->workspace());
    QCOMPARE(m_session->error(), QString());
    QVERIFY(!m_session->busy());
    // The pending restore keeps the ticket, the due time, the normalized name, the exact password
    // and the remember flag, so a later restore can sign in without asking again.
    const auto &pending = m_session->pendingRestore();
    QVERIFY(pending);
    QCOMPARE(pending->pending.ticket, u"ticket-42"_s);
    QCOMPARE(pending->pending.deletionDue, 1.8e9);
    QCOMPARE(pending->username, u"alice"_s);
    QVERIFY(pending->password == password);
    QVERIFY(pending->rememberPassword);
    // Nothing is remembered before the user decides.
    QCOMPARE(await(m_memory->load()).username, QString());
}

void TestAccountSession::restoreSignsIn()
{
    m_backend->setPendingDeletion(m_alice.username, 1.8e9, u"ticket-42"_s);
    await(m_session->login(u"alice"_s, password, true, QString(), QString()));
    QVERIFY(m_session->pendingRestore());
    QSignalSpy pendingChanges(m_session.get(), &AccountSession::pendingRestoreChanged);

    // Clears the pending restore and sets busy before returning, which the next checks observe
    // before awaiting.
    auto restoring = m_session->restoreAccount();
    // The sheet closes before the backend has answered.
    QVERIFY(!m_session->pendingRestore());
    QCOMPARE(emissions(pendingChanges), 1);
    QVERIFY(m_session->busy());
    await(std::move(restoring));

    QVERIFY2(m_session->workspace(), qPrintable(m_session->error()));
    QVERIFY(!m_session->busy());
    QVERIFY(!m_backend->hasPendingDeletion(m_alice.username));
    const auto restores = m_backend->requests(u"POST"_s, u"v1/auth/restore"_s);
    QCOMPARE(restores.size(), 1);
    // The restore request carries the ticket and the unchanged password.
    QCOMPARE(restores.first().json().value("ticket"_L1).toString(), u"ticket-42"_s);
    QVERIFY(restores.first().json().value("password"_L1).toString() == password);
    const RememberedLogin remembered = await(m_memory->load());
    QCOMPARE(remembered.username, u"alice"_s);
    QVERIFY(remembered.password == password);
}

void TestAccountSession::failedRestoreHasClearedThePendingRestore()
{
    m_backend->setPendingDeletion(m_alice.username, 1.8e9, u"ticket-42"_s);
    await(m_session->login(u"alice"_s, password, false, QString(), QString()));
    // A 500 reply whose message is "x"; that message becomes the session's error.
    m_backend->fail(u"POST"_s, u"v1/auth/restore"_s, FakeReply(500, R"({"message":"x"})"));

    await(m_session->restoreAccount());

    QVERIFY(!m_session->workspace());
    QVERIFY(!m_session->pendingRestore());
    QCOMPARE(m_session->error(), u"x"_s);
    QVERIFY(!m_session->busy());
}

void TestAccountSession::keepDeletionSaysWhenItTakesEffect()
{
    // 2027-01-15 08:00 UTC, 16:00 in Hong Kong; the suite runs in another zone.
    m_backend->setPendingDeletion(m_alice.username, 1'800'000'000, u"ticket-42"_s);
    await(m_session->login(u"alice"_s, password, false, QString(), QString()));

    // Synchronous: it drops the pending restore, opens nothing and sets an error that states the
    // deletion time.
    m_session->keepDeletion();

    QVERIFY(!m_session->pendingRestore());
    QVERIFY(!m_session->workspace());
    // The expected time is built with the app's own formatter. Checking for 16:00 pins that
    // formatter to the zone named above rather than the machine's zone.
    const QString when = formatDateTime(Date::fromSecondsSince1970(1'800'000'000));
    QVERIFY2(when.contains(u"16:00"_s), qPrintable(when));
    QCOMPARE(m_session->error(),
             u"账户仍在注销中，将于 "_s + when + u" 后永久删除。在此之前重新登录仍可撤销。"_s);
}

void TestAccountSession::withoutPendingRestoreNothingChanges()
{
    m_session->setError(u"kept"_s);
    QSignalSpy changes(m_session.get(), &AccountSession::changed);

    // With nothing pending, both calls must emit no changed signal, keep the error and send no
    // request.
    m_session->keepDeletion();
    await(m_session->restoreAccount());

    QCOMPARE(emissions(changes), 0);
    QCOMPARE(m_session->error(), u"kept"_s);
    QVERIFY(m_backend->requests().isEmpty());
}

void TestAccountSession::expiryClosesOnlyTheCurrentClientsWorkspace()
{
    auto earlier = signedInClient();
    auto earlierEnvelope = await(earlier->loadWorkspace());
    QVERIFY(earlierEnvelope);
    // Two cloud sessions are started one after the other; only the second client's store stays
    // open.
    m_session->startCloudSession(earlier, *earlierEnvelope);
    auto current = signedInClient();
    auto currentEnvelope = await(current->loadWorkspace());
    QVERIFY(currentEnvelope);
    m_session->startCloudSession(current, *currentEnvelope);
    WorkspaceStore *store = m_session->workspace();
    QCOMPARE(store->cloudAPI(), current);
    m_backend->revokeTokens(m_alice.username);

    // A late 401 of the earlier client changes nothing.
    QVERIFY(!await(earlier->emailSettings()));
    QCOMPARE(m_session->workspace(), store);
    QCOMPARE(m_session->error(), QString());

    // Nor while the guest demonstration is open.
    m_session->signOut();
    m_session->enterGuestMode();
    WorkspaceStore *guest = m_session->workspace();
    QVERIFY(!await(earlier->emailSettings()));
    QCOMPARE(m_session->workspace(), guest);
    QVERIFY(m_session->isGuest());
    m_session->signOut();
    QTRY_COMPARE(m_backend->requests(u"POST"_s, u"v1/auth/logout"_s).size(), 1);
    // Clears the recorded requests so that the final check sees only what the expiry does.
    m_backend->clearRequests();

    // The open workspace's own client ends the session.
    auto latest = signedInClient();
    auto latestEnvelope = await(latest->loadWorkspace());
    QVERIFY(latestEnvelope);
    m_session->startCloudSession(latest, *latestEnvelope);
    m_backend->revokeTokens(m_alice.username);
    // Expiry through the open workspace's own client closes it and sets sessionExpiredMessage.
    QVERIFY(!await(latest->emailSettings()));
    QVERIFY(!m_session->workspace());
    QVERIFY(!m_session->isGuest());
    QCOMPARE(m_session->error(), AccountSession::sessionExpiredMessage);
    // No logout is posted.
    QVERIFY(m_backend->requests(u"POST"_s, u"v1/auth/logout"_s).isEmpty());
}

void TestAccountSession::expiryHookDoesNotKeepTheSessionAlive()
{
    auto client = signedInClient();
    auto envelope = await(client->loadWorkspace());
    QVERIFY(envelope);
    m_session->startCloudSession(client, *envelope);
    // Destroys the session while the client survives. The client's 401 afterwards must still
    // finish and return failure without reaching the session.
    m_session.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_backend->revokeTokens(m_alice.username);

    QVERIFY(!await(client->emailSettings()));
}

void TestAccountSession::signOutWhileSavingChangesNothing()
{
    signIn();
    WorkspaceStore *store = m_session->workspace();
    // Marks a save as running, which makes signOut refuse.
    WorkspaceRecordWriter(*store).setIsSaving(true);
    QSignalSpy changes(m_session.get(), &AccountSession::changed);

    m_session->signOut();
    // Refused at once: whatever the call scheduled has run, and changed nothing.
    QVERIFY(TestSupport::waitForPostedWork());

    QCOMPARE(m_session->workspace(), store);
    QCOMPARE(emissions(changes), 0);
    QVERIFY(m_backend->requests(u"POST"_s, u"v1/auth/logout"_s).isEmpty());
    // Ends the simulated save before cleanup destroys the session.
    WorkspaceRecordWriter(*store).setIsSaving(false);
}

// What a workspace asks for after its account's deletion: the session ends
// even when a save is running at that moment, once it is over.
void TestAccountSession::requestedSignOutWaitsForTheRunningSave()
{
    signIn();
    // A QPointer, because the session deletes this store once it signs out.
    QPointer<WorkspaceStore> store = m_session->workspace();
    WorkspaceRecordWriter(*store).setIsSaving(true);
    // The store asks for the sign-out; the session hears it but holds back while the save runs.
    store->requestSignOut();
    // The request has been heard; the session waits for the save.
    QVERIFY(TestSupport::waitForPostedWork());
    QCOMPARE(m_session->workspace(), store.data());

    WorkspaceRecordWriter(*store).setIsSaving(false);
    // Ending the save carries out the waiting sign-out at once, with no error set.
    QCOMPARE(m_session->workspace(), nullptr);
    QVERIFY(m_session->error().isEmpty());
    QTRY_COMPARE(m_backend->requests(u"POST"_s, u"v1/auth/logout"_s).size(), 1);
}

void TestAccountSession::cloudSignOutClosesFirstThenRemembersAndLogsOut()
{
    signIn(true);
    QPointer<WorkspaceStore> store = m_session->workspace();
    // Captured before sign-out to check that the later logout carries the old token.
    const QString token = *store->cloudAPI()->token();
    // The profile as it is at sign-out, not as it was at sign-in.
    PayeeProfile profile = store->profile();
    profile.username = u"alice.renamed"_s;
    WorkspaceRecordWriter(*store).setProfile(profile);
    m_session->setError(u"an earlier message"_s);
    // The logout's failure is never shown.
    m_backend->fail(u"POST"_s, u"v1/auth/logout"_s, FakeReply(500, R"({"message":"down"})"));

    m_session->signOut();

    // The workspace closes synchronously and the earlier error is cleared, all before any logout
    // request goes out.
    QVERIFY(!m_session->workspace());
    QVERIFY(!m_session->isGuest());
    QCOMPARE(m_session->error(), QString());
    QVERIFY(m_backend->requests(u"POST"_s, u"v1/auth/logout"_s).isEmpty());

    QTRY_COMPARE(m_backend->requests(u"POST"_s, u"v1/auth/logout"_s).size(), 1);
    QCOMPARE(m_backend->requests(u"POST"_s, u"v1/auth/logout"_s).first().header("authorization"),
             "Bearer " + token.toUtf8());
    // The store is deleted after the logout, and the renamed profile's username is then
    // remembered. The 500 reply is never shown as an error.
    QTRY_VERIFY(!store);
    const RememberedLogin remembered = await(m_memory->load());
    QCOMPARE(remembered.username, u"alice.renamed"_s);
    QCOMPARE(m_session->error(), QString());
}

void TestAccountSession::workspaceFetchTimingOutLeavesTheSessionSignedOut_data()
{
    QTest::addColumn<QString>("flow");
    QTest::newRow("sign-in") << u"login"_s;
    QTest::newRow("restore") << u"restore"_s;
    QTest::newRow("registration") << u"registration"_s;
}

// The reply that times out is still emitting when the flow ends and drops
// its client; the client's network objects must outlive that signal.
void TestAccountSession::workspaceFetchTimingOutLeavesTheSessionSignedOut()
{
    QFETCH(QString, flow);
    const QString timeoutText = u"无法连接服务器，请检查网络后重试。"_s;
    // The restore flow needs a pending restore first. It signs in before the timeouts are
    // shortened and the fetch is held.
    if (flow == u"restore"_s) {
        m_backend->setPendingDeletion(m_alice.username, 1.8e9, u"ticket-7"_s);
        await(m_session->login(u"alice"_s, password, false, QString(), QString()));
        QVERIFY(m_session->pendingRestore());
    }
    // The workspace never answers, so its fetch times out however busy the
    // machine is; the flow's other requests answer well within the wait.
    m_session->setClientTimeouts(
        {std::chrono::milliseconds(1000), std::chrono::milliseconds(5000)});
    // Holds every GET of the workspace unanswered, so only the timeout ends it.
    m_backend->hold(u"GET"_s, u"v1/workspace"_s);

    if (flow == u"login"_s) {
        await(m_session->login(u"alice"_s, password, false, QString(), QString()));
        QCOMPARE(m_session->error(), timeoutText);
    } else if (flow == u"restore"_s) {
        await(m_session->restoreAccount());
        QCOMPARE(m_session->error(), timeoutText);
    } else {
        RegistrationRequest request;
        request.profile.username = u"mei.wong"_s;
        request.profile.email = u"mei@example.com"_s;
        request.password = password;
        const auto outcome = await(m_session->registerAccount(request));
        // Registration still reports the account as created; the timeout text arrives as the
        // reason, with no workspace opened.
        QCOMPARE(outcome.result, AccountSession::RegistrationOutcome::Result::created);
        QCOMPARE(outcome.reason, timeoutText);
    }
    QVERIFY(!m_session->workspace());
    QVERIFY(!m_session->busy());
    // Whatever the client left behind goes now, outside any of its signals,
    // and what its going posted runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(TestSupport::waitForPostedWork());
    // Exactly one workspace fetch reached the backend; release then frees it before cleanup.
    QCOMPARE(m_backend->heldCalls(), 1);
    m_backend->release();
}

void TestAccountSession::guestSessionAndItsSignOut()
{
    // A remembered name that guest mode must leave untouched.
    await(m_memory->rememberUsername(u"bob"_s));
    m_session->setError(u"an earlier message"_s);

    m_session->enterGuestMode();

    WorkspaceStore *store = m_session->workspace();
    QVERIFY(store);
    QVERIFY(m_session->isGuest());
    QVERIFY(store->isGuest());
    QVERIFY(!store->cloudAPI());
    QCOMPARE(m_session->error(), QString());
    QVERIFY(m_session->guestURL());
    // The guest file name sits in the runtime folder and starts with a fixed prefix.
    const QFileInfo file(*m_session->guestURL());
    QCOMPARE(file.absolutePath(),
             QFileInfo(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                 .absoluteFilePath());
    QVERIFY(file.fileName().startsWith("selvaranthe-guest-"_L1));
    // Entering writes nothing.
    QVERIFY(!QFile::exists(file.absoluteFilePath()));
    // Guest mode opens preset data: 20 claims, 5 budgets and a profile named guest.
    QCOMPARE(store->claims().size(), 20);
    QCOMPARE(store->budgets().size(), 5);
    QCOMPARE(store->profile().username, u"guest"_s);

    // The store's first save creates the file, in the user's runtime
    // folder, readable by the owner only.
    QVERIFY(await(store->save()));
    QVERIFY(QFile::exists(file.absoluteFilePath()));
    // Owner read and write only.
    QCOMPARE(QFile::permissions(file.absoluteFilePath()),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                 QFileDevice::WriteUser);

    // Guest sign-out removes the file, sends no backend request and keeps the remembered name.
    m_session->signOut();

    QVERIFY(!m_session->workspace());
    QVERIFY(!m_session->isGuest());
    QVERIFY(!m_session->guestURL());
    QVERIFY(!QFile::exists(file.absoluteFilePath()));
    QVERIFY(TestSupport::waitForPostedWork());
    QVERIFY(m_backend->requests().isEmpty());
    QCOMPARE(await(m_memory->load()).username, u"bob"_s);
}

void TestAccountSession::withoutSecretService()
{
    // A scratch config folder and a bus address that points to a socket that does not exist leave
    // the child with no secret service.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(scenarioVariable), u"noSecretService"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, scratch.filePath(u"config"_s));
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s,
                       u"unix:path="_s + scratch.filePath(u"no-bus"_s));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"noSecretServiceScenario"_s});
    QVERIFY(child.waitForFinished(120'000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    // A skip would also exit with code 0, so the PASS line is required to prove the scenario
    // actually ran.
    QVERIFY2(output.contains("PASS   : TestAccountSession::noSecretServiceScenario()"),
             output.constData());
}

void TestAccountSession::noSecretServiceScenario()
{
    if (qgetenv(scenarioVariable) != "noSecretService")
        QSKIP("runs in the child process that withoutSecretService starts");

    // Without remembering, sign-in works on a machine without a keychain.
    signIn(false);
    // Without remembering, only the username is stored, with no password, and no keychain is
    // needed.
    QCOMPARE(await(m_memory->load()), (RememberedLogin{u"alice"_s, false, {}}));
    m_session->signOut();

    // Remembering cannot be done: the keychain message, no workspace.
    await(m_session->login(u"alice"_s, password, true, QString(), QString()));
    QVERIFY(!m_session->workspace());
    QCOMPARE(m_session->error(), AccountSession::keychainLoginMessage);
    QVERIFY(!m_session->busy());

    // A restore has already taken effect when the keychain fails.
    m_backend->setPendingDeletion(m_alice.username, 1.8e9, u"ticket-42"_s);
    await(m_session->login(u"alice"_s, password, true, QString(), QString()));
    QVERIFY(m_session->pendingRestore());
    // The backend has already restored the account when the keychain fails, so the deletion is
    // gone but the session gets keychainRestoreMessage and no workspace.
    await(m_session->restoreAccount());
    QVERIFY(!m_session->workspace());
    QCOMPARE(m_session->error(), AccountSession::keychainRestoreMessage);
    QVERIFY(!m_backend->hasPendingDeletion(m_alice.username));
    QVERIFY(!m_session->busy());
}

// No GUI application is created, because the session tests use no widgets.
QTEST_GUILESS_MAIN(TestAccountSession)
#include "tst_AccountSession.moc"
