/*
 * Exercises CloudAPI against a FakeBackend running in the test process. Each test gets a fresh
 * backend and client from init, sends requests through run, which blocks on the coroutine task,
 * and then checks either the CloudResult or the requests the backend recorded. The tests cover how
 * the base address is chosen, how the request URL is built, which headers are sent, how replies
 * map to success or error text, the session-expiry callback, timeouts, transport failures,
 * redirects and logout. cleanup resets the client before the backend.
 */
#include "cloud/CloudAPI.h"
#include "support/FakeBackend.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Makes the asynchronous request synchronous for the tests by waiting on the task with
// TestSupport::await. body stays nullopt for requests without a payload, and contentType stays
// empty.
CloudResult<CloudReply> run(CloudAPI &api, const QString &path, const QString &method,
                            std::optional<QByteArray> body = std::nullopt,
                            const QString &contentType = QString())
{
    return TestSupport::await(api.request(path, method, std::move(body), contentType));
}

} // namespace

class TestCloudAPI : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeBackend> m_backend;
    // Held as a shared_ptr because CloudAPI::create returns one, and
    // anOwnerMayDropTheClientInTheExpiryCallback takes a weak_ptr to it.
    std::shared_ptr<CloudAPI> m_api;

private slots:
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_api = CloudAPI::create(m_backend->baseURL());
    }
    void cleanup()
    {
        m_api.reset();
        m_backend.reset();
    }

    // An invalid QVariant stands for a value that is not set, and an empty expected string means
    // the result must equal defaultAPIBaseURL(). The rows pin these rules: an environment value,
    // even an empty one, decides over the property. https is accepted for any host, but http only
    // for lowercase localhost or 127.0.0.1. A capital scheme, a missing host, a non-URL, ftp or a
    // non-string property all fall back to the default.
    void resolvesBaseAddress_data()
    {
        QTest::addColumn<QVariant>("environment"); // invalid: not set
        QTest::addColumn<QVariant>("property");    // invalid: not set
        QTest::addColumn<QString>("expected");     // empty: the built-in default

        const QVariant none;
        QTest::newRow("https from the environment")
            << QVariant(u"https://backend.test/api"_s) << none << u"https://backend.test/api"_s;
        QTest::newRow("http localhost with a port")
            << QVariant(u"http://localhost:8787"_s) << none << u"http://localhost:8787"_s;
        QTest::newRow("http 127.0.0.1")
            << QVariant(u"http://127.0.0.1:9/"_s) << none << u"http://127.0.0.1:9/"_s;
        QTest::newRow("http elsewhere falls back, property ignored")
            << QVariant(u"http://backend.test"_s) << QVariant(u"https://prop.test"_s) << QString();
        QTest::newRow("http lookalike host")
            << QVariant(u"http://localhost.evil.test/"_s) << none << QString();
        QTest::newRow("http with the host in capitals")
            << QVariant(u"http://LOCALHOST:80"_s) << none << QString();
        QTest::newRow("scheme in capitals")
            << QVariant(u"HTTPS://backend.test"_s) << none << QString();
        QTest::newRow("no host") << QVariant(u"https:///path"_s) << none << QString();
        QTest::newRow("not a URL") << QVariant(u"backend"_s) << none << QString();
        QTest::newRow("empty environment value still decides")
            << QVariant(QString()) << QVariant(u"https://prop.test"_s) << QString();
        QTest::newRow("ftp") << QVariant(u"ftp://backend.test"_s) << none << QString();
        QTest::newRow("property used without environment")
            << none << QVariant(u"https://prop.test/"_s) << u"https://prop.test/"_s;
        QTest::newRow("property a number") << none << QVariant(42) << QString();
        QTest::newRow("property http elsewhere")
            << none << QVariant(u"http://prop.test"_s) << QString();
        QTest::newRow("nothing set") << none << none << QString();
    }
    void resolvesBaseAddress()
    {
        QFETCH(QVariant, environment);
        QFETCH(QVariant, property);
        QFETCH(QString, expected);
        // An invalid cell becomes nullopt, so resolveAPIBaseURL can tell an unset variable from
        // one set to an empty string.
        const std::optional<QString> env =
            environment.isValid() ? std::optional(environment.toString()) : std::nullopt;
        const QUrl url = resolveAPIBaseURL(env, property);
        QCOMPARE(url, expected.isEmpty() ? defaultAPIBaseURL() : QUrl(expected));
        // Also pins the default itself to https, checked in every row.
        QCOMPARE(defaultAPIBaseURL().scheme(), u"https"_s);
    }

    void readsTheEnvironmentVariable()
    {
        qputenv("VESTRANO_API_URL", "http://127.0.0.1:4321/base/");
        QCOMPARE(resolveAPIBaseURL(), QUrl(u"http://127.0.0.1:4321/base/"_s));
        qputenv("VESTRANO_API_URL", "http://example.test/");
        QCOMPARE(resolveAPIBaseURL(), defaultAPIBaseURL());
        qunsetenv("VESTRANO_API_URL");
    }

    // base is appended to the backend address before the client is made, so a folder with or
    // without a trailing slash must both give api/v1/workspace. A query after ? passes through
    // without being re-encoded, a bare trailing ? gives no query, and a space or % in the path is
    // percent-escaped.
    void buildsTheRequestURL_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expectedPath");
        QTest::addColumn<QString>("expectedQuery");
        QTest::newRow("plain") << u""_s << u"v1/workspace"_s << u"v1/workspace"_s << QString();
        QTest::newRow("base with a folder")
            << u"api/"_s << u"v1/workspace"_s << u"api/v1/workspace"_s << QString();
        QTest::newRow("base folder without slash")
            << u"api"_s << u"v1/workspace"_s << u"api/v1/workspace"_s << QString();
        QTest::newRow("query kept as encoded") << u""_s << u"v1/auth/username?username=a%20b%2Bc"_s
                                               << u"v1/auth/username"_s << u"username=a%20b%2Bc"_s;
        QTest::newRow("trailing question mark gives no query")
            << u""_s << u"v1/auth/username?"_s << u"v1/auth/username"_s << QString();
        QTest::newRow("path characters escaped")
            << u""_s << u"v1/files/a b%"_s << u"v1/files/a%20b%25"_s << QString();
    }
    void buildsTheRequestURL()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, expectedPath);
        QFETCH(QString, expectedQuery);
        auto api = CloudAPI::create(QUrl(m_backend->baseURL().toString() + base));
        // Answers GETs on the "*" path with an empty JSON object so the request succeeds, letting
        // the test check the path and query the backend recorded.
        m_backend->fail(u"GET"_s, u"*"_s, FakeReply{200, "{}"});
        const auto reply = run(*api, path, u"GET"_s);
        QVERIFY(reply);
        const auto request = m_backend->lastRequest();
        QVERIFY(request);
        QCOMPARE(request->path, expectedPath);
        QCOMPARE(request->query, expectedQuery);
    }

    void sendsNothingInTheClearBeyondThisComputer()
    {
        auto api = CloudAPI::create(QUrl(u"http://backend.test/"_s));
        api->setToken(u"t"_s);
        const auto reply = run(*api, u"v1/workspace"_s, u"GET"_s);
        QCOMPARE(reply.error().status(), 0);
        QCOMPARE(reply.error().description(), u"服务器地址配置无效。"_s);
    }

    void sendsOnlyTheHeadersItShould()
    {
        auto get = run(*m_api, u"v1/email/settings"_s, u"GET"_s);
        QCOMPARE(get.error().status(), 401); // no token: refused, and no callback
        auto request = m_backend->lastRequest();
        // A request without a body must carry no content-type, and one without a token no
        // authorization. No cookie header is expected in either request.
        QCOMPARE(request->header("accept"), QByteArray("application/json"));
        QVERIFY(!request->hasHeader("content-type"));
        QVERIFY(!request->hasHeader("authorization"));
        QVERIFY(!request->hasHeader("cookie"));

        // With a token the backend itself issued, the POST succeeds and must carry the bearer
        // token, the given content type and the exact body bytes.
        const auto account = m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        const QString token = m_backend->issueToken(account.username);
        m_api->setToken(token);
        const auto post = run(*m_api, u"v1/email/settings"_s, u"POST"_s,
                              QByteArray(R"({"enabled":true})"), u"application/json"_s);
        QVERIFY(post);
        request = m_backend->lastRequest();
        QCOMPARE(request->method, u"POST"_s);
        QCOMPARE(request->header("content-type"), QByteArray("application/json"));
        QVERIFY(request->header("authorization") == "Bearer " + token.toUtf8());
        QCOMPARE(request->body, QByteArray(R"({"enabled":true})"));
    }

    void keepsNoCookiesAndNoCache()
    {
        FakeReply reply{200, "{}"};
        reply.headers = {{"Set-Cookie", "session=abc; Path=/"},
                         {"Cache-Control", "public, max-age=3600"}};
        // The -1 count keeps this reply in place for both calls below.
        m_backend->fail(u"GET"_s, u"v1/a"_s, reply, -1);
        QVERIFY(run(*m_api, u"v1/a"_s, u"GET"_s));
        QVERIFY(run(*m_api, u"v1/a"_s, u"GET"_s));
        const auto requests = m_backend->requests(u"GET"_s, u"v1/a"_s);
        QCOMPARE(requests.size(), 2); // the second was not served from a cache
        // The Set-Cookie from the first reply must not come back on the second request.
        QVERIFY(!requests.last().hasHeader("cookie"));
    }

    void mapsReplies_data()
    {
        // Both success rows are 204 and 304 with an empty body. Errors use the JSON message when
        // it is a string, even an empty one. An HTML body, a numeric message, an array body or an
        // empty body give a generic text with the status number in it.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("message");

        QTest::newRow("204 empty")
            << 204 << QByteArray() << QByteArray("text/plain") << true << QString();
        QTest::newRow("304") << 304 << QByteArray() << QByteArray("text/plain") << true
                             << QString();
        QTest::newRow("500 with message") << 500 << QByteArray(R"({"message":"x"})")
                                          << QByteArray("application/json") << false << u"x"_s;
        QTest::newRow("409 with empty message")
            << 409 << QByteArray(R"({"message":""})") << QByteArray("application/json") << false
            << QString(u""_s);
        QTest::newRow("502 HTML") << 502 << QByteArray("<html><body>Bad gateway</body></html>")
                                  << QByteArray("text/html") << false
                                  << u"云端接口尚未部署或响应异常（502）。"_s;
        QTest::newRow("400 numeric message")
            << 400 << QByteArray(R"({"message":12})") << QByteArray("application/json") << false
            << u"云端接口尚未部署或响应异常（400）。"_s;
        QTest::newRow("404 array body")
            << 404 << QByteArray(R"(["message"])") << QByteArray("application/json") << false
            << u"云端接口尚未部署或响应异常（404）。"_s;
        QTest::newRow("503 empty") << 503 << QByteArray() << QByteArray("application/json") << false
                                   << u"云端接口尚未部署或响应异常（503）。"_s;
    }
    void mapsReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, succeeds);
        QFETCH(QString, message);
        m_backend->fail(u"GET"_s, u"v1/x"_s, FakeReply(status, body, contentType));
        const auto reply = run(*m_api, u"v1/x"_s, u"GET"_s);
        QCOMPARE(bool(reply), succeeds);
        if (succeeds) {
            QCOMPARE(reply->status, status);
            // Both success rows send no body, so the reply body must stay empty.
            QVERIFY(reply->body.isEmpty());
        } else {
            QCOMPARE(reply.error().status(), status);
            QCOMPARE(reply.error().description(), message);
        }
    }

    void runsTheExpiryCallbackOnlyWithATokenAndOnlyFor401()
    {
        // Records the thread the callback runs on, to check that it is the thread that made the
        // request.
        int calls = 0;
        Qt::HANDLE thread = nullptr;
        m_api->setOnSessionExpired([&] {
            ++calls;
            thread = QThread::currentThreadId();
        });
        // The -1 count keeps the 401 in place for every call until clearInjections.
        m_backend->fail(u"GET"_s, u"v1/x"_s, FakeReply{401, R"({"message":"expired"})"}, -1);

        // No token: the reply fails, the callback stays quiet.
        auto reply = run(*m_api, u"v1/x"_s, u"GET"_s);
        QCOMPARE(reply.error().status(), 401);
        QCOMPARE(calls, 0);

        m_api->setToken(u"t-1"_s);
        // Only now, with a token set, does a 401 fire the callback, and exactly once. The error
        // still carries the server's message.
        reply = run(*m_api, u"v1/x"_s, u"GET"_s);
        QCOMPARE(reply.error().status(), 401);
        QCOMPARE(reply.error().description(), u"expired"_s);
        QCOMPARE(calls, 1);
        QCOMPARE(thread, QThread::currentThreadId());

        // Another status does not count.
        m_backend->clearInjections();
        m_backend->fail(u"GET"_s, u"v1/x"_s, FakeReply{403, R"({"message":"no"})"});
        reply = run(*m_api, u"v1/x"_s, u"GET"_s);
        QCOMPARE(reply.error().status(), 403);
        QCOMPARE(calls, 1);

        // A token but no callback: just the failure.
        m_api->setOnSessionExpired(nullptr);
        m_backend->fail(u"GET"_s, u"v1/x"_s, FakeReply{401, "{}"});
        reply = run(*m_api, u"v1/x"_s, u"GET"_s);
        // Passes only if a 401 with a token but a null callback just fails, without a call.
        QCOMPARE(reply.error().status(), 401);
    }

    void anOwnerMayDropTheClientInTheExpiryCallback()
    {
        m_api->setToken(u"t-1"_s);
        std::weak_ptr<CloudAPI> weak = m_api;
        m_api->setOnSessionExpired([this] { m_api.reset(); });
        m_backend->fail(u"GET"_s, u"v1/x"_s, FakeReply{401, R"({"message":"gone"})"});
        auto task = weak.lock()->request(u"v1/x"_s, u"GET"_s);
        const auto reply = TestSupport::await(std::move(task));
        QCOMPARE(reply.error().description(), u"gone"_s);
        QVERIFY(!m_api);
        QVERIFY(weak.expired());
    }

    void reportsNoConnection()
    {
        const QUrl closed = m_backend->baseURL();
        m_backend.reset(); // nobody listens on that port any more
        auto api = CloudAPI::create(closed);
        const auto reply = run(*api, u"v1/workspace"_s, u"GET"_s);
        // A refused connection gives status 0 and the same connection-failure text used for
        // timeouts and truncated replies.
        QCOMPARE(reply.error().status(), 0);
        QCOMPARE(reply.error().description(), u"无法连接服务器，请检查网络后重试。"_s);
    }

    void timesOut_data()
    {
        // Each row sets one limit low and the other at 10 s, so either the idle limit or the total
        // limit must, on its own, end a request the backend delays by 3 s.
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<int>("totalMs");
        QTest::newRow("no data for too long") << 200 << 10000;
        QTest::newRow("whole request too long") << 10000 << 300;
    }
    void timesOut()
    {
        QFETCH(int, idleMs);
        QFETCH(int, totalMs);
        m_api->setTimeouts({std::chrono::milliseconds(idleMs), std::chrono::milliseconds(totalMs)});
        m_backend->delay(u"GET"_s, u"v1/slow"_s, 3s);
        QElapsedTimer timer;
        timer.start();
        const auto reply = run(*m_api, u"v1/slow"_s, u"GET"_s);
        // Finishing under 2.5 s shows the timeout, not the backend's answer, ended the request.
        QVERIFY(timer.elapsed() < 2500);
        QCOMPARE(reply.error().status(), 0);
        QCOMPARE(reply.error().description(), u"无法连接服务器，请检查网络后重试。"_s);
    }

    void aTruncatedReplyIsATransportFailure()
    {
        // The announced length of 4000 is far more than the body bytes actually sent, so the reply
        // ends early. It must be reported like a lost connection, with status 0.
        FakeReply reply{200, R"({"revision":1,)"};
        reply.announcedLength = 4000;
        m_backend->fail(u"GET"_s, u"v1/workspace"_s, reply);
        const auto result = run(*m_api, u"v1/workspace"_s, u"GET"_s);
        QCOMPARE(result.error().status(), 0);
        QCOMPARE(result.error().description(), u"无法连接服务器，请检查网络后重试。"_s);
    }

    void aReplyThatIsNotHTTPIsInvalid()
    {
        // A local server reads any request, answers with a non-HTTP banner and closes. How the
        // network layer sees this can vary, so either the invalid-reply or the connection-failure
        // message is accepted, but the status must be 0.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [&server] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("SSH-2.0-OpenSSH_9.2\r\n\r\n");
                socket->disconnectFromHost();
            });
        });
        auto api = CloudAPI::create(QUrl(u"http://127.0.0.1:%1/"_s.arg(server.serverPort())));
        const auto reply = run(*api, u"v1/workspace"_s, u"GET"_s);
        QCOMPARE(reply.error().status(), 0);
        QVERIFY2(reply.error().description() == u"服务器响应无效。"_s ||
                     reply.error().description() == u"无法连接服务器，请检查网络后重试。"_s,
                 qPrintable(reply.error().description()));
    }

    void doesNotFollowARedirectToAnotherOrigin()
    {
        // The Location points at a second backend. The test expects the redirect not to be
        // followed, so the second backend records no request and the token never reaches it.
        FakeBackend other;
        m_api->setToken(u"secret-token"_s);
        FakeReply redirect{302, {}, "text/plain"};
        redirect.headers = {{"Location", other.baseURL().toString().toUtf8() + "v1/steal"}};
        m_backend->fail(u"GET"_s, u"v1/x"_s, redirect);
        const auto reply = run(*m_api, u"v1/x"_s, u"GET"_s);
        // An unfollowed 302 must surface as a failure, not as a successful reply.
        QVERIFY(!reply);
        QVERIFY(other.requests().isEmpty());
    }

    void logoutCancelsRequestsInFlightAndFinishesTheClient()
    {
        m_backend->delay(u"GET"_s, u"v1/slow"_s, 3s);
        auto slow = m_api->request(u"v1/slow"_s, u"GET"_s);
        m_api->setToken(u"t-1"_s);
        std::optional<CloudResult<CloudReply>> slowResult;
        auto watcher = TestSupport::detail::store(std::move(slow), &slowResult);
        TestSupport::await(m_api->logout());
        // QTRY_VERIFY runs the event loop until the stored result arrives. logout must have ended
        // the request with status 0.
        QTRY_VERIFY(slowResult.has_value());
        QCOMPARE(slowResult->error().status(), 0);
        QVERIFY(!m_api->token());
        QVERIFY(m_api->isInvalidated());
        // After logout the client stays invalidated: a new request fails with status 0 and never
        // reaches the backend.
        const auto after = run(*m_api, u"v1/x"_s, u"GET"_s);
        QCOMPARE(after.error().status(), 0);
        QCOMPARE(m_backend->requests(u"GET"_s, u"v1/x"_s).size(), 0);
    }
};

// Runs the tests under a non-GUI application object.
QTEST_GUILESS_MAIN(TestCloudAPI)
#include "tst_CloudAPI.moc"
