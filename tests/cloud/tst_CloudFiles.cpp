#include "cloud/CloudAPI.h"
#include "cloud/CloudFileCache.h"
#include "support/FakeBackend.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::await;

// Downloads under the access rules of the baseline.
class TestCloudFiles : public QObject {
    Q_OBJECT

private:
    // Its path serves as XDG_DATA_HOME, which places the cache folder inside it.
    QTemporaryDir m_home;
    std::unique_ptr<FakeBackend> m_backend;
    std::shared_ptr<CloudAPI> m_api;
    FakeBackend::Account m_alice;
    FakeBackend::Account m_bob;
    // Contains a space, &, =, +, é and #, all of which must survive as one query value.
    QString m_claimKey;
    QString m_reviewKey;
    QString m_bobAvatarKey;
    QString m_localKey;

    // Download requests recorded by the backend, used to count how often the network was used.
    QList<RecordedRequest> downloads() const
    {
        return m_backend->requests(u"GET"_s, u"v1/files"_s);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }

    void init()
    {
        // The folder path depends on XDG_DATA_HOME, which initTestCase has already set.
        QDir(CloudFileCache::folderPath()).removeRecursively();
        m_backend = std::make_unique<FakeBackend>();
        // Keys with characters that must be escaped in a query.
        m_claimKey = u"files/a b&c=d+e/é#1"_s;
        m_reviewKey = u"files/reviewed/1"_s;
        m_bobAvatarKey = u"avatars/bob"_s;
        m_alice = m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        // The avatar key in m_bob's profile makes that file part of the workspace.
        m_bob = m_backend->addUser(u"bob"_s, u"pw-bob-1"_s,
                                   QJsonObject{{u"avatarStorageKey"_s, m_bobAvatarKey}});
        // m_bob's profile as the backend returns it, used as the payee of both claims.
        const PayeeProfile bob = PayeeProfile::fromJson(JsonReader(m_backend->profile(u"bob"_s)));
        m_localKey = u"local://"_s + Json::uuidText(m_bob.accountID) + u"/1"_s;
        const Budget budget = Fixtures::budget(u"Travel"_s);
        // The visible claim references both the backend key and the local key.
        const Claim claim = Fixtures::claim(bob, budget.id, ClaimStatus::submitted,
                                            {Fixtures::attachment(u"r.pdf"_s, {}, m_claimKey),
                                             Fixtures::attachment(u"l.pdf"_s, {}, m_localKey)});
        // This claim appears only inside the review record, never in the claims collection.
        Claim reviewed = Fixtures::claim(bob, budget.id, ClaimStatus::submitted,
                                         {Fixtures::attachment(u"v.pdf"_s, {}, m_reviewKey)});
        ReviewRecord review;
        review.claimID = reviewed.id;
        review.claimantID = m_bob.accountID;
        review.reviewerID = m_alice.accountID;
        review.reviewedAt = Date(800000000);
        review.claim = reviewed;
        review.budgetName = u"Travel"_s;
        review.ownApproved = Decimal(0);
        m_backend->setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        m_backend->setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{claim}));
        m_backend->setCollection(u"reviews"_s, Fixtures::jsonArray(QList<ReviewRecord>{review}));
        // The claim and review keys get backend files; the local key gets none.
        m_backend->putFile(m_claimKey, "receipt bytes");
        m_backend->putFile(m_reviewKey, "reviewed bytes");
        m_backend->putFile(m_bobAvatarKey, "bob's face");

        m_api = CloudAPI::create(m_backend->baseURL());
        // A token is set but no workspace is loaded, which is the state refusesBeforeSignIn relies
        // on.
        m_api->setToken(m_backend->issueToken(m_alice.username));
    }
    void cleanup()
    {
        // Drops the API before the backend it talks to.
        m_api.reset();
        m_backend.reset();
    }

    void servesLoadedBytesWithoutAnyCheck()
    {
        // An attachment that carries its bytes gets them back as they are, and the backend sees no
        // request at all.
        const auto data = await(m_api->attachmentData(Fixtures::attachment(u"a"_s, "inline")));
        QCOMPARE(data.hasValue() ? *data : QByteArray(), QByteArray("inline"));
        QVERIFY(m_backend->requests().isEmpty());

        // With neither bytes nor a storage key the result is 404 with a fixed message.
        const auto none = await(m_api->attachmentData(Fixtures::attachment(u"a"_s, {})));
        QCOMPARE(none.error().status(), 404);
        QCOMPARE(none.error().description(), u"此附件没有可用的存储引用。"_s);
    }

    void refusesBeforeSignIn()
    {
        // A token alone is not enough: without a loaded workspace the read fails with 401.
        const auto result = await(m_api->fileData(m_claimKey));
        QCOMPARE(result.error().status(), 401);
        QCOMPARE(result.error().description(), u"请先登录。"_s);
    }

    void downloadsOnceAndThenServesFromTheCache()
    {
        QVERIFY(await(m_api->loadWorkspace()));
        // Clears the log so only the download below is counted.
        m_backend->clearRequests();
        const auto first =
            await(m_api->attachmentData(Fixtures::attachment(u"r"_s, {}, m_claimKey)));
        QVERIFY2(first, qPrintable(first ? QString() : first.error().description()));
        QCOMPARE(*first, QByteArray("receipt bytes"));
        QCOMPARE(downloads().size(), 1);
        // The recorded query item decodes back to the raw key, so the escaping of every special
        // character round-trips.
        QCOMPARE(downloads().first().queryItem(u"key"_s), std::optional(m_claimKey));
        QVERIFY(downloads().first().header("authorization").startsWith("Bearer "));
        // The downloaded bytes are now cached under the same key.
        QCOMPARE(await(CloudFileCache::shared().read(m_claimKey)),
                 std::optional(QByteArray("receipt bytes")));

        const auto second = await(m_api->fileData(m_claimKey));
        QCOMPARE(*second, QByteArray("receipt bytes"));
        // The second read is answered from the cache, so the count stays at 1.
        QCOMPARE(downloads().size(), 1);
    }

    void readsWhatTheWorkspaceReferencesAndNothingElse_data()
    {
        QTest::addColumn<QString>("which");
        // 0 means the read must succeed; any other value is the expected failure status.
        QTest::addColumn<int>("status"); // 0: readable
        QTest::newRow("another member's avatar") << u"avatar"_s << 0;
        QTest::newRow("a review record's file") << u"review"_s << 0;
        QTest::newRow("a cached key nobody refers to") << u"stranger"_s << 403;
        QTest::newRow("a claim that left the workspace") << u"gone"_s << 403;
    }
    void readsWhatTheWorkspaceReferencesAndNothingElse()
    {
        QFETCH(QString, which);
        QFETCH(int, status);
        QString key;
        if (which == u"avatar"_s)
            key = m_bobAvatarKey;
        else if (which == u"review"_s)
            key = m_reviewKey;
        else if (which == u"stranger"_s)
            key = u"files/someone-else"_s;
        else
            key = m_claimKey;
        // The stranger key is cached in every row, so its row shows that a cached entry alone does
        // not grant access.
        QVERIFY(await(CloudFileCache::shared().write("cached", u"files/someone-else"_s)));
        if (which == u"gone"_s) {
            QVERIFY(await(CloudFileCache::shared().write("cached", m_claimKey)));
            // The claim's bytes are cached too, but the claims collection is emptied before the
            // load, so the key is no longer referenced and the cache must not be consulted.
            m_backend->setCollection(u"claims"_s, QJsonArray());
        }
        QVERIFY(await(m_api->loadWorkspace()));
        m_backend->clearRequests();
        const auto result = await(m_api->fileData(key));
        if (status == 0) {
            QVERIFY2(result, qPrintable(result ? QString() : result.error().description()));
        } else {
            QCOMPARE(result.error().status(), status);
            QCOMPARE(result.error().description(), u"无权读取此附件。"_s);
            // A refusal happens before any network request.
            QVERIFY(downloads().isEmpty());
        }
    }

    void aLocalFileIsOnlyOnTheUploadersComputer()
    {
        QVERIFY(await(m_api->loadWorkspace()));
        m_backend->clearRequests();
        // A local key with nothing cached on this computer fails with 501 and a fixed message,
        // without trying a download.
        const auto elsewhere = await(m_api->fileData(m_localKey));
        QCOMPARE(elsewhere.error().status(), 501);
        QCOMPARE(elsewhere.error().description(),
                 u"此文件仅保存在上传者的原电脑。尚未配置R2，无法跨电脑预览或下载。"_s);
        QVERIFY(downloads().isEmpty());

        // Once its bytes are in the cache, the same local key is served from there.
        QVERIFY(await(CloudFileCache::shared().write("on this computer", m_localKey)));
        const auto here = await(m_api->fileData(m_localKey));
        QCOMPARE(*here, QByteArray("on this computer"));
    }

    void limitsTheDownloadSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        // The limit is inclusive: 1,000,000 bytes pass and 1,000,001 fail.
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("exactly 1,000,000 bytes") << 1000000 << true;
        QTest::newRow("1,000,001 bytes") << 1000001 << false;
        QTest::newRow("8 MB") << 8000000 << false;
    }
    void limitsTheDownloadSize()
    {
        QFETCH(int, size);
        QFETCH(bool, accepted);
        m_backend->putFile(m_claimKey, QByteArray(size, 'z'));
        QVERIFY(await(m_api->loadWorkspace()));
        const auto result = await(m_api->fileData(m_claimKey));
        QCOMPARE(bool(result), accepted);
        // Only accepted downloads are cached.
        const auto cached = await(CloudFileCache::shared().read(m_claimKey));
        if (accepted) {
            QCOMPARE(result->size(), size);
            QCOMPARE(cached, std::optional(QByteArray(size, 'z')));
        } else {
            QCOMPARE(result.error().status(), 413);
            QCOMPARE(result.error().description(), u"云端附件超过1 MB。"_s);
            QVERIFY(!cached);
        }
    }

    void aTooLargeDownloadIsRefusedWhileItArrives_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        // The reply announces 50,000,000 bytes, so the client can refuse on the announced length
        // alone.
        QTest::newRow("announced as larger") << false << 3000000 << false;
        // With no length sent, the client has to count bytes as they arrive; 3,000,000 goes past
        // the limit.
        QTest::newRow("no length, counted") << true << 3000000 << false;
        QTest::newRow("no length, within the limit") << true << 1000000 << true;
    }
    void aTooLargeDownloadIsRefusedWhileItArrives()
    {
        QFETCH(bool, chunked);
        QFETCH(int, size);
        QFETCH(bool, accepted);
        QVERIFY(await(m_api->loadWorkspace()));
        FakeReply reply(200, QByteArray(size, 'q'), "application/octet-stream");
        if (chunked)
            reply.chunked = true;
        else
            reply.announcedLength = 50000000; // only the start is ever sent
        // This reply answers the next download in place of the stored file.
        m_backend->fail(u"GET"_s, u"v1/files"_s, reply);
        const auto result = await(m_api->fileData(m_claimKey));
        QCOMPARE(bool(result), accepted);
        if (accepted) {
            QCOMPARE(result->size(), size);
        } else {
            QCOMPARE(result.error().status(), 413);
            // A refused download leaves no cache entry behind.
            QVERIFY(!await(CloudFileCache::shared().read(m_claimKey)));
        }
    }

    void failuresOfTheDownloadPassThrough()
    {
        QVERIFY(await(m_api->loadWorkspace()));
        int expired = 0;
        // Counts calls so the test can check that a 401 on a download reports the expired session
        // exactly once.
        m_api->setOnSessionExpired([&] { ++expired; });
        m_backend->fail(u"GET"_s, u"v1/files"_s, FakeReply(401, R"({"message":"expired"})"));
        const auto result = await(m_api->fileData(m_claimKey));
        QCOMPARE(result.error().status(), 401);
        // The backend's own message passes through as the description.
        QCOMPARE(result.error().description(), u"expired"_s);
        QCOMPARE(expired, 1);
        QVERIFY(!await(CloudFileCache::shared().read(m_claimKey)));
    }
};

QTEST_GUILESS_MAIN(TestCloudFiles)
#include "tst_CloudFiles.moc"
