/*
 * Tests CloudAPI::push, which compares a WorkspaceSnapshot with the baseline from loadWorkspace,
 * uploads file bytes with PUT requests under v1/files, then sends one PATCH to v1/workspace. The
 * PATCH carries the baseline revision and a delete and upsert list for each collection, and its
 * reply becomes the new baseline. Whether a claim's files go up depends on whose claim it is, how
 * its status changed, whether the backend accepts uploads, and what the cache already holds. Size
 * limits stop the push before any PATCH. A changed avatar goes in a profile-only PATCH first, and
 * a follow-up PATCH based on the revision that reply returns carries the rest. load seeds the
 * backend, then clears the request log so each test counts only its own push.
 */
#include "cloud/CloudAPI.h"
#include "cloud/CloudFileCache.h"
#include "support/FakeBackend.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::await;

// The push: what is uploaded, what is sent, and in which order.
class TestCloudPush : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::unique_ptr<FakeBackend> m_backend;
    std::shared_ptr<CloudAPI> m_api;
    FakeBackend::Account m_alice;
    FakeBackend::Account m_bob;
    // m_alice's profile as the backend returns it, so claims built from it match what the backend
    // holds.
    PayeeProfile m_aliceProfile;
    PayeeProfile m_bobProfile;
    // The only budget, put in the backend by every load.
    Budget m_budget;

    // Puts claims into the backend and loads the workspace as the baseline.
    CloudEnvelope load(const QList<Claim> &claims = {})
    {
        m_backend->setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{m_budget}));
        m_backend->setCollection(u"claims"_s, Fixtures::jsonArray(claims));
        const auto loaded = await(m_api->loadWorkspace());
        // qFatal stands in for QVERIFY here, because QVERIFY can only return from a function that
        // returns void.
        if (!loaded)
            qFatal("load failed: %s", qPrintable(loaded.error().description()));
        // Drops the load's own requests so later counts cover the push alone.
        m_backend->clearRequests();
        return *loaded;
    }

    // The wildcard matches every upload path, the avatar's v1/files/avatar included.
    QList<RecordedRequest> puts() const { return m_backend->requests(u"PUT"_s, u"v1/files/*"_s); }
    QList<RecordedRequest> patches() const
    {
        return m_backend->requests(u"PATCH"_s, u"v1/workspace"_s);
    }
    // The upsert array of one collection in a PATCH body, claims by default.
    static QJsonArray upserts(const RecordedRequest &patch, const QString &collection = u"claims"_s)
    {
        return patch.json().value(collection).toObject().value(u"upsert"_s).toArray();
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
        m_alice = m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        m_bob = m_backend->addUser(u"bob"_s, u"pw-bob-1"_s);
        m_aliceProfile = PayeeProfile::fromJson(JsonReader(m_backend->profile(u"alice"_s)));
        m_bobProfile = PayeeProfile::fromJson(JsonReader(m_backend->profile(u"bob"_s)));
        m_budget = Fixtures::budget(u"Travel"_s);
        m_api = CloudAPI::create(m_backend->baseURL());
        m_api->setToken(m_backend->issueToken(m_alice.username));
    }
    void cleanup()
    {
        m_api.reset();
        m_backend.reset();
    }

    void refusesWithoutABaseline()
    {
        // With no workspace loaded the push fails with 401 and sends nothing.
        const auto result = await(m_api->push(WorkspaceSnapshot()));
        QCOMPARE(result.error().status(), 401);
        QCOMPARE(result.error().description(), u"请先登录。"_s);
        QVERIFY(m_backend->requests().isEmpty());
    }

    void sendsOnlyTheChangedRecordsAgainstTheBaselineRevision()
    {
        const Claim kept = Fixtures::claim(m_aliceProfile, m_budget.id, ClaimStatus::approved);
        const Claim dropped = Fixtures::claim(m_aliceProfile, m_budget.id, ClaimStatus::draft);
        const CloudEnvelope baseline = load({kept, dropped});
        WorkspaceSnapshot snapshot = baseline.snapshot;
        // Drops the second claim, adds a new one and renames the budget; the unchanged approved
        // claim must not be sent again.
        snapshot.claims.removeAt(1);
        Claim added = Fixtures::claim(m_aliceProfile, m_budget.id, ClaimStatus::draft);
        snapshot.claims.append(added);
        snapshot.budgets[0].name = u"Travel 2026"_s;

        const auto pushed = await(m_api->push(snapshot));
        QVERIFY2(pushed, qPrintable(pushed ? QString() : pushed.error().description()));
        QCOMPARE(patches().size(), 1);
        const RecordedRequest patch = patches().first();
        QCOMPARE(patch.header("content-type"), QByteArray("application/json"));
        const QJsonObject body = patch.json();
        // The PATCH is based on the revision of the loaded baseline.
        QCOMPARE(body.value(u"revision"_s).toInteger(), baseline.revision);
        // The profile did not change, so the body has no profile entry.
        QVERIFY(!body.contains(u"profile"_s));
        QCOMPARE(upserts(patch).size(), 1);
        QCOMPARE(upserts(patch).first().toObject().value(u"id"_s).toString(),
                 Json::uuidText(added.id));
        QCOMPARE(body.value(u"claims"_s).toObject().value(u"delete"_s).toArray(),
                 QJsonArray{Json::uuidText(dropped.id)});
        QCOMPARE(upserts(patch, u"budgets"_s).size(), 1);
        // A collection with no changes is still sent, with both lists empty.
        QCOMPARE(body.value(u"groups"_s).toObject(),
                 QJsonObject({{u"delete"_s, QJsonArray()}, {u"upsert"_s, QJsonArray()}}));

        // The reply is the new baseline and the backend holds the change.
        QCOMPARE(pushed->revision, baseline.revision + 1);
        // The reply has become the API's baseline.
        QCOMPARE(m_api->baseline()->revision, pushed->revision);
        QCOMPARE(pushed->snapshot.claims.size(), 2);
        QCOMPARE(pushed->snapshot.budgets.first().name, u"Travel 2026"_s);
    }

    void ownClaimsUploadTheirFilesOnlyFromAnEditableState_data()
    {
        // -1 means the claim is new and absent from the baseline.
        QTest::addColumn<int>("before"); // -1: new claim
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("uploads");
        const auto s = [](ClaimStatus status) {
            return int(status);
        };
        // Files go up only when the claim starts as new, a draft or with changes requested and
        // ends as a draft or a submission; the rest of the rows send the record without files.
        QTest::newRow("new draft") << -1 << s(ClaimStatus::draft) << true;
        QTest::newRow("new submission") << -1 << s(ClaimStatus::submitted) << true;
        QTest::newRow("draft submitted")
            << s(ClaimStatus::draft) << s(ClaimStatus::submitted) << true;
        QTest::newRow("resubmitted after changes were requested")
            << s(ClaimStatus::changesRequested) << s(ClaimStatus::submitted) << true;
        QTest::newRow("withdrawn") << s(ClaimStatus::submitted) << s(ClaimStatus::draft) << false;
        QTest::newRow("submitted, edited")
            << s(ClaimStatus::submitted) << s(ClaimStatus::submitted) << false;
        QTest::newRow("new claim born approved") << -1 << s(ClaimStatus::approved) << false;
    }
    void ownClaimsUploadTheirFilesOnlyFromAnEditableState()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, uploads);
        // Built in its starting status, or in its final one when it is new.
        Claim claim =
            Fixtures::claim(m_aliceProfile, m_budget.id, ClaimStatus(before < 0 ? after : before));
        const CloudEnvelope baseline = load(before < 0 ? QList<Claim>() : QList<Claim>{claim});
        claim.status = ClaimStatus(after);
        claim.title = u"Edited"_s;
        // 16 bytes of inline data and no storage key, so this file can only reach the backend by
        // upload.
        claim.attachments = {Fixtures::attachment(u"receipt.pdf"_s, "%PDF-1.7 receipt")};
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.claims = {claim};

        const auto pushed = await(m_api->push(snapshot));
        QVERIFY2(pushed, qPrintable(pushed ? QString() : pushed.error().description()));
        QCOMPARE(puts().size(), uploads ? 1 : 0);
        // The PATCH never carries file bytes, whether or not an upload happened.
        const QJsonObject sent = upserts(patches().first()).first().toObject();
        const QJsonObject file = sent.value(u"attachments"_s).toArray().first().toObject();
        QVERIFY(!file.contains(u"data"_s));
        if (uploads) {
            const RecordedRequest put = puts().first();
            // An upload for the user's own claim goes to the attachment's ID, with no query.
            QCOMPARE(put.path, u"v1/files/"_s + Json::uuidText(claim.attachments.first().id));
            QVERIFY(put.query.isEmpty());
            QCOMPARE(put.body, QByteArray("%PDF-1.7 receipt"));
            QCOMPARE(put.header("content-type"), QByteArray("application/pdf"));
            const QString key = file.value(u"storageKey"_s).toString();
            // The key the backend returned is the one written into the PATCH, and the backend
            // holds a file under it.
            QVERIFY(m_backend->files().contains(key));
            QCOMPARE(file.value(u"byteCount"_s).toInteger(), 16);
            // The uploaded bytes are also cached under the new key.
            QCOMPARE(await(CloudFileCache::shared().read(key)),
                     std::optional(QByteArray("%PDF-1.7 receipt")));
            // The reply comes back with the bytes filled from the cache.
            QCOMPARE(pushed->snapshot.claims.first().attachments.first().data,
                     QByteArray("%PDF-1.7 receipt"));
        } else {
            // Without an upload the attachment is sent with no storage key.
            QVERIFY(!file.contains(u"storageKey"_s));
        }
    }

    void anotherPayeesClaimUploadsOnlyWhenEditedWithoutAStatusChange_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("uploads");
        const auto s = [](ClaimStatus status) {
            return int(status);
        };
        // For another payee's claim, files go up only when it is edited without a status change
        // and is not a draft; a status change, a draft or a new claim uploads nothing.
        QTest::newRow("approved by the reviewer")
            << s(ClaimStatus::submitted) << s(ClaimStatus::approved) << false;
        QTest::newRow("corrected while submitted")
            << s(ClaimStatus::submitted) << s(ClaimStatus::submitted) << true;
        QTest::newRow("corrected while changes requested")
            << s(ClaimStatus::changesRequested) << s(ClaimStatus::changesRequested) << true;
        QTest::newRow("corrected while approved")
            << s(ClaimStatus::approved) << s(ClaimStatus::approved) << true;
        QTest::newRow("draft edited") << s(ClaimStatus::draft) << s(ClaimStatus::draft) << false;
        QTest::newRow("new claim for someone else") << -1 << s(ClaimStatus::submitted) << false;
    }
    void anotherPayeesClaimUploadsOnlyWhenEditedWithoutAStatusChange()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, uploads);
        Claim claim =
            Fixtures::claim(m_bobProfile, m_budget.id, ClaimStatus(before < 0 ? after : before));
        const CloudEnvelope baseline = load(before < 0 ? QList<Claim>() : QList<Claim>{claim});
        claim.status = ClaimStatus(after);
        claim.attachments = {Fixtures::attachment(u"Statement.PNG"_s, "png bytes")};
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.claims = {claim};

        QVERIFY(await(m_api->push(snapshot)));
        QCOMPARE(puts().size(), uploads ? 1 : 0);
        // The claim record goes into the PATCH whether or not its file was uploaded.
        QCOMPARE(upserts(patches().first()).size(), 1); // sent whether or not files went up
        if (uploads) {
            const RecordedRequest put = puts().first();
            // The upload names the payee in a for= query, and the stored key falls under files/
            // followed by that payee's UUID.
            QCOMPARE(put.query, u"for="_s + Json::uuidText(m_bob.accountID));
            QCOMPARE(put.header("content-type"), QByteArray("image/png"));
            QVERIFY(m_backend->files().firstKey().startsWith(u"files/"_s +
                                                             Json::uuidText(m_bob.accountID)));
        }
    }

    void choosesTheContentTypeByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The extension after the last dot is matched without regard to case.
        QTest::newRow("PDF in capitals") << u"SCAN.PDF"_s << u"application/pdf"_s;
        QTest::newRow("png") << u"a.b.png"_s << u"image/png"_s;
        // HEIC and a missing extension both fall back to image/jpeg.
        QTest::newRow("HEIC") << u"photo.HEIC"_s << u"image/jpeg"_s;
        QTest::newRow("no extension") << u"receipt"_s << u"image/jpeg"_s;
        // The only dot is in a folder name, so there is no extension and the fallback applies.
        QTest::newRow("dot in a folder only") << u"scans.pdf/receipt"_s << u"image/jpeg"_s;
        QTest::newRow("jpeg") << u"x.jpeg"_s << u"image/jpeg"_s;
    }
    void choosesTheContentTypeByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(CloudAPI::attachmentContentType(name), type);
    }

    void keepsFilesLocalWhenUploadsAreOff()
    {
        // The backend reports uploads as disabled, which load must carry into attachmentsEnabled.
        m_backend->setAttachmentsEnabled(false);
        const CloudEnvelope baseline = load();
        QVERIFY(!baseline.attachmentsEnabled);
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.profile.avatarData = QByteArray("jpeg avatar");
        Claim claim = Fixtures::claim(snapshot.profile, m_budget.id, ClaimStatus::submitted,
                                      {Fixtures::attachment(u"r.jpg"_s, "jpeg receipt")});
        snapshot.claims = {claim};

        const auto pushed = await(m_api->push(snapshot));
        QVERIFY2(pushed, qPrintable(pushed ? QString() : pushed.error().description()));
        QVERIFY(puts().isEmpty());
        const QString me = Json::uuidText(m_alice.accountID);
        const QString avatarKey = *pushed->snapshot.profile.avatarStorageKey;
        QVERIFY(avatarKey.startsWith(u"local://"_s + me + u"/avatar/"_s));
        // The last path segment has to parse as a UUID.
        QVERIFY(Json::parseUuid(avatarKey.mid(avatarKey.lastIndexOf(u'/') + 1)));
        QCOMPARE(pushed->snapshot.profile.avatarData, std::optional(QByteArray("jpeg avatar")));
        // The avatar change went alone; the claim followed in its own push.
        QCOMPARE(patches().size(), 2);
        const QJsonObject file = upserts(patches().last())
                                     .first()
                                     .toObject()
                                     .value(u"attachments"_s)
                                     .toArray()
                                     .first()
                                     .toObject();
        // The claim file's local key ends in the attachment's own ID.
        QCOMPARE(file.value(u"storageKey"_s).toString(),
                 u"local://"_s + me + u'/' + Json::uuidText(claim.attachments.first().id));
        // The reply keeps the file's bytes even though they never left this computer.
        QCOMPARE(pushed->snapshot.claims.first().attachments.first().data,
                 QByteArray("jpeg receipt"));
    }

    void uploadsLocalFilesOnceUploadsAreOn()
    {
        // A local key whose bytes exist only in the cache.
        const QString localKey = u"local://"_s + Json::uuidText(m_alice.accountID) + u"/x"_s;
        QVERIFY(await(CloudFileCache::shared().write("old local", localKey)));
        Claim claim = Fixtures::claim(m_aliceProfile, m_budget.id, ClaimStatus::draft,
                                      {Fixtures::attachment(u"r.pdf"_s, {}, localKey)});
        const CloudEnvelope baseline = load({claim});
        // load fills the attachment's data from the cache.
        QCOMPARE(baseline.snapshot.claims.first().attachments.first().data,
                 QByteArray("old local"));
        WorkspaceSnapshot snapshot = baseline.snapshot;
        // Draft to submitted on the user's own claim is an upload case, so the cached bytes go up.
        snapshot.claims[0].status = ClaimStatus::submitted;
        QVERIFY(await(m_api->push(snapshot)));
        QCOMPARE(puts().size(), 1);
        QCOMPARE(puts().first().body, QByteArray("old local"));
    }

    void keepsBackendKeysAndSkipsUnloadedFiles()
    {
        // One backend key with cached bytes and one with neither cached bytes nor inline data.
        QVERIFY(await(CloudFileCache::shared().write("stored", u"files/kept"_s)));
        Claim claim =
            Fixtures::claim(m_aliceProfile, m_budget.id, ClaimStatus::draft,
                            {Fixtures::attachment(u"kept.pdf"_s, {}, u"files/kept"_s),
                             Fixtures::attachment(u"remote.pdf"_s, {}, u"files/not-here"_s)});
        // The unloaded file's byte count has to reach the PATCH unchanged.
        claim.attachments[1].byteCount = 777;
        const CloudEnvelope baseline = load({claim});
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.claims[0].title = u"Edited"_s;
        QVERIFY(await(m_api->push(snapshot)));
        // A backend key is kept as it is, and a file with no bytes cannot be uploaded, so nothing
        // goes up.
        QVERIFY(puts().isEmpty());
        const QJsonArray files =
            upserts(patches().first()).first().toObject().value(u"attachments"_s).toArray();
        QCOMPARE(files.at(0).toObject().value(u"storageKey"_s).toString(), u"files/kept"_s);
        QCOMPARE(files.at(1).toObject().value(u"storageKey"_s).toString(), u"files/not-here"_s);
        QCOMPARE(files.at(1).toObject().value(u"byteCount"_s).toInteger(), 777);
    }

    void limitsAttachmentSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        // Inclusive limit per attachment: 1,000,000 bytes pass and 1,000,001 fail.
        QTest::newRow("exactly 1,000,000 bytes") << 1000000 << true;
        QTest::newRow("1,000,001 bytes") << 1000001 << false;
    }
    void limitsAttachmentSizes()
    {
        QFETCH(int, size);
        QFETCH(bool, accepted);
        const CloudEnvelope baseline = load();
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.claims = {
            Fixtures::claim(m_aliceProfile, m_budget.id, ClaimStatus::draft,
                            {Fixtures::attachment(u"small.pdf"_s, "small"),
                             Fixtures::attachment(u"big.pdf"_s, QByteArray(size, 'x'))})};
        const auto pushed = await(m_api->push(snapshot));
        QCOMPARE(bool(pushed), accepted);
        if (accepted) {
            QCOMPARE(puts().size(), 2);
            QCOMPARE(puts().last().body.size(), size);
        } else {
            QCOMPARE(pushed.error().status(), 413);
            QCOMPARE(pushed.error().description(), u"附件不能超过1 MB。"_s);
            QCOMPARE(puts().size(), 1); // the file before it stays uploaded
            QVERIFY(patches().isEmpty());
            // A refused push leaves the baseline at the loaded revision.
            QCOMPARE(m_api->baseline()->revision, baseline.revision);
        }
    }

    void limitsTheAvatarBeforeAnyRequest_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        // The avatar limit is inclusive at 64,000 bytes.
        QTest::newRow("exactly 64,000 bytes") << 64000 << true;
        QTest::newRow("64,001 bytes") << 64001 << false;
    }
    void limitsTheAvatarBeforeAnyRequest()
    {
        QFETCH(int, size);
        QFETCH(bool, accepted);
        const CloudEnvelope baseline = load();
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.profile.avatarData = QByteArray(size, 'j');
        const auto pushed = await(m_api->push(snapshot));
        QCOMPARE(bool(pushed), accepted);
        if (accepted) {
            QCOMPARE(m_backend->requests(u"PUT"_s, u"v1/files/avatar"_s).size(), 1);
            QCOMPARE(
                m_backend->requests(u"PUT"_s, u"v1/files/avatar"_s).first().header("content-type"),
                QByteArray("image/jpeg"));
        } else {
            QCOMPARE(pushed.error().status(), 400);
            QCOMPARE(pushed.error().description(), u"头像须小于64 KB，请重新裁剪上传。"_s);
            // An oversized avatar is refused with 400 before any request is made.
            QVERIFY(m_backend->requests().isEmpty());
        }
    }

    void aChangedAvatarTravelsAloneAndTheRestFollows()
    {
        const Claim claim = Fixtures::claim(m_aliceProfile, m_budget.id, ClaimStatus::draft);
        const CloudEnvelope baseline = load({claim});
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.profile.avatarData = QByteArray("new face");
        snapshot.claims[0].title = u"Edited with the avatar"_s;
        // A claim edit and a new file go along with the avatar change.
        snapshot.claims[0].attachments = {Fixtures::attachment(u"r.pdf"_s, "pdf")};

        const auto pushed = await(m_api->push(snapshot));
        QVERIFY2(pushed, qPrintable(pushed ? QString() : pushed.error().description()));
        QCOMPARE(patches().size(), 2);
        const QJsonObject first = patches().at(0).json();
        QVERIFY(first.contains(u"profile"_s));
        // The profile is sent without the avatar bytes, which travel only by upload.
        QVERIFY(!first.value(u"profile"_s).toObject().contains(u"avatarData"_s));
        for (const QString &collection :
             {u"budgets"_s, u"claims"_s, u"groups"_s, u"memberGroups"_s})
            QCOMPARE(first.value(collection).toObject(),
                     QJsonObject({{u"delete"_s, QJsonArray()}, {u"upsert"_s, QJsonArray()}}));
        // The profile-only PATCH is based on the baseline revision.
        QCOMPARE(first.value(u"revision"_s).toInteger(), baseline.revision);
        // No claim file goes up with the profile push; it goes with the next.
        const auto files = puts();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).path, u"v1/files/avatar"_s);
        QCOMPARE(files.at(1).path,
                 u"v1/files/"_s + Json::uuidText(snapshot.claims[0].attachments[0].id));
        const QJsonObject second = patches().at(1).json();
        QVERIFY(!second.contains(u"profile"_s));
        // The follow-up is based on the revision the profile push returned, which is one past the
        // baseline.
        QCOMPARE(second.value(u"revision"_s).toInteger(), baseline.revision + 1);
        QCOMPARE(upserts(patches().at(1)).size(), 1);

        // Two PATCHes, so the final revision is the baseline plus 2.
        QCOMPARE(pushed->revision, baseline.revision + 2);
        QCOMPARE(pushed->snapshot.claims.first().title, u"Edited with the avatar"_s);
        QVERIFY(pushed->snapshot.profile.avatarStorageKey);
        QCOMPARE(pushed->snapshot.profile.avatarData, std::optional(QByteArray("new face")));

        // Pushing the same again: the avatar is known to the cache, nothing goes up.
        m_backend->clearRequests();
        // Pushing the reply back again: its avatar key is known to the cache, so there is no
        // upload and no profile-only PATCH, just one PATCH with no claim upserts.
        WorkspaceSnapshot again = pushed->snapshot;
        QVERIFY(await(m_api->push(again)));
        QVERIFY(puts().isEmpty());
        QCOMPARE(patches().size(), 1);
        QVERIFY(upserts(patches().first()).isEmpty());
    }

    // The backend refreshes the payee copies of the user's claims in its reply
    // to the profile push; the follow-up carries only what this save changed,
    // so those fresh copies stay.
    void theFollowUpCarriesOnlyThisSavesChanges()
    {
        // The backend rewrites the payee copy on the user's claims when it answers the profile
        // push.
        m_backend->setRefreshesPayeeCopies(true);
        const Claim untouched = Fixtures::claim(m_aliceProfile, m_budget.id, ClaimStatus::approved);
        const CloudEnvelope baseline = load({untouched});
        WorkspaceSnapshot snapshot = baseline.snapshot;
        // The profile, the avatar and the budget change while the claim is left alone.
        snapshot.profile.phone = u"98765432"_s;
        snapshot.profile.avatarData = QByteArray("new face");
        snapshot.budgets[0].name = u"Travel 2026"_s;

        const auto pushed = await(m_api->push(snapshot));
        QVERIFY2(pushed, qPrintable(pushed ? QString() : pushed.error().description()));
        QCOMPARE(patches().size(), 2);
        const RecordedRequest second = patches().at(1);
        // The follow-up carries no claim, so the snapshot's older payee copy does not overwrite
        // the one the backend refreshed.
        QVERIFY(upserts(second).isEmpty());
        QCOMPARE(upserts(second, u"budgets"_s).size(), 1);

        // The backend keeps the claim's fresh payee copy, avatar included.
        const Claim held = pushed->snapshot.claims.first();
        // The claim held by the backend now shows the new phone and the same avatar key as the
        // profile.
        QCOMPARE(held.payee.phone, u"98765432"_s);
        QVERIFY(held.payee.avatarStorageKey);
        QCOMPARE(held.payee.avatarStorageKey, pushed->snapshot.profile.avatarStorageKey);
        QCOMPARE(pushed->snapshot.budgets.first().name, u"Travel 2026"_s);
    }

    void aFailedFollowUpPushIsReportedAsAFailure()
    {
        const CloudEnvelope baseline = load();
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.profile.phone = u"98765432"_s;
        snapshot.budgets.append(Fixtures::budget(u"New"_s));
        // The profile push lands (its reply built here), the one after it fails.
        QJsonObject reply = m_backend->envelope(m_alice.username);
        QJsonObject replySnapshot = reply.value(u"snapshot"_s).toObject();
        QJsonObject replyProfile = replySnapshot.value(u"profile"_s).toObject();
        replyProfile.insert(u"phone"_s, u"98765432"_s);
        replySnapshot.insert(u"profile"_s, replyProfile);
        reply.insert(u"snapshot"_s, replySnapshot);
        // The hand-built reply advances the revision by one, as a landed profile push would.
        reply.insert(u"revision"_s, baseline.revision + 1);
        // Replies are queued in order: this one answers the profile PATCH and the next one answers
        // the follow-up.
        m_backend->fail(u"PATCH"_s, u"v1/workspace"_s,
                        FakeReply(200, QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        m_backend->fail(u"PATCH"_s, u"v1/workspace"_s,
                        FakeReply(500, R"({"message":"database unavailable"})"));
        const auto pushed = await(m_api->push(snapshot));
        QVERIFY(!pushed);
        // The follow-up's status and message come back as the push's failure.
        QCOMPARE(pushed.error().status(), 500);
        QCOMPARE(pushed.error().description(), u"database unavailable"_s);
        // Both PATCHes were sent.
        QCOMPARE(patches().size(), 2);
        // The profile push did land and is the baseline now.
        QCOMPARE(m_api->baseline()->revision, baseline.revision + 1);
        // The baseline holds the profile change that landed.
        QCOMPARE(m_api->baseline()->snapshot.profile.phone, u"98765432"_s);
    }

    void reuploadsAnAvatarWhoseCachedCopyIsGone()
    {
        const CloudEnvelope baseline = load();
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.profile.avatarData = QByteArray("face");
        // A key whose bytes were never cached: the push cannot tell whether the avatar already
        // matches it, so the avatar goes up again and gets a new key.
        snapshot.profile.avatarStorageKey = u"avatars/never-cached"_s;
        const auto pushed = await(m_api->push(snapshot));
        QVERIFY(pushed);
        QCOMPARE(m_backend->requests(u"PUT"_s, u"v1/files/avatar"_s).size(), 1);
        QVERIFY(*pushed->snapshot.profile.avatarStorageKey != u"avatars/never-cached"_s);
    }

    void keepsALocalAvatarWhoseCachedCopyMatches()
    {
        // A local avatar key with the same bytes already cached.
        const QString key = u"local://"_s + Json::uuidText(m_alice.accountID) + u"/avatar/A"_s;
        QVERIFY(await(CloudFileCache::shared().write("face", key)));
        const CloudEnvelope baseline = load();
        // Uploads are on, yet a matching cached copy is kept rather than uploaded.
        QVERIFY(baseline.attachmentsEnabled);
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.profile.avatarData = QByteArray("face");
        snapshot.profile.avatarStorageKey = key;
        QVERIFY(await(m_api->push(snapshot)));
        QVERIFY(puts().isEmpty());
        // The PATCH keeps the local key exactly as given.
        QCOMPARE(
            patches().first().json().value(u"profile"_s).toObject().value(u"avatarStorageKey"_s),
            QJsonValue(key));
    }

    void failuresOfUploadsPassThroughAndKeepTheBaseline_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("unreadable");
        // A refusal whose status and message must come through unchanged.
        QTest::newRow("paused uploads")
            << 503 << QByteArray(R"({"message":"上传已暂停。"})") << false;
        // Both 200 rows give a reply that cannot be read as an upload result.
        QTest::newRow("reply without a key") << 200 << QByteArray(R"({"key":"x"})") << true;
        QTest::newRow("HTML reply") << 200 << QByteArray("<html>") << true;
    }
    // A refusal passes through. A success whose reply cannot be read may
    // have stored the file (a reply cut short reads the same), so it is told
    // as the change set's own unreadable reply is, as a broken exchange.
    void failuresOfUploadsPassThroughAndKeepTheBaseline()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unreadable);
        const CloudEnvelope baseline = load();
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.claims = {Fixtures::claim(m_aliceProfile, m_budget.id, ClaimStatus::draft,
                                           {Fixtures::attachment(u"r.pdf"_s, "pdf")})};
        // Makes the backend answer uploads with this row's reply instead of storing the file.
        m_backend->fail(u"PUT"_s, u"v1/files/*"_s, FakeReply(status, body));
        const auto pushed = await(m_api->push(snapshot));
        QVERIFY(!pushed);
        const CloudFailure *failure = pushed.error().failure();
        QVERIFY(failure);
        // interrupted is set only for the unreadable replies.
        QCOMPARE(failure->interrupted, unreadable);
        if (unreadable) {
            // An unreadable reply uses the same message as an unreadable workspace.
            QCOMPARE(failure->message, CloudText::incompatibleWorkspace);
        } else {
            QCOMPARE(failure->status, status);
            QCOMPARE(failure->message, u"上传已暂停。"_s);
        }
        // A failed upload stops the push before any PATCH, and the baseline stays at the loaded
        // revision.
        QVERIFY(patches().isEmpty());
        QCOMPARE(m_api->baseline()->revision, baseline.revision);
    }

    // The change went through but its reply cannot be read: the failure
    // says so in the words of the workspace fetch, and counts as a broken
    // exchange so that the caller fetches what landed.
    void aPushReplyThatIsNoEnvelopeKeepsTheBaseline()
    {
        const CloudEnvelope baseline = load();
        // The PATCH goes through but answers with HTML in place of an envelope.
        m_backend->fail(u"PATCH"_s, u"v1/workspace"_s, FakeReply(200, "<html>ok</html>"));
        const auto pushed = await(m_api->push(baseline.snapshot));
        const CloudFailure *failure = pushed.error().failure();
        QVERIFY(failure);
        QCOMPARE(failure->message, CloudText::incompatibleWorkspace);
        // Marked as a broken exchange, and the baseline is not moved.
        QVERIFY(failure->interrupted);
        QCOMPARE(m_api->baseline()->revision, baseline.revision);
    }

    void theSnapshotPassedInIsLeftAlone()
    {
        const CloudEnvelope baseline = load();
        WorkspaceSnapshot snapshot = baseline.snapshot;
        snapshot.claims = {Fixtures::claim(m_aliceProfile, m_budget.id, ClaimStatus::draft,
                                           {Fixtures::attachment(u"r.pdf"_s, "pdf")})};
        // A copy taken before the push, to compare with afterwards.
        const WorkspaceSnapshot copy = snapshot;
        QVERIFY(await(m_api->push(snapshot)));
        QVERIFY(snapshot == copy);
        // The storage key the upload produced is not written back into the caller's attachment.
        QVERIFY(!snapshot.claims.first().attachments.first().storageKey);
    }
};

QTEST_GUILESS_MAIN(TestCloudPush)
#include "tst_CloudPush.moc"
