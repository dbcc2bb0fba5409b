/*
 * Exercises CloudAPI against a FakeBackend: incremental and full workspace fetches, the baseline
 * the client keeps, refusal of replies that are no envelope, decoding of optional and damaged
 * members, and filling attachment and avatar bytes from CloudFileCache. init builds a fresh
 * backend, user and authenticated client before each test, and cleanup drops them afterwards, so
 * neither a canned reply nor a baseline carries over between tests. Several tests swap the GET
 * v1/workspace reply through the backend's fail call for a hand-built envelope, then check what
 * loadWorkspace returns and what baseline it leaves. The shared file cache is not cleared between
 * tests and lives under the temporary data home.
 */
#include "cloud/CloudAPI.h"
#include "cloud/CloudFileCache.h"
#include "support/FakeBackend.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::await;

namespace {

// Serializes with no whitespace; used as the body of canned replies and as the input of the direct
// decode tests.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds an envelope that carries only a team and a revision, every other member left at its
// default, for the baseline replacement rows.
CloudEnvelope envelopeOf(const QString &teamID, qint64 revision)
{
    CloudEnvelope envelope;
    envelope.teamID = teamID;
    envelope.revision = revision;
    return envelope;
}

} // namespace

// The workspace fetch, the baseline and filling from the cache.
class TestCloudWorkspace : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the data home set in initTestCase stays valid for every
    // test function.
    QTemporaryDir m_home;
    std::unique_ptr<FakeBackend> m_backend;
    std::shared_ptr<CloudAPI> m_api;
    FakeBackend::Account m_alice;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Qt takes data locations on Linux from XDG_DATA_HOME, so files stored there during the
        // run land in the temporary directory instead of the user's home.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }

    void init()
    {
        // Each test starts from a new backend, so its revision, collections and canned replies
        // start over.
        m_backend = std::make_unique<FakeBackend>();
        m_alice = m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        m_api = CloudAPI::create(m_backend->baseURL());
        // The token is issued for alice, so requests carry her identity and the envelope served is
        // hers.
        m_api->setToken(m_backend->issueToken(m_alice.username));
    }
    void cleanup()
    {
        // The client is released before the backend whose base URL it was created with.
        m_api.reset();
        m_backend.reset();
    }

    // Traces the revision handshake: an incremental fetch sends no query until a baseline exists;
    // after loadWorkspace sets the baseline to revision r, the next fetch sends revision=r and the
    // team, gets 304 and an empty optional; after a collection changes, the backend serves r + 1
    // with the new budget while the baseline stays at r.
    void fetchesByRevisionAndTeam()
    {
        // Without a baseline even an incremental fetch asks for everything.
        auto fetched = await(m_api->fetchWorkspace(true));
        QVERIFY(fetched && fetched->has_value());
        QVERIFY(m_backend->lastRequest()->query.isEmpty());
        QVERIFY(!m_api->baseline()); // a fetch alone sets nothing

        const auto loaded = await(m_api->loadWorkspace());
        QVERIFY(loaded);
        const qint64 revision = loaded->revision;
        QCOMPARE(m_api->baseline()->revision, revision);

        // Nothing newer: 304, nothing returned, the baseline stays.
        fetched = await(m_api->fetchWorkspace(true));
        QVERIFY(fetched && !fetched->has_value());
        const auto request = *m_backend->lastRequest();
        // The parameters come in a fixed order, revision first and then teamID, joined by &.
        QCOMPARE(request.query, u"revision=%1&teamID=%2"_s.arg(revision).arg(m_backend->teamID()));
        QCOMPARE(m_api->baseline()->revision, revision);

        // Something newer: the whole envelope.
        m_backend->setCollection(u"budgets"_s,
                                 Fixtures::jsonArray(QList<Budget>{Fixtures::budget(u"Travel"_s)}));
        fetched = await(m_api->fetchWorkspace(true));
        QVERIFY(fetched && fetched->has_value());
        QCOMPARE((*fetched)->revision, revision + 1);
        QCOMPARE((*fetched)->snapshot.budgets.size(), 1);
        QCOMPARE(m_api->baseline()->revision, revision); // the caller decides
    }

    // The team ID carries a space, &, = and #, which would split or end the query if sent raw;
    // queryItem must give back the exact string and the true revision, so both values are encoded
    // and neither leaks into the other.
    void escapesTheTeamIDInTheQuery()
    {
        QJsonObject envelope = m_backend->envelope(m_alice.username);
        envelope.insert(u"teamID"_s, u"team a&revision=1#x"_s);
        m_backend->fail(u"GET"_s, u"v1/workspace"_s, FakeReply(200, compact(envelope)));
        QVERIFY(await(m_api->loadWorkspace()));
        m_backend->fail(u"GET"_s, u"v1/workspace"_s, FakeReply(304));
        QVERIFY(await(m_api->fetchWorkspace(true)));
        const auto request = *m_backend->lastRequest();
        QCOMPARE(request.queryItem(u"teamID"_s), std::optional(u"team a&revision=1#x"_s));
        QCOMPARE(request.queryItem(u"revision"_s),
                 std::optional(QString::number(envelope.value(u"revision"_s).toInteger())));
    }

    // A full load has no baseline to stand on, so a 304 cannot mean nothing changed and is
    // reported as a 503, leaving the baseline empty.
    void aFullFetchAnswered304CannotLoad()
    {
        m_backend->fail(u"GET"_s, u"v1/workspace"_s, FakeReply(304));
        const auto result = await(m_api->loadWorkspace());
        QCOMPARE(result.error().status(), 503);
        QCOMPARE(result.error().description(), u"无法读取云端数据。"_s);
        QVERIFY(!m_api->baseline());
    }

    // Each removed key and the explicit null for activitySeenAt must decode to an absent optional
    // instead of failing the whole envelope.
    void readsOptionalMembersAsAbsent()
    {
        QJsonObject envelope = m_backend->envelope(m_alice.username);
        for (const QString &key : {u"notice"_s, u"team"_s, u"teams"_s, u"activities"_s,
                                   u"reviews"_s, u"compression"_s, u"isDeveloper"_s})
            envelope.remove(key);
        envelope.insert(u"activitySeenAt"_s, QJsonValue());
        m_backend->fail(u"GET"_s, u"v1/workspace"_s, FakeReply(200, compact(envelope)));
        const auto loaded = await(m_api->loadWorkspace());
        // On failure the message carries the decoder's description, so the cause shows in the test
        // log.
        QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error().description()));
        QVERIFY(!loaded->notice && !loaded->team && !loaded->activities && !loaded->reviews);
        QVERIFY(!loaded->activitySeenAt);
        QVERIFY(!loaded->compression);
    }

    // A null remove keeps body as given; a non-null one rebuilds body from the real envelope minus
    // that member, and the empty string in the last row removes nothing but yields an empty body.
    void refusesRepliesThatAreNoEnvelope_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("remove");
        const QString none;
        QTest::newRow("no members")
            << QByteArray() << QByteArray("application/json") << u"members"_s;
        QTest::newRow("no committed totals")
            << QByteArray() << QByteArray("application/json") << u"committedTotals"_s;
        QTest::newRow("no snapshot")
            << QByteArray() << QByteArray("application/json") << u"snapshot"_s;
        QTest::newRow("200 with HTML")
            << QByteArray("<!doctype html><title>Login</title>") << QByteArray("text/html") << none;
        QTest::newRow("not JSON") << QByteArray("revision=3") << QByteArray("text/plain") << none;
        QTest::newRow("a JSON array")
            << QByteArray("[1,2]") << QByteArray("application/json") << none;
        QTest::newRow("cut JSON") << QByteArray(R"({"revision":3,"teamID":"t")")
                                  << QByteArray("application/json") << none;
        QTest::newRow("empty") << QByteArray() << QByteArray("application/json") << u""_s;
    }
    void refusesRepliesThatAreNoEnvelope()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, remove);
        // isNull rather than isEmpty separates rows that keep their own body from the empty row,
        // which asks for an empty body.
        if (!remove.isNull()) {
            QJsonObject envelope = m_backend->envelope(m_alice.username);
            envelope.remove(remove);
            body = remove.isEmpty() ? QByteArray() : compact(envelope);
        }
        m_backend->fail(u"GET"_s, u"v1/workspace"_s, FakeReply(200, body, contentType));
        // Every row must give the same 503 and message, and must not set a baseline.
        const auto result = await(m_api->loadWorkspace());
        QCOMPARE(result.error().status(), 503);
        QCOMPARE(result.error().description(),
                 u"云端数据格式不兼容，请检查后端版本和数据库迁移。"_s);
        QVERIFY(!m_api->baseline());
    }

    // 40 bytes arrive but the reply announces 100000, so it ends early; this must surface as
    // status 0, a connection failure, not as the 503 format error the cut JSON row gives.
    void aReplyCutShortIsAConnectionFailure()
    {
        FakeReply cut(200, compact(m_backend->envelope(m_alice.username)).left(40));
        cut.announcedLength = 100000;
        m_backend->fail(u"GET"_s, u"v1/workspace"_s, cut);
        const auto result = await(m_api->loadWorkspace());
        QCOMPARE(result.error().status(), 0);
        QCOMPARE(result.error().description(), u"无法连接服务器，请检查网络后重试。"_s);
    }

    // The envelope is made rich enough, with a budget, an approved claim with an attachment and
    // committedTotals keyed by the budget's UUID text, that damage can land inside nested records.
    void neverCrashesOnMangledEnvelopes()
    {
        QJsonObject envelope = m_backend->envelope(m_alice.username);
        const PayeeProfile alice = Fixtures::person(u"alice"_s, m_alice.accountID);
        const Budget budget = Fixtures::budget(u"Travel"_s);
        QJsonObject snapshot = envelope.value(u"snapshot"_s).toObject();
        snapshot.insert(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        snapshot.insert(u"claims"_s,
                        Fixtures::jsonArray(QList<Claim>{Fixtures::claim(
                            alice, budget.id, ClaimStatus::approved,
                            {Fixtures::attachment(u"r.pdf"_s, "pdf", u"files/1"_s)})}));
        envelope.insert(u"snapshot"_s, snapshot);
        envelope.insert(u"committedTotals"_s, QJsonObject{{Json::uuidText(budget.id), 12.5}});
        const QByteArray valid = compact(envelope);
        QVERIFY(CloudEnvelope::decode(valid));

        // Every prefix, and random byte changes: each either decodes or
        // reports where it failed.
        QRandomGenerator random(20240611);
        int decoded = 0;
        // Cuts at 0, 7, 14 and so on below the full size; no proper prefix of a JSON object is a
        // whole object, so none may decode.
        for (qsizetype cut = 0; cut < valid.size(); cut += 7)
            decoded += CloudEnvelope::decode(valid.left(cut)) ? 1 : 0;
        QCOMPARE(decoded, 0);
        for (int round = 0; round < 3000; ++round) {
            QByteArray mangled = valid;
            const int changes = 1 + random.bounded(4);
            for (int i = 0; i < changes; ++i) {
                const qsizetype at = random.bounded(mangled.size());
                // Substitutes are drawn from JSON punctuation, digits and literal letters so the
                // damage keeps looking like JSON and reaches past the first parse check.
                static const char alphabet[] = "{}[]\":,0123456789.-eE truefalsnl\\";
                // sizeof counts the terminating NUL, so subtracting one keeps it out of the draw.
                mangled[at] = alphabet[random.bounded(int(sizeof alphabet - 1))];
            }
            const auto result = CloudEnvelope::decode(mangled);
            // A damaged input may still decode; only a failure must say why.
            if (!result)
                QVERIFY(!result.error().message.isEmpty());
        }
    }

    // A zero or negative imageTargetBytes is expected to read as 1000000; a positive one, 200000
    // here, is kept as sent.
    void ignoresAnImageTargetOfZeroOrLess_data()
    {
        QTest::addColumn<qint64>("target");
        QTest::addColumn<qint64>("read");
        QTest::newRow("zero") << qint64(0) << qint64(1000000);
        QTest::newRow("negative") << qint64(-5) << qint64(1000000);
        QTest::newRow("a target") << qint64(200000) << qint64(200000);
    }
    void ignoresAnImageTargetOfZeroOrLess()
    {
        QFETCH(qint64, target);
        QFETCH(qint64, read);
        // The extra member is merged into the envelope the backend serves, so the value goes
        // through the whole load path.
        m_backend->setEnvelopeExtra(
            u"compression"_s,
            QJsonObject{{u"pdf"_s, true}, {u"images"_s, true}, {u"imageTargetBytes"_s, target}});
        const auto loaded = await(m_api->loadWorkspace());
        QVERIFY(loaded && loaded->compression);
        QCOMPARE(loaded->compression->imageTargetBytes, read);
    }

    // The baseline starts as team A at revision 10. The same team at a lower revision is refused;
    // an equal or higher one replaces it; a different team replaces it whatever its revision, and
    // team IDs compare case-sensitively, so "a" counts as another team.
    void keepsTheNewestBaselineOfATeam_data()
    {
        QTest::addColumn<QString>("team");
        QTest::addColumn<qint64>("revision");
        QTest::addColumn<bool>("replaces");
        QTest::newRow("older of the same team") << u"A"_s << qint64(9) << false;
        QTest::newRow("equal revision") << u"A"_s << qint64(10) << true;
        QTest::newRow("newer") << u"A"_s << qint64(11) << true;
        QTest::newRow("another team, lower revision") << u"B"_s << qint64(3) << true;
        QTest::newRow("team id differs in case") << u"a"_s << qint64(3) << true;
    }
    void keepsTheNewestBaselineOfATeam()
    {
        QFETCH(QString, team);
        QFETCH(qint64, revision);
        QFETCH(bool, replaces);
        m_api->setBaseline(envelopeOf(u"A"_s, 10));
        CloudEnvelope next = envelopeOf(team, revision);
        // The notice is the marker: it is present afterwards only if next replaced the first
        // baseline.
        next.notice = u"next"_s;
        m_api->setBaseline(next);
        QCOMPARE(m_api->baseline()->notice.has_value(), replaces);
    }

    // Bytes come from the cache by storage key: attachment a finds its key and is filled, b's key
    // is absent so its data stays empty, and c keeps its inline bytes. The profile's key is absent
    // from the cache and its stale inline avatar comes out absent rather than kept. Member bob is
    // filled from his key, carol keeps her inline bytes, and the claim inside the review is filled
    // like the snapshot's.
    void fillsFileBytesFromTheCache()
    {
        auto &cache = CloudFileCache::shared();
        QVERIFY(await(cache.write("cached receipt", u"files/cached"_s)));
        QVERIFY(await(cache.write("my face", u"avatars/me"_s)));

        const PayeeProfile alice = Fixtures::person(u"alice"_s, m_alice.accountID);
        const Budget budget = Fixtures::budget(u"Travel"_s);
        Claim claim = Fixtures::claim(alice, budget.id, ClaimStatus::submitted,
                                      {Fixtures::attachment(u"a.pdf"_s, {}, u"files/cached"_s),
                                       Fixtures::attachment(u"b.pdf"_s, {}, u"files/missing"_s),
                                       Fixtures::attachment(u"c.pdf"_s, "inline bytes")});
        QJsonObject envelope = m_backend->envelope(m_alice.username);
        QJsonObject snapshot = envelope.value(u"snapshot"_s).toObject();
        QJsonObject profile = snapshot.value(u"profile"_s).toObject();
        profile.insert(u"avatarStorageKey"_s, u"avatars/gone"_s);
        profile.insert(u"avatarData"_s, QString::fromLatin1(QByteArray("stale").toBase64()));
        snapshot.insert(u"profile"_s, profile);
        snapshot.insert(u"claims"_s, Fixtures::jsonArray(QList<Claim>{claim}));
        envelope.insert(u"snapshot"_s, snapshot);
        PayeeProfile keyed = Fixtures::person(u"bob"_s);
        keyed.avatarStorageKey = u"avatars/me"_s;
        PayeeProfile inlineAvatar = Fixtures::person(u"carol"_s);
        inlineAvatar.avatarData = QByteArray("carol's face");
        envelope.insert(u"members"_s,
                        Fixtures::jsonArray(QList<PayeeProfile>{keyed, inlineAvatar}));
        ReviewRecord review;
        review.claimID = claim.id;
        review.claimantID = alice.accountID;
        review.reviewerID = keyed.accountID;
        review.reviewedAt = Date(800000001);
        review.claim = claim;
        review.budgetName = u"Travel"_s;
        review.ownApproved = Decimal(0);
        envelope.insert(u"reviews"_s, Fixtures::jsonArray(QList<ReviewRecord>{review}));
        m_backend->fail(u"GET"_s, u"v1/workspace"_s, FakeReply(200, compact(envelope)));

        const auto loaded = await(m_api->loadWorkspace());
        QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error().description()));
        const auto &files = loaded->snapshot.claims.first().attachments;
        QCOMPARE(files.at(0).data, QByteArray("cached receipt"));
        QCOMPARE(files.at(1).data, QByteArray());
        QCOMPARE(files.at(2).data, QByteArray("inline bytes"));
        QCOMPARE(loaded->reviews->first().claim.attachments.at(0).data,
                 QByteArray("cached receipt"));
        QCOMPARE(loaded->snapshot.profile.avatarData, std::optional<QByteArray>());
        QCOMPARE(loaded->members.at(0).avatarData, std::optional(QByteArray("my face")));
        QCOMPARE(loaded->members.at(1).avatarData, std::optional(QByteArray("carol's face")));
        // The baseline holds the filled envelope too.
        QCOMPARE(m_api->baseline()->snapshot.claims.first().attachments.at(0).data,
                 QByteArray("cached receipt"));
    }
};

// Runs the tests without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCloudWorkspace)
#include "tst_CloudWorkspace.moc"
