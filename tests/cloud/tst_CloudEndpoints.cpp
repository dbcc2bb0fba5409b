/*
 * Tests CloudAPI's notification, e-mail, invitation, team and developer calls against an
 * in-process FakeBackend. init gives each test a fresh backend and a client holding a token for
 * alice, who is marked as a developer. Tests check two things: the request the backend recorded,
 * read through last(), and the result each call yields through await. FakeBackend::fail swaps in a
 * canned reply for one method and path, which lets the tests probe how strictly replies are
 * decoded and how failures are reported. initTestCase points XDG_DATA_HOME at a temporary
 * directory once, before any client exists.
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

namespace {

// Builds a throwaway backend only to take its default developer status object. That object decodes
// as is (the "an extra key" row relies on it), so each strict-decoding row starts from it and
// changes exactly one key.
QJsonObject developerStatusJSON()
{
    FakeBackend backend;
    return backend.developerStatus();
}

} // namespace

// Notification, e-mail, invitation, team and developer calls.
class TestCloudEndpoints : public QObject {
    Q_OBJECT

private:
    // Lives for the whole test case, so XDG_DATA_HOME keeps naming an existing directory until the
    // test object is destroyed and QTemporaryDir removes it.
    QTemporaryDir m_home;
    // Replaced in init and released in cleanup, so recorded requests and replies overridden with
    // fail() never carry over into the next test.
    std::unique_ptr<FakeBackend> m_backend;
    std::shared_ptr<CloudAPI> m_api;
    // Filled in by init; team tests use its accountID, and the role transfer test uses its
    // password.
    FakeBackend::Account m_alice;

    // Dereferences the backend's most recent recorded request and returns a copy. It is only
    // meaningful after a call has reached the backend.
    RecordedRequest last() const { return *m_backend->lastRequest(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set once, before init creates any client, so anything resolving XDG_DATA_HOME during the
        // tests lands in the temporary directory.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }

    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_alice = m_backend->addUser(u"alice"_s, u"pw-alice-1"_s,
                                     QJsonObject{{u"email"_s, u"alice@example.test"_s}});
        // The developer flag is what lets the developer endpoints answer; without it they refuse
        // with 403, as the end of the role transfer test shows.
        m_backend->setDeveloper(m_alice.username, true);
        m_api = CloudAPI::create(m_backend->baseURL());
        // The token is issued for alice on this backend, so every call in a test is made as her.
        m_api->setToken(m_backend->issueToken(m_alice.username));
    }
    void cleanup()
    {
        // Releases the client before the backend whose base URL it was created with.
        m_api.reset();
        m_backend.reset();
    }

    void marksNotificationsAndActivity()
    {
        // The ids travel as a JSON array under "ids", with a JSON content type.
        QVERIFY(await(m_api->markNotificationsRead({u"n-1"_s, u"n-2"_s})));
        QCOMPARE(last().path, u"v1/notifications/read"_s);
        QCOMPARE(last().body, QByteArray(R"({"ids":["n-1","n-2"]})"));
        QCOMPARE(last().header("content-type"), QByteArray("application/json"));

        // A whole second before, also 1.9 seconds past it.
        const Date seen = Date::fromSecondsSince1970(1700000000.9 + 1.0);
        // 1700000000.9 + 1.0 is 1700000001.9, which goes out as seenAt 1700000001: the fraction is
        // dropped, not rounded up.
        QVERIFY(await(m_api->markActivitySeen(seen)));
        QCOMPARE(last().path, u"v1/activity/seen"_s);
        QCOMPARE(last().body, QByteArray(R"({"seenAt":1700000001})"));

        // The dismissal goes through the request core.
        const auto dismissed =
            await(m_api->request(u"v1/notifications/dismiss"_s, u"POST"_s,
                                 QByteArray(R"({"ids":["n-3"]})"), u"application/json"_s));
        QVERIFY(dismissed);
        // The backend's envelope shows the effect of all three calls: the two ids marked read and
        // the single id dismissed through the raw request path.
        const QJsonObject envelope = m_backend->envelope(m_alice.username);
        QCOMPARE(envelope.value(u"readNotifications"_s).toArray().size(), 2);
        QCOMPARE(envelope.value(u"dismissedNotifications"_s).toArray(), QJsonArray({u"n-3"_s}));
    }

    void aReplyBodyOfAFireAndForgetCallIsNotRead()
    {
        // The first override gives a 204 reply with no body and the second gives an HTML body.
        // Both calls still succeed, so neither call decodes its reply.
        m_backend->fail(u"POST"_s, u"v1/notifications/read"_s, FakeReply(204));
        // An empty id list is still sent and accepted.
        QVERIFY(await(m_api->markNotificationsRead({})));
        m_backend->fail(u"POST"_s, u"v1/activity/seen"_s, FakeReply(200, "<html>", "text/html"));
        QVERIFY(await(m_api->markActivitySeen(Date(0))));
    }

    void managesEmailSettings()
    {
        auto settings = await(m_api->emailSettings());
        QVERIFY(settings);
        QVERIFY(settings->available);
        // The address comes from the extra field passed to addUser in init; notifications start
        // disabled.
        QCOMPARE(settings->email, std::optional(u"alice@example.test"_s));
        QVERIFY(!settings->enabled);

        settings = await(m_api->setEmailNotificationsEnabled(true));
        QVERIFY(settings && settings->enabled);
        QCOMPARE(last().body, QByteArray(R"({"enabled":true})"));

        settings = await(m_api->requestEmailVerification());
        QVERIFY(settings && settings->verificationPending);
        QCOMPARE(last().path, u"v1/email/verification"_s);
        // The verification request posts an empty object, and the settings in the reply show it
        // pending.
        QCOMPARE(last().body, QByteArray("{}"));

        // Written back in its own form, "email" left out when absent.
        EmailSettings noAddress = *settings;
        noAddress.email.reset();
        QVERIFY(!noAddress.toJson().contains(u"email"_s));
        // Round trip: toJson followed by fromJson must give back equal settings.
        const auto again =
            decodeJsonObject<EmailSettings>(settings->toJson(), EmailSettings::fromJson);
        QVERIFY(again && *again == *settings);
    }

    void anEmailReplyWithoutVerifiedDoesNotDecode()
    {
        // The canned reply has every field but "verified", so decoding must fail and the error
        // must name the missing key.
        m_backend->fail(
            u"POST"_s, u"v1/email/settings"_s,
            FakeReply(200, R"({"available":true,"enabled":true,"verificationPending":false})"));
        const auto result = await(m_api->setEmailNotificationsEnabled(true));
        QVERIFY(result.error().decodingError());
        QVERIFY(result.error().description().contains(u"verified"_s));
    }

    void createsInvitations_data()
    {
        QTest::addColumn<bool>("withGroup");
        QTest::newRow("team") << false;
        QTest::newRow("member group") << true;
    }
    void createsInvitations()
    {
        QFETCH(bool, withGroup);
        const QUuid group = QUuid::createUuid();
        // 1900000000.75 is sent as the integer 1900000000: it is a LongLong and the fraction is
        // dropped.
        const Date expiry = Date::fromSecondsSince1970(1900000000.75);
        const auto invitation = await(
            m_api->createInvitation(expiry, 5, withGroup ? std::optional(group) : std::nullopt));
        QVERIFY(invitation);
        QVERIFY(!invitation->code.isEmpty());
        QCOMPARE(invitation->maxUses, 5);
        const QJsonObject body = last().json();
        QCOMPARE(body.value(u"expiresAt"_s).toVariant().typeId(), QMetaType::LongLong);
        QCOMPARE(body.value(u"expiresAt"_s).toInteger(), 1900000000);
        QCOMPARE(body.value(u"maxUses"_s).toInteger(), 5);
        // groupID is always present in the body; it is JSON null when no group is given and the
        // UUID text otherwise.
        QVERIFY(body.contains(u"groupID"_s));
        if (withGroup)
            QCOMPARE(body.value(u"groupID"_s).toString(), Json::uuidText(group));
        else
            QVERIFY(body.value(u"groupID"_s).isNull());
    }

    void readsAnInvitationWithoutDays()
    {
        // The reply has no "days" key and a fractional expiresAt and still decodes, with days
        // empty. The second reply also lacks maxUses and must fail.
        m_backend->fail(u"POST"_s, u"v1/team/invite"_s,
                        FakeReply(200, R"({"code":"ABC","expiresAt":1.5,"maxUses":3})"));
        const auto invitation = await(m_api->createInvitation(Date(0), 3, std::nullopt));
        QVERIFY(invitation);
        QCOMPARE(invitation->days, std::optional<qint64>());
        m_backend->fail(u"POST"_s, u"v1/team/invite"_s,
                        FakeReply(200, R"({"code":"ABC","expiresAt":1.5})"));
        QVERIFY(!await(m_api->createInvitation(Date(0), 3, std::nullopt)));
    }

    void sendsTeamActionsAndKeepsTheReplyAsBaseline()
    {
        // The load sets the baseline whose revision the mutation must carry.
        QVERIFY(await(m_api->loadWorkspace()));
        const qint64 before = m_api->baseline()->revision;

        TeamMutation mutation;
        mutation.name = u"Renamed"_s;
        mutation.administratorIDs = QList<QUuid>{m_alice.accountID};
        mutation.revision = before;
        const auto envelope = await(m_api->mutateTeam(u"settings"_s, mutation));
        QVERIFY2(envelope, qPrintable(envelope ? QString() : envelope.error().description()));
        QCOMPARE(last().path, u"v1/team/settings"_s);
        // The body is exactly mutation.toJson().
        QCOMPARE(last().json(), mutation.toJson());
        QCOMPARE(envelope->team->name, u"Renamed"_s);
        QVERIFY(envelope->revision > before);
        // A reply whose revision is newer than the baseline becomes the new baseline.
        QCOMPARE(m_api->baseline()->revision, envelope->revision);

        // "leave" with only the revision set sends only the revision.
        TeamMutation leave;
        leave.revision = envelope->revision;
        QVERIFY(await(m_api->mutateTeam(u"leave"_s, leave)));
        // The expected body is built from the current revision, so it reads {"revision":N} with
        // nothing else.
        QCOMPARE(last().body,
                 QByteArray(R"({"revision":)") + QByteArray::number(envelope->revision) + "}");
    }

    void anOlderTeamReplyIsReturnedButLeavesTheBaseline()
    {
        QVERIFY(await(m_api->loadWorkspace()));
        // Takes the backend's current envelope, lowers its revision by one and adds a notice, then
        // serves it as the review reply. The call returns it, but the baseline keeps the current
        // revision and has no notice.
        QJsonObject older = m_backend->envelope(m_alice.username);
        const qint64 current = m_api->baseline()->revision;
        older.insert(u"revision"_s, current - 1);
        older.insert(u"notice"_s, u"older"_s);
        m_backend->fail(u"POST"_s, u"v1/team/review"_s,
                        FakeReply(200, QJsonDocument(older).toJson(QJsonDocument::Compact)));
        const auto envelope = await(m_api->mutateTeam(u"review"_s, TeamMutation()));
        QVERIFY(envelope);
        QCOMPARE(envelope->notice, std::optional(u"older"_s));
        QCOMPARE(m_api->baseline()->revision, current);
        QVERIFY(!m_api->baseline()->notice);
    }

    // The action went through but its reply cannot be read: told in the
    // words of the workspace fetch, as a broken exchange whose caller
    // fetches what landed.
    void aTeamReplyThatIsNoEnvelopeFailsAsUnreadable()
    {
        QVERIFY(await(m_api->loadWorkspace()));
        const qint64 revision = m_api->baseline()->revision;
        // A reply holding only a revision is not an envelope, even though the status is 200.
        m_backend->fail(u"POST"_s, u"v1/team/switch"_s, FakeReply(200, R"({"revision":99})"));
        const auto result = await(m_api->mutateTeam(u"switch"_s, TeamMutation()));
        const CloudFailure *failure = result.error().failure();
        QVERIFY(failure);
        // The failure carries the workspace fetch's incompatibleWorkspace text and is marked
        // interrupted; the baseline keeps its revision.
        QCOMPARE(failure->message, CloudText::incompatibleWorkspace);
        QVERIFY(failure->interrupted);
        QCOMPARE(m_api->baseline()->revision, revision);
    }

    void readsTheDeveloperStatus()
    {
        const auto status = await(m_api->developerStatus());
        QVERIFY2(status, qPrintable(status ? QString() : status.error().description()));
        // All of these values come from the fresh backend's defaults.
        QCOMPARE(status->storageLimit, 10737418240LL);
        QVERIFY(status->compression);
        QCOMPARE(status->compression->imageTargetBytes, 200000);
        QVERIFY(status->email);
        QCOMPARE(status->email->maximum, 1000);
        QVERIFY(!status->lastCleanup);
        QVERIFY(status->candidates.isEmpty());
    }

    void decodesTheDeveloperStatusStrictly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: remove the key
        QTest::addColumn<bool>("decodes");
        const QJsonValue removed(QJsonValue::Undefined);
        // The rows set these rules. Missing required keys fail, and only lastCleanup and
        // cleanupError accept null. Integers must be whole JSON numbers, not 1.5 and not text.
        // email and compression may be absent but must be complete when present. Unknown keys are
        // ignored, and billingVerified must be a JSON bool, not 1.
        QTest::newRow("candidates empty") << u"candidates"_s << QJsonValue(QJsonArray()) << true;
        QTest::newRow("candidates missing") << u"candidates"_s << removed << false;
        QTest::newRow("a candidate without name")
            << u"candidates"_s
            << QJsonValue(QJsonArray{QJsonObject{{u"id"_s, u"1"_s}, {u"username"_s, u"b"_s}}})
            << false;
        QTest::newRow("storageBytes missing") << u"storageBytes"_s << removed << false;
        QTest::newRow("storageBytes null") << u"storageBytes"_s << QJsonValue() << false;
        QTest::newRow("integer 1.5") << u"requestsToday"_s << QJsonValue(1.5) << false;
        QTest::newRow("integer as text") << u"teamCount"_s << QJsonValue(u"3"_s) << false;
        QTest::newRow("lastCleanup null") << u"lastCleanup"_s << QJsonValue() << true;
        QTest::newRow("lastCleanup text") << u"lastCleanup"_s << QJsonValue(u"today"_s) << false;
        QTest::newRow("cleanupError null") << u"cleanupError"_s << QJsonValue() << true;
        QTest::newRow("cleanupError a number") << u"cleanupError"_s << QJsonValue(3) << false;
        QTest::newRow("no email") << u"email"_s << removed << true;
        QTest::newRow("email without maximum")
            << u"email"_s
            << QJsonValue(
                   QJsonObject{{u"configured"_s, true}, {u"dailyLimit"_s, 1}, {u"sentToday"_s, 0}})
            << false;
        QTest::newRow("no compression") << u"compression"_s << removed << true;
        QTest::newRow("compression without target")
            << u"compression"_s << QJsonValue(QJsonObject{{u"pdf"_s, true}, {u"images"_s, true}})
            << false;
        QTest::newRow("an extra key") << u"somethingNew"_s << QJsonValue(1) << true;
        QTest::newRow("billingVerified as 1") << u"billingVerified"_s << QJsonValue(1) << false;
    }
    void decodesTheDeveloperStatusStrictly()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        QJsonObject status = developerStatusJSON();
        // An undefined value marks the rows that remove the key; every other row inserts or
        // overwrites it.
        if (value.isUndefined())
            status.remove(key);
        else
            status.insert(key, value);
        m_backend->fail(u"GET"_s, u"v1/developer/status"_s,
                        FakeReply(200, QJsonDocument(status).toJson(QJsonDocument::Compact)));
        const auto result = await(m_api->developerStatus());
        // Success must match the row, and every failure must be a decoding error rather than a
        // transport or status failure.
        QCOMPARE(bool(result), decodes);
        if (!decodes)
            QVERIFY(result.error().decodingError());
    }

    void sendsDeveloperActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QVariant>("paused"); // invalid: not given
        QTest::addColumn<QByteArray>("body");
        // An explicit paused flag overrides a field of the same name, and fields otherwise go out
        // as strings. Expected bodies list keys in sorted order.
        QTest::newRow("pause uploads")
            << u"uploads"_s << QVariantMap() << QVariant(true) << QByteArray(R"({"paused":true})");
        QTest::newRow("cleanup") << u"cleanup"_s << QVariantMap() << QVariant() << QByteArray("{}");
        QTest::newRow("given paused replaces a field")
            << u"uploads"_s << QVariantMap{{u"paused"_s, u"yes"_s}, {u"note"_s, u"n"_s}}
            << QVariant(false) << QByteArray(R"({"note":"n","paused":false})");
        QTest::newRow("fields only") << u"uploads"_s << QVariantMap{{u"paused"_s, u"yes"_s}}
                                     << QVariant() << QByteArray(R"({"paused":"yes"})");
    }
    void sendsDeveloperActions()
    {
        QFETCH(QString, action);
        QFETCH(QVariantMap, fields);
        QFETCH(QVariant, paused);
        QFETCH(QByteArray, body);
        QMap<QString, QString> strings;
        // developerAction takes string fields, so each QVariant is converted with toString.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            strings.insert(it.key(), it.value().toString());
        const auto result = await(m_api->developerAction(
            action, strings, paused.isValid() ? std::optional(paused.toBool()) : std::nullopt));
        QVERIFY(result);
        QCOMPARE(last().path, u"v1/developer/"_s + action);
        QCOMPARE(last().body, body);
    }

    void transfersTheDeveloperRoleWithoutShowingThePassword()
    {
        const auto bob = m_backend->addUser(u"bob"_s, u"pw-bob-1"_s);
        const QString wrong = u"wrong-pw-5"_s;
        const auto refused =
            await(m_api->developerAction(u"transfer"_s,
                                         {{u"targetID"_s, Json::uuidText(bob.accountID)},
                                          {u"confirmation"_s, u"bob"_s},
                                          {u"password"_s, wrong}},
                                         std::nullopt));
        // The wrong password is refused with 403, and the error description must not contain it.
        QCOMPARE(refused.error().status(), 403);
        QVERIFY(!refused.error().description().contains(wrong));
        QVERIFY(await(m_api->developerAction(u"transfer"_s,
                                             {{u"targetID"_s, Json::uuidText(bob.accountID)},
                                              {u"confirmation"_s, u"bob"_s},
                                              {u"password"_s, m_alice.password}},
                                             std::nullopt)));
        // After a successful transfer, alice is no longer a developer, so her status call gets
        // 403.
        QCOMPARE(await(m_api->developerStatus()).error().status(), 403);
    }

    void setsTheEmailLimitAndTheCompressionPolicy()
    {
        QVERIFY(await(m_api->setDeveloperEmailDailyLimit(250)));
        QCOMPARE(last().path, u"v1/developer/email"_s);
        QCOMPARE(last().body, QByteArray(R"({"dailyLimit":250})"));

        const CompressionPolicy policy{.pdf = false, .images = true, .imageTargetBytes = 300000};
        QVERIFY(await(m_api->setCompressionPolicy(policy)));
        QCOMPARE(last().path, u"v1/developer/compression"_s);
        QCOMPARE(last().json(), policy.toJson());
        const auto status = await(m_api->developerStatus());
        // A status read back afterwards shows both settings, so each call was stored and not just
        // accepted.
        QCOMPARE(status->compression, std::optional(policy));
        QCOMPARE(status->email->dailyLimit, 250);
    }
};

QTEST_GUILESS_MAIN(TestCloudEndpoints)
#include "tst_CloudEndpoints.moc"
