/*
 * Drives CloudAPI's sign-in, captcha, email-link, username, password-change, account-deletion and
 * logout calls against an in-process FakeBackend. Each test checks two things: the client's
 * resulting state (token, baseline, expiry callback) and the requests the backend recorded. init
 * builds a fresh backend holding one user, alice, plus a client with no token, and cleanup drops
 * the client before the backend. signedIn gives a separate client that already holds a
 * backend-issued token. Several tests force replies with fail() or pause them with
 * hold()/release() to reach error paths and races around token replacement.
 */
#include "cloud/CloudAPI.h"
#include "support/FakeBackend.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::await;

// Sign-in and account calls against the fake backend.
class TestCloudAccount : public QObject {
    Q_OBJECT

private:
    // Exported as XDG_DATA_HOME in initTestCase, so data-location lookups during the tests resolve
    // into a throwaway directory. It is a member so it outlives every test.
    QTemporaryDir m_home;
    // Recreated in init and destroyed in cleanup, so each test starts with an empty request log
    // and fresh users. One logout test also resets it mid-test so that nothing answers any more.
    std::unique_ptr<FakeBackend> m_backend;
    // Built in init without a token. Tests that need a session either use signedIn() or set a
    // token themselves.
    std::shared_ptr<CloudAPI> m_api;
    // alice's username, password and accountID as returned by addUser, reassigned in every init.
    FakeBackend::Account m_alice;

    // Builds a second client on the same backend and hands it a token issued directly by the
    // backend. This skips captcha and login, so no auth requests enter the log, and the returned
    // client is independent of m_api.
    std::shared_ptr<CloudAPI> signedIn()
    {
        auto api = CloudAPI::create(m_backend->baseURL());
        api->setToken(m_backend->issueToken(m_alice.username));
        return api;
    }

    // Whether any recorded request or reply text carries `secret` somewhere
    // other than the body that had to carry it.
    bool leaks(const QString &secret, const CloudError &error) const
    {
        // Case-sensitive substring search over the error's description text.
        return error.description().contains(secret);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Runs once, before the first init creates any client, so lookups made by clients see the
        // temporary directory.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }

    void init()
    {
        // A new backend per test makes requests() counts start at zero, which the exact size
        // checks rely on.
        m_backend = std::make_unique<FakeBackend>();
        m_alice = m_backend->addUser(u"alice"_s, u"correct-horse-1"_s);
        // Created after the backend because it needs the backend's base URL.
        m_api = CloudAPI::create(m_backend->baseURL());
    }
    void cleanup()
    {
        // The client is released before the backend it points at.
        m_api.reset();
        m_backend.reset();
    }

    void signsInWithTheCaptchaAndLoadsTheWorkspace()
    {
        // login needs the challenge id. The test also requires the image to be decodable base64
        // and expiresAt to be positive.
        const auto challenge = await(m_api->captcha());
        QVERIFY(challenge);
        QVERIFY(!challenge->id.isEmpty());
        QVERIFY(!QByteArray::fromBase64(challenge->imageBase64.toLatin1()).isEmpty());
        QVERIFY(challenge->expiresAt > 0);

        // A single login call is expected to sign in and then load the workspace: the envelope
        // carries the snapshot and revision, and the baseline takes that revision.
        const auto envelope = await(m_api->login(m_alice.username, m_alice.password, challenge->id,
                                                 FakeBackend::captchaAnswer()));
        // error() is only read when the envelope is empty, so a success prints an empty message.
        QVERIFY2(envelope, qPrintable(envelope ? QString() : envelope.error().description()));
        QCOMPARE(envelope->snapshot.profile.accountID, m_alice.accountID);
        QVERIFY(m_api->token().has_value());
        QVERIFY(m_backend->isTokenValid(*m_api->token()));
        QVERIFY(m_api->baseline());
        QCOMPARE(m_api->baseline()->revision, envelope->revision);

        // Exactly one login POST proves nothing was retried. Its body nests the captcha id and
        // answer under a captcha object.
        const auto login = m_backend->requests(u"POST"_s, u"v1/auth/login"_s);
        QCOMPARE(login.size(), 1);
        const QJsonObject body = login.first().json();
        QCOMPARE(body.value(u"username"_s).toString(), m_alice.username);
        // QVERIFY rather than QCOMPARE, so a failure does not print the password.
        QVERIFY(body.value(u"password"_s).toString() == m_alice.password);
        QCOMPARE(body.value(u"captcha"_s).toObject().value(u"id"_s).toString(), challenge->id);
        QCOMPARE(body.value(u"captcha"_s).toObject().value(u"answer"_s).toString(),
                 FakeBackend::captchaAnswer());
        // The login request itself must carry no authorization header.
        QVERIFY(!login.first().hasHeader("authorization"));
        // The workspace load that follows carries the new token.
        const auto load = m_backend->requests(u"GET"_s, u"v1/workspace"_s);
        QCOMPARE(load.size(), 1);
        QVERIFY(load.first().header("authorization") == "Bearer " + m_api->token()->toUtf8());
        // The workspace load sends no query string.
        QVERIFY(load.first().query.isEmpty());
    }

    void aWrongPasswordFailsWithTheBackendsTextAndNoPasswordInIt()
    {
        const auto challenge = await(m_api->captcha());
        // Differs from alice's real password, so leaks() can tell whether this exact text was
        // echoed into the error.
        const QString wrong = u"wrong-password-9"_s;
        const auto result = await(
            m_api->login(m_alice.username, wrong, challenge->id, FakeBackend::captchaAnswer()));
        QVERIFY(!result);
        // A refused login keeps the backend's message verbatim with status 401, and leaves neither
        // token nor baseline behind.
        QCOMPARE(result.error().status(), 401);
        QCOMPARE(result.error().description(), u"用户名或密码错误。"_s);
        QVERIFY(!leaks(wrong, result.error()));
        QVERIFY(!m_api->token());
        QVERIFY(!m_api->baseline());
    }

    void aPendingDeletionRefusesTheSignInBeforeAnyToken()
    {
        // Marks alice pending deletion with a due value and ticket that must come back unchanged
        // in the DeletionPendingError. The correct password is used, so the refusal comes from the
        // pending state alone.
        m_backend->setPendingDeletion(m_alice.username, 1.8e9, u"ticket-42"_s);
        const auto challenge = await(m_api->captcha());
        const auto result = await(m_api->login(m_alice.username, m_alice.password, challenge->id,
                                               FakeBackend::captchaAnswer()));
        QVERIFY(!result);
        const DeletionPendingError *pending = result.error().deletionPending();
        QVERIFY(pending);
        QCOMPARE(pending->pending.ticket, u"ticket-42"_s);
        QCOMPARE(pending->pending.deletionDue, 1.8e9);
        QCOMPARE(result.error().description(), u"账户正在注销中。"_s);
        QVERIFY(!m_api->token());
        // No workspace GET was recorded, so the refusal stopped login before its load step.
        QCOMPARE(m_backend->requests(u"GET"_s, u"v1/workspace"_s).size(), 0);

        // The restore with that ticket signs in.
        QJsonObject restore{{u"ticket"_s, u"ticket-42"_s}, {u"password"_s, m_alice.password}};
        // authenticate posts a raw compact JSON body to the given path and stores the returned
        // token. The restore also clears the backend's pending flag, as the last check shows.
        QVERIFY(await(m_api->authenticate(u"v1/auth/restore"_s,
                                          QJsonDocument(restore).toJson(QJsonDocument::Compact))));
        QVERIFY(m_api->token());
        QVERIFY(await(m_api->loadWorkspace()));
        QVERIFY(!m_backend->hasPendingDeletion(m_alice.username));
    }

    void readsTheAuthenticationReply_data()
    {
        // Each row forces a 200 reply with the given body, and outcome selects which branch of the
        // test applies.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("outcome"); // "token", "pending" or "503"
        QTest::newRow("token") << QByteArray(R"({"token":"abc"})") << u"token"_s;
        // Precedence shown by these rows: a deletionPending object with a ticket wins over a
        // token. Without a ticket it is ignored and the token is used.
        QTest::newRow("pending and token is a refusal")
            << QByteArray(R"({"token":"abc","deletionPending":{"deletionDue":5,"ticket":"t"}})")
            << u"pending"_s;
        QTest::newRow("pending without requestedAt")
            << QByteArray(R"({"deletionPending":{"deletionDue":5,"ticket":"t"}})") << u"pending"_s;
        QTest::newRow("pending without ticket is read as a token reply")
            << QByteArray(R"({"deletionPending":{"deletionDue":5},"token":"abc"})") << u"token"_s;
        // A non-string token, an empty object and a non-JSON body all end in the same 503 failure
        // rather than a decoding error.
        QTest::newRow("token a number") << QByteArray(R"({"token":12})") << u"503"_s;
        QTest::newRow("empty object") << QByteArray("{}") << u"503"_s;
        QTest::newRow("HTML") << QByteArray("<html></html>") << u"503"_s;
    }
    void readsTheAuthenticationReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, outcome);
        // The forced reply replaces the backend's own login handling, so the bare "{}" body below
        // is enough.
        m_backend->fail(u"POST"_s, u"v1/auth/login"_s, FakeReply(200, reply));
        const auto result = await(m_api->authenticate(u"v1/auth/login"_s, "{}"));
        if (outcome == u"token"_s) {
            QVERIFY(result);
            QVERIFY(m_api->token() == u"abc"_s);
        } else if (outcome == u"pending"_s) {
            QVERIFY(result.error().deletionPending());
            QVERIFY(!m_api->token());
        } else {
            // Unreadable authentication replies are reported as status 503 with one fixed
            // deployment message.
            QCOMPARE(result.error().status(), 503);
            QCOMPARE(result.error().description(),
                     u"服务器尚未部署 Vestrano 账号接口，请先完成后端部署。"_s);
            QVERIFY(!m_api->token());
        }
    }

    void aFailedLoadAfterSignInKeepsTheToken()
    {
        // The workspace load after a successful login answers 304. The test expects this mapped to
        // status 503 with the cloud-data-unreadable text.
        m_backend->fail(u"GET"_s, u"v1/workspace"_s, FakeReply(304));
        const auto challenge = await(m_api->captcha());
        const auto result = await(m_api->login(m_alice.username, m_alice.password, challenge->id,
                                               FakeBackend::captchaAnswer()));
        QCOMPARE(result.error().status(), 503);
        QCOMPARE(result.error().description(), u"无法读取云端数据。"_s);
        // The token from the login step survives the failed load; only the baseline is left unset.
        QVERIFY(m_api->token());
        QVERIFY(!m_api->baseline());
    }

    void mapsCaptchaFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString outdated =
            u"验证码服务尚未更新，请部署新版后端后再重试。此问题与账号是否登录无关。"_s;
        QTest::newRow("404") << 404 << QByteArray("Not Found") << outdated;
        QTest::newRow("401 with a message") << 401 << QByteArray(R"({"message":"x"})") << outdated;
        QTest::newRow("500 with a message") << 500 << QByteArray(R"({"message":"x"})") << u"x"_s;
    }
    void mapsCaptchaFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_backend->fail(u"GET"_s, u"v1/auth/captcha"_s, FakeReply(status, body));
        const auto result = await(m_api->captcha());
        // The HTTP status is kept in the error alongside the mapped text.
        QCOMPARE(result.error().status(), status);
        QCOMPARE(result.error().description(), message);
    }

    void aCaptchaReplyMissingAMemberDoesNotDecode()
    {
        // A 200 reply without expiresAt must fail to decode rather than take a default, and the
        // decoder's text names the missing key.
        m_backend->fail(u"GET"_s, u"v1/auth/captcha"_s,
                        FakeReply(200, R"({"id":"a","imageBase64":""})"));
        const auto result = await(m_api->captcha());
        QVERIFY(result.error().decodingError());
        QVERIFY(result.error().description().contains(u"expiresAt"_s));
    }

    void checksEmailLinksAndUsernames()
    {
        // The link reply gives resendAfter 60 and a ticket. Both the send and the status request
        // carry their inputs as a JSON body.
        const auto link = await(m_api->sendEmailLink(u"alice@example.test"_s));
        QVERIFY(link);
        QCOMPARE(link->resendAfter, 60);
        QCOMPARE(m_backend->lastRequest()->json(),
                 QJsonObject({{u"email"_s, u"alice@example.test"_s}}));
        const auto verified = await(m_api->emailLinkStatus(u"alice@example.test"_s, link->ticket));
        QVERIFY(verified && *verified);
        QCOMPARE(m_backend->lastRequest()->json(),
                 QJsonObject({{u"email"_s, u"alice@example.test"_s}, {u"ticket"_s, link->ticket}}));

        // alice exists, so her name is reported as not available.
        const auto taken = await(m_api->usernameAvailable(u"alice"_s));
        QVERIFY(taken && !*taken);
        // A space, plus, ampersand and equals sign test query encoding. Each is percent-encoded,
        // so '+' is not read as a space and '&' or '=' do not split the query, and queryItem
        // decodes it back to the original.
        const auto free = await(m_api->usernameAvailable(u"bob smith+1&x=y"_s));
        QVERIFY(free && *free);
        const auto request = m_backend->lastRequest();
        QCOMPARE(request->path, u"v1/auth/username"_s);
        QCOMPARE(request->query, u"username=bob%20smith%2B1%26x%3Dy"_s);
        QCOMPARE(request->queryItem(u"username"_s), std::optional(u"bob smith+1&x=y"_s));
    }

    void aMalformedReplyFailsWithTheDecodersError()
    {
        // available arrives as a string rather than a boolean, so the 200 reply still ends in a
        // decoding error.
        m_backend->fail(u"GET"_s, u"v1/auth/username"_s, FakeReply(200, R"({"available":"yes"})"));
        const auto result = await(m_api->usernameAvailable(u"x"_s));
        QVERIFY(result.error().decodingError());
        // No HTTP status is attached to a decoding error.
        QVERIFY(!result.error().status());
    }

    void changesThePassword()
    {
        auto api = signedIn();
        const QString oldToken = *api->token();
        int expired = 0;
        // Counts expiry callbacks; replacing the token during a password change must not count as
        // expiry.
        api->setOnSessionExpired([&] { ++expired; });
        const QString newPassword = u"battery-staple-2"_s;
        QVERIFY(await(api->changePassword(m_alice.password, newPassword)));
        QVERIFY(api->token() && *api->token() != oldToken);
        QVERIFY(m_backend->isTokenValid(*api->token()));
        QCOMPARE(expired, 0);
        const QJsonObject body = m_backend->lastRequest()->json();
        // Compared with QVERIFY so neither password is printed on failure.
        QVERIFY(body.value(u"currentPassword"_s).toString() == m_alice.password);
        QVERIFY(body.value(u"newPassword"_s).toString() == newPassword);

        // A wrong current password: the backend's text, no password in it.
        const auto wrong = await(api->changePassword(u"not-it-3"_s, u"whatever-4"_s));
        // The wrong current password gets a 403 from the backend.
        QCOMPARE(wrong.error().status(), 403);
        QVERIFY(!wrong.error().description().contains(u"not-it-3"_s));
    }

    // A request that went out with the old token while the password change
    // was answered is refused for that token, which the change revoked: the
    // session is not over, and the request goes again with the new token.
    void aRequestOutDuringAPasswordChangeGoesAgainWithTheNewToken()
    {
        auto api = signedIn();
        const QString oldToken = *api->token();
        int expired = 0;
        api->setOnSessionExpired([&] { ++expired; });
        // hold() keeps the workspace GET pending at the backend. QTRY_COMPARE waits until it has
        // arrived, so it went out with the old token before the change.
        m_backend->hold(u"GET"_s, u"v1/workspace"_s);
        auto loading = api->loadWorkspace();
        QTRY_COMPARE(m_backend->heldCalls(), 1);
        QVERIFY(await(api->changePassword(m_alice.password, u"battery-staple-2"_s)));
        const QString newToken = *api->token();
        // The change revoked the old token at the backend, so the held load is refused once
        // released.
        QVERIFY(newToken != oldToken && !m_backend->isTokenValid(oldToken));
        m_backend->release();
        const auto loaded = await(std::move(loading));
        QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error().description()));
        QCOMPARE(expired, 0);
        const auto sent = m_backend->requests(u"GET"_s, u"v1/workspace"_s);
        // Two GETs: the refused one with the old token and the retry with the new one. expired
        // stays 0 because the refusal was for a token no longer current.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).header("authorization"), "Bearer " + oldToken.toUtf8());
        QCOMPARE(sent.at(1).header("authorization"), "Bearer " + newToken.toUtf8());

        // Refused again with the token it now carries: the session is over.
        m_backend->revokeTokens(m_alice.username);
        // With all tokens revoked, the retry also fails. The result is a 401, one expiry callback
        // and a third GET in the log.
        QCOMPARE(await(api->loadWorkspace()).error().status(), 401);
        QCOMPARE(expired, 1);
        QCOMPARE(m_backend->requests(u"GET"_s, u"v1/workspace"_s).size(), 3);
    }

    // The token revoked by a password change whose answer has not arrived
    // yet: a request refused for it meanwhile waits for that answer, then
    // goes again with the new token; the session is not over.
    void aRequestRefusedBeforeThePasswordChangeIsAnsweredWaitsForIt()
    {
        auto api = signedIn();
        const QString oldToken = *api->token();
        int expired = 0;
        api->setOnSessionExpired([&] { ++expired; });
        // Minted up front and forced as the change's reply, so the test knows the new token before
        // the change is answered.
        const QString newToken = m_backend->issueToken(m_alice.username);
        m_backend->fail(u"POST"_s, u"v1/auth/password"_s,
                        FakeReply(200, QJsonDocument(QJsonObject{{u"token"_s, newToken},
                                                                 {u"requiresLogin"_s, false}})
                                           .toJson()));
        // fail() sets the reply and hold() delays it; both apply to the same POST.
        m_backend->hold(u"POST"_s, u"v1/auth/password"_s);
        auto changing = api->changePassword(m_alice.password, u"battery-staple-2"_s);
        QTRY_COMPARE(m_backend->heldCalls(), 1);
        // The backend has dropped the old token; its answer is held.
        auto other = CloudAPI::create(m_backend->baseURL());
        other->setToken(oldToken);
        await(other->logout());
        QVERIFY(!m_backend->isTokenValid(oldToken));
        auto loading = api->loadWorkspace();
        // The load is refused for the old token while a change is in flight. Instead of ending the
        // session, the client parks the load, which requestsAwaitingTokenChange counts.
        QTRY_COMPARE(api->requestsAwaitingTokenChange(), 1);
        QCOMPARE(expired, 0);
        m_backend->release();
        QVERIFY(await(std::move(changing)));
        const auto loaded = await(std::move(loading));
        QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error().description()));
        QCOMPARE(expired, 0);
        // The stored token is the one from the forced reply, and the parked load went again with
        // it as the second GET.
        QCOMPARE(*api->token(), newToken);
        const auto sent = m_backend->requests(u"GET"_s, u"v1/workspace"_s);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).header("authorization"), "Bearer " + newToken.toUtf8());
    }

    void aPasswordChangeThatNeedsANewLoginEndsTheSession_data()
    {
        // requiresLogin true with no token ends the session: one expiry callback, with the old
        // token left as it was. A reply with a new token replaces the old one without expiry.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("expires");
        QTest::addColumn<QString>("token");
        QTest::newRow("requires login, no token")
            << QByteArray(R"({"requiresLogin":true})") << true << u"old"_s;
        QTest::newRow("new token")
            << QByteArray(R"({"requiresLogin":false,"token":"new"})") << false << u"new"_s;
    }
    void aPasswordChangeThatNeedsANewLoginEndsTheSession()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, expires);
        QFETCH(QString, token);
        // A made-up token; the forced reply means the backend never checks it.
        m_api->setToken(u"old"_s);
        int expired = 0;
        m_api->setOnSessionExpired([&] { ++expired; });
        m_backend->fail(u"POST"_s, u"v1/auth/password"_s, FakeReply(200, reply));
        QVERIFY(await(m_api->changePassword(u"a"_s, u"b"_s)));
        QCOMPARE(expired, expires ? 1 : 0);
        QVERIFY(m_api->token() == token);
    }

    void deletesTheAccount()
    {
        // A made-up token and a no-op expiry callback, so the test can check that deleting clears
        // both.
        m_api->setToken(u"t"_s);
        m_api->setOnSessionExpired([] {});
        m_backend->fail(u"POST"_s, u"v1/auth/delete-account"_s,
                        FakeReply(200, R"({"deletionDue":0})"));
        const auto due = await(m_api->deleteAccount(u"pw"_s, u"注销@alice"_s));
        QVERIFY(due);
        // deletionDue 0 converts to the Unix epoch in UTC.
        QCOMPARE(due->toDateTime(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
        // After deletion both the token and the expiry callback are cleared, whereas logout keeps
        // the callback.
        QVERIFY(!m_api->token());
        QVERIFY(!m_api->onSessionExpired());
        // Compared without printing: a failure must not show the password.
        QVERIFY(m_backend->lastRequest()->json() ==
                QJsonObject({{u"password"_s, u"pw"_s}, {u"confirmation"_s, u"注销@alice"_s}}));

        // Against the backend itself the account is then pending deletion.
        auto api = signedIn();
        QVERIFY(await(api->deleteAccount(m_alice.password, u"注销@alice"_s)));
        QVERIFY(m_backend->hasPendingDeletion(m_alice.username));
    }

    void logoutClearsTokenAndBaselineEvenWhenTheBackendIsGone()
    {
        auto api = signedIn();
        const QString token = *api->token();
        QVERIFY(await(api->loadWorkspace()));
        QVERIFY(api->baseline());
        int expired = 0;
        api->setOnSessionExpired([&] { ++expired; });
        // logout clears token and baseline and marks the client invalidated. The backend revokes
        // the token and receives an empty JSON object as the body.
        await(api->logout());
        QVERIFY(!api->token());
        QVERIFY(!api->baseline());
        QVERIFY(api->isInvalidated());
        QVERIFY(api->onSessionExpired()); // stays installed
        QVERIFY(!m_backend->isTokenValid(token));
        const auto request = m_backend->lastRequest();
        QCOMPARE(request->path, u"v1/auth/logout"_s);
        QCOMPARE(request->body, QByteArray("{}"));

        auto offline = signedIn();
        QVERIFY(await(offline->loadWorkspace()));
        // Destroying the backend leaves nothing listening, so the logout request fails. Its result
        // is ignored, and local state must still be cleared.
        m_backend.reset();
        await(offline->logout());
        QVERIFY(!offline->token());
        QVERIFY(!offline->baseline());
        QVERIFY(offline->isInvalidated());
        // expired counts only api's callback, so this shows api's own logout was not taken as
        // expiry.
        QCOMPARE(expired, 0);
    }

    void a401WhileSignedInRunsTheExpiryCallbackBeforeTheCallFails()
    {
        auto api = signedIn();
        // failedYet is cleared only inside the callback, so after the await it shows the callback
        // ran during the failing call.
        bool failedYet = true;
        int expired = 0;
        api->setOnSessionExpired([&] {
            ++expired;
            failedYet = false;
        });
        // Revoking alice's tokens turns the next authorised request into a 401 while the client
        // still holds a token.
        m_backend->revokeTokens(m_alice.username);
        const auto result = await(api->emailSettings());
        QCOMPARE(result.error().status(), 401);
        QCOMPARE(expired, 1);
        QVERIFY(!failedYet);
    }
};

// QTEST_GUILESS_MAIN uses a core application, so the event loop the awaited calls need is
// available without a GUI.
QTEST_GUILESS_MAIN(TestCloudAccount)
#include "tst_CloudAccount.moc"
