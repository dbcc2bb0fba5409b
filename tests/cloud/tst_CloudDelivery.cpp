#include "cloud/CloudAPI.h"
#include "support/FakeBackend.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using TestSupport::await;

namespace {

// One kind of request that changes something at the backend.
enum class Call { workspacePush, fileUpload, teamCreate, invitation, password, registration };

const QString unreadableText = u"云端数据格式不兼容，请检查后端版本和数据库迁移。"_s;
const QString passwordUnknownText =
    u"无法确认密码是否已修改。如随后提示登录已失效，请用新密码重新登录；"
    u"否则请用当前密码重试。"_s;

} // namespace

Q_DECLARE_METATYPE(Call)

// A request goes out once: when the backend acted on it and the connection
// then broke off before any reply byte, the client reports a broken exchange
// and does not send it again.
class TestCloudDelivery : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<FakeBackend> m_backend;
    std::shared_ptr<CloudAPI> m_api;
    QUrl m_baseURL;

    CloudResult<Success> run(Call call)
    {
        switch (call) {
        case Call::workspacePush: {
            const auto loaded = await(m_api->loadWorkspace());
            if (!loaded)
                return loaded.error();
            WorkspaceSnapshot snapshot = loaded->snapshot;
            snapshot.profile.phone = u"98765432"_s;
            const auto pushed = await(m_api->push(snapshot));
            if (!pushed)
                return pushed.error();
            return Success{};
        }
        case Call::fileUpload: {
            const auto loaded = await(m_api->loadWorkspace());
            if (!loaded)
                return loaded.error();
            WorkspaceSnapshot snapshot = loaded->snapshot;
            snapshot.claims.prepend(
                Fixtures::claim(snapshot.profile, QUuid::createUuid(), ClaimStatus::submitted,
                                {Fixtures::attachment(u"receipt.pdf"_s, "%PDF-1.4 receipt")}));
            const auto pushed = await(m_api->push(snapshot));
            if (!pushed)
                return pushed.error();
            return Success{};
        }
        case Call::teamCreate: {
            TeamMutation mutation;
            mutation.name = u"Second Team"_s;
            const auto created = await(m_api->mutateTeam(u"create"_s, mutation));
            if (!created)
                return created.error();
            return Success{};
        }
        case Call::invitation: {
            const auto invited = await(
                m_api->createInvitation(Date::fromSecondsSince1970(2000000000), 5, std::nullopt));
            if (!invited)
                return invited.error();
            return Success{};
        }
        case Call::password:
            return await(m_api->changePassword(u"pw-alice-1"_s, u"pw-alice-2"_s));
        case Call::registration: {
            auto client = CloudAPI::create(m_baseURL);
            const QJsonObject body{
                {u"password"_s, u"pw-carol-1"_s},
                {u"profile"_s,
                 QJsonObject{{u"username"_s, u"carol"_s}, {u"firstName"_s, u"Carol"_s}}},
            };
            return await(client->authenticate(u"v1/auth/register"_s, Json::write(body)));
        }
        }
        return Success{};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }

    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_backend->setCaptchaRequired(false);
        m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        m_baseURL = m_backend->baseURL();
        m_api = CloudAPI::create(m_baseURL);
        m_api->setToken(m_backend->issueToken(u"alice"_s));
    }

    void cleanup()
    {
        m_api.reset();
        m_backend.reset();
    }

    void aDroppedConnectionIsReportedAndNothingIsSentTwice_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        const QString dropped = CloudText::cannotConnect;
        QTest::newRow("workspace push")
            << Call::workspacePush << u"PATCH"_s << u"v1/workspace"_s << dropped;
        QTest::newRow("file upload") << Call::fileUpload << u"PUT"_s << u"v1/files/*"_s << dropped;
        QTest::newRow("team create")
            << Call::teamCreate << u"POST"_s << u"v1/team/create"_s << dropped;
        QTest::newRow("invitation")
            << Call::invitation << u"POST"_s << u"v1/team/invite"_s << dropped;
        // The password may have changed with the token lost: the user is
        // told that, not to check the network.
        QTest::newRow("password") << Call::password << u"POST"_s << u"v1/auth/password"_s
                                  << passwordUnknownText;
        QTest::newRow("registration")
            << Call::registration << u"POST"_s << u"v1/auth/register"_s << dropped;
    }
    void aDroppedConnectionIsReportedAndNothingIsSentTwice()
    {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, message);
        // Every further call would be cut the same way: a resend would be
        // counted, however often it came.
        m_backend->cutAfterActing(method, path, FakeCut::beforeReply, -1);

        const auto result = run(call);
        QVERIFY(!result);
        const CloudFailure *failure = result.error().failure();
        QVERIFY(failure);
        QCOMPARE(failure->status, 0);
        QCOMPARE(failure->message, message);
        QVERIFY(failure->interrupted);
        QCOMPARE(m_backend->requests(method, path).size(), 1);
    }

    void aRequestThatNeverReachedTheBackendIsToldAsTheCoreTellsIt_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<bool>("tls");
        QTest::newRow("password, connection refused") << Call::password << false;
        QTest::newRow("password, TLS handshake failed") << Call::password << true;
        QTest::newRow("team create, connection refused") << Call::teamCreate << false;
        QTest::newRow("invitation, TLS handshake failed") << Call::invitation << true;
        QTest::newRow("registration, connection refused") << Call::registration << false;
    }
    // Nothing reached the backend, so nothing can have changed there: the
    // failure is the plain one of no connection, not a broken exchange, and
    // a password change does not claim its outcome is unknown.
    void aRequestThatNeverReachedTheBackendIsToldAsTheCoreTellsIt()
    {
        QFETCH(Call, call);
        QFETCH(bool, tls);
        QUrl address = m_backend->baseURL();
        if (tls) {
            // The backend speaks plain HTTP: the handshake cannot succeed.
            address.setScheme(u"https"_s);
        } else {
            m_backend.reset(); // nobody listens on that port any more
        }
        m_baseURL = address;
        m_api = CloudAPI::create(address);
        m_api->setToken(u"token"_s);

        const auto result = run(call);
        QVERIFY(!result);
        const CloudFailure *failure = result.error().failure();
        QVERIFY2(failure, qPrintable(result.error().description()));
        QCOMPARE(failure->status, 0);
        QCOMPARE(failure->message, CloudText::cannotConnect);
        QVERIFY(!failure->interrupted);
    }

    void aReplyCutInHalfIsToldInChinese_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("messages");
        // Whether the HTTP layer reads the half it got before it notices the
        // close decides which of the first two it reports.
        const QStringList cutShort{unreadableText, CloudText::cannotConnect};
        QTest::newRow("workspace push")
            << Call::workspacePush << u"PATCH"_s << u"v1/workspace"_s << cutShort;
        QTest::newRow("file upload") << Call::fileUpload << u"PUT"_s << u"v1/files/*"_s << cutShort;
        QTest::newRow("invitation")
            << Call::invitation << u"POST"_s << u"v1/team/invite"_s << cutShort;
        QTest::newRow("password") << Call::password << u"POST"_s << u"v1/auth/password"_s
                                  << QStringList{passwordUnknownText};
    }
    // The backend acted on the call but its reply came cut in half: the
    // failure counts as broken off (the caller may look again at what the
    // backend holds) and is told in Chinese, never as a decoder's message.
    void aReplyCutInHalfIsToldInChinese()
    {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QStringList, messages);
        m_backend->cutAfterActing(method, path, FakeCut::halfBody);

        const auto result = run(call);
        QVERIFY(!result);
        const CloudFailure *failure = result.error().failure();
        QVERIFY2(failure, qPrintable(result.error().description()));
        QVERIFY2(messages.contains(failure->message), qPrintable(failure->message));
        QVERIFY(failure->interrupted);
        QCOMPARE(m_backend->requests(method, path).size(), 1);
        if (call == Call::fileUpload)
            QVERIFY(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).isEmpty());
    }

    // A write's body reaches its connection through the main thread. When
    // that thread is held up just after the request started (a settings
    // write on a slow disk, say), the connection waits for the body and the
    // write lands, once.
    void aWriteHeldUpByABusyMainThreadLands()
    {
        const auto loaded = await(m_api->loadWorkspace());
        QVERIFY(loaded);
        WorkspaceSnapshot snapshot = loaded->snapshot;
        snapshot.profile.phone = u"98765432"_s;
        QCoro::Task<CloudResult<CloudEnvelope>> push = m_api->push(snapshot);
        // Queued behind the start of the request, so it runs while the new
        // connection waits for the body.
        QMetaObject::invokeMethod(
            this, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); },
            Qt::QueuedConnection);
        const auto pushed = await(std::move(push));
        QVERIFY2(pushed, qPrintable(pushed ? QString() : pushed.error().description()));
        QCOMPARE(pushed->snapshot.profile.phone, u"98765432"_s);
        QCOMPARE(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).size(), 1);
    }

    // After a dropped connection the client works on: the next request goes
    // out on a new connection and is answered.
    void theNextRequestAfterADropGoesThrough()
    {
        m_backend->cutAfterActing(u"POST"_s, u"v1/team/invite"_s, FakeCut::beforeReply);
        QVERIFY(!await(
            m_api->createInvitation(Date::fromSecondsSince1970(2000000000), 5, std::nullopt)));
        QVERIFY(await(
            m_api->createInvitation(Date::fromSecondsSince1970(2000000000), 5, std::nullopt)));
        QCOMPARE(m_backend->requests(u"POST"_s, u"v1/team/invite"_s).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCloudDelivery)
#include "tst_CloudDelivery.moc"
