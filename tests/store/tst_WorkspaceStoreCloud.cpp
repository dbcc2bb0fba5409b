/*
 * Exercises WorkspaceStore against a FakeBackend reached through CloudAPI. Before each test, bob
 * is registered, then alice signs in and her workspace opens, so the store starts attached to the
 * backend's reply. Most tests first script the backend to fail, delay or cut a request, or to
 * revoke tokens. They then drive save, refresh or saveMemberGroup and compare the store's flags,
 * persistenceError, cloudRevision and the client's baseline with what the backend holds and the
 * requests it recorded. The last tests skip the backend, feed hand-built envelopes to a detached
 * store's apply() and check how each reply is merged.
 */
#include "cloud/CloudAPI.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The message a cloud save reports when another save is still running;
// aSecondCloudSaveIsRefusedWhileOneRuns compares against it.
const QString saveInFlightText = u"正在保存上一项操作，请稍后重试。"_s;

// The budget has a name and a fixed deadline and no administrators, so isAdministrator only turns
// true if the caller adds an account ID.
Budget budgetNamed(const QString &name)
{
    Budget budget;
    budget.name = name;
    budget.deadline = Date(900000000);
    return budget;
}

// The title is built from the payee's username, for example "Claim of bob", so claims of different
// payees are told apart in failure output.
Claim claimOf(const PayeeProfile &payee, const QUuid &budgetID, ClaimStatus status, int amount)
{
    Claim claim;
    claim.title = u"Claim of "_s + payee.username;
    claim.budgetID = budgetID;
    claim.payee = payee;
    claim.status = status;
    claim.amount = Decimal(amount);
    return claim;
}

// Keeps the claims' order, so comparing with a one-element list checks both the ID and that no
// other claim is present.
QList<QUuid> claimIDs(const QList<Claim> &claims)
{
    QList<QUuid> ids;
    for (const Claim &claim : claims)
        ids.append(claim.id);
    return ids;
}

// A reply as the backend would send it, built for the store alone.
CloudEnvelope envelope(const QString &teamID, qint64 revision)
{
    // Everything but the team and the revision keeps its default, so apply() sees an empty
    // snapshot and no optional fields.
    CloudEnvelope result;
    result.teamID = teamID;
    result.revision = revision;
    return result;
}

} // namespace

// Lets FakeCut serve as a QTest data column in aSaveWhoseReplyBreaksOffShowsWhatLandedAtOnce_data.
Q_DECLARE_METATYPE(FakeCut)

class TestWorkspaceStoreCloud : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // Shared with the store, and tests install the session-expired handler on it, so it outlives
    // each test body until cleanup.
    std::shared_ptr<CloudAPI> m_api;
    std::unique_ptr<WorkspaceStore> m_store;
    // The second account on the backend besides alice, which is why the attached store counts two
    // members.
    FakeBackend::Account m_bob;

    // Signs alice in and opens her workspace as the session does.
    void signIn()
    {
        // alice is added here, while bob is added in init before signIn runs. A failing QVERIFY
        // here only leaves this helper, but the test is still marked failed.
        m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        // The sign-in's own requests are cleared, so tests that count backend requests see only
        // the ones they cause.
        auto signedIn = TestSupport::openSignedInWorkspace(*m_backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        m_api = signedIn.api;
        m_store = std::move(signedIn.store);
        QVERIFY(m_store);
    }

    PayeeProfile bobProfile() const
    {
        // A profile that fails to decode yields a default PayeeProfile instead of stopping the
        // test.
        auto decoded = decodeJsonObject<PayeeProfile>(m_backend->profile(m_bob.username),
                                                      PayeeProfile::fromJson);
        return decoded ? *decoded : PayeeProfile{};
    }

    // Another member's claim lands on the backend behind the store's back.
    Claim addBobsClaim()
    {
        // A fresh budget ID, status submitted and amount 80; the budget itself need not exist on
        // the backend.
        const Claim claim = claimOf(bobProfile(), QUuid::createUuid(), ClaimStatus::submitted, 80);
        // The claims collection is rewritten directly, so only a refresh or a save's reply can
        // bring this claim into the store.
        QJsonArray claims = m_backend->collection(u"claims"_s).toArray();
        claims.append(claim.toJson());
        m_backend->setCollection(u"claims"_s, claims);
        return claim;
    }

    QList<QUuid> backendClaimIDs() const
    {
        QList<QUuid> ids;
        // Reads IDs straight from the backend's stored JSON, to check what a push left behind
        // rather than what the store shows.
        for (const QJsonValue &value : m_backend->collection(u"claims"_s).toArray())
            ids.append(*Json::parseUuid(value[u"id"_s].toString()));
        return ids;
    }

    int workspaceRequests() const
    {
        return m_backend->requests(u"GET"_s, u"v1/workspace"_s).size() +
               m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).size();
    }

private slots:
    void init()
    {
        // A fresh backend per test, so revisions, delays, scripted failures and request logs never
        // carry over.
        m_backend = std::make_unique<FakeBackend>();
        m_bob = m_backend->addUser(u"bob"_s, u"pw-bob-1"_s);
        signIn();
    }
    void cleanup()
    {
        // Tear-down runs store first, then client, then backend, so nothing the store holds
        // outlives the client or backend it talks to.
        m_store.reset();
        m_api.reset();
        m_backend.reset();
    }

    void attachingMakesTheStoreReadyWithTheReply()
    {
        QVERIFY(m_store->cloudAPI());
        QVERIFY(m_store->didLoad() && !m_store->isLoading() && !m_store->loadFailed());
        // Attaching takes the reply's revision and team as the store's own.
        QCOMPARE(m_store->cloudRevision(), m_backend->revision());
        QCOMPARE(m_store->teamID(), std::optional(m_backend->teamID()));
        QCOMPARE(m_store->profile().username, u"alice"_s);
        QCOMPARE(m_store->members().size(), 2);
        QVERIFY(m_store->team());
        QVERIFY(!m_store->persistenceError());
        // The sample budgets are gone: the backend's workspace is empty.
        QVERIFY(m_store->budgets().isEmpty());
        // alice administers no budget, because the backend's workspace holds none.
        QVERIFY(!m_store->isAdministrator());
    }

    void attachingWithANoticeShowsIt()
    {
        // An extra "notice" field in the envelope is surfaced as the store's persistenceError,
        // though the load itself succeeded.
        m_backend->setEnvelopeExtra(u"notice"_s, u"维护通知"_s);
        auto reply = TestSupport::await(m_api->loadWorkspace());
        QVERIFY(reply);
        // A detached store with no file path, marked as loaded, attached by hand to the reply
        // fetched above.
        WorkspaceStore store(std::nullopt, true);
        store.attachCloud(m_api, *reply);
        QCOMPARE(store.persistenceError(), std::optional(u"维护通知"_s));
        QVERIFY(store.didLoad() && !store.isLoading());
    }

    void aSavePushesAndAppliesTheReply()
    {
        Budget budget = budgetNamed(u"Travel"_s);
        // alice becomes this budget's administrator, so the applied reply must flip
        // isAdministrator to true.
        budget.administratorIDs = {m_store->profile().accountID};
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        // isSavingChanged fires once when the save starts and once when it ends, hence two.
        QSignalSpy saving(m_store.get(), &WorkspaceStore::isSavingChanged);

        QVERIFY(TestSupport::await(m_store->save()));
        QCOMPARE(m_store->saveRevision(), 1);
        QCOMPARE(saving.size(), 2);
        QVERIFY(!m_store->isSaving());
        QCOMPARE(m_backend->collection(u"budgets"_s).toArray().size(), 1);
        QCOMPARE(m_store->cloudRevision(), m_backend->revision());
        // The reply moves the client's baseline to the same revision the store now holds.
        QCOMPARE(m_api->baseline()->revision, m_store->cloudRevision());
        QVERIFY(m_store->isAdministrator());
    }

    void aSecondCloudSaveIsRefusedWhileOneRuns()
    {
        // The first PATCH is held for 300 ms, so the second save() runs while the first is still
        // in flight.
        m_backend->delay(u"PATCH"_s, u"v1/workspace"_s, 300ms);
        WorkspaceRecordWriter(*m_store).setBudgets({budgetNamed(u"One"_s)});
        auto first = m_store->save();
        // The error is cleared first, so the comparison below proves the refused save set it.
        m_store->setPersistenceError(std::nullopt);
        QVERIFY(!TestSupport::await(m_store->save()));
        QCOMPARE(m_store->persistenceError(), std::optional(saveInFlightText));
        // A refused save does not raise saveRevision; only the first one counted.
        QCOMPARE(m_store->saveRevision(), 1);
        QVERIFY(m_store->isSaving());
        QVERIFY(TestSupport::await(std::move(first)));
        QVERIFY(!m_store->isSaving());
    }

    void aFailedPushReportsTheBackendsMessage()
    {
        // The backend's JSON "message" is shown verbatim as persistenceError.
        m_backend->fail(u"PATCH"_s, u"v1/workspace"_s, FakeReply(500, R"({"message":"坏了"})"));
        WorkspaceRecordWriter(*m_store).setBudgets({budgetNamed(u"One"_s)});
        QVERIFY(!TestSupport::await(m_store->save()));
        QCOMPARE(m_store->persistenceError(), std::optional(u"坏了"_s));
        QVERIFY(!m_store->isSaving());
        // pendingSaves drops back to 0 even though the push failed.
        QCOMPARE(m_store->pendingSaves(), 0);
        // The change stays for the caller to put back.
        QCOMPARE(m_store->budgets().size(), 1);
    }

    void aSaveCutOffOnTheWayRefreshesAtOnce_data()
    {
        QTest::addColumn<bool>("cutOff");
        QTest::newRow("connection dropped mid-reply") << true;
        QTest::newRow("refused by the backend") << false;
    }
    // A push whose exchange broke off may have landed: the store fetches at
    // once and shows what the backend holds. A refusal changed nothing there.
    void aSaveCutOffOnTheWayRefreshesAtOnce()
    {
        QFETCH(bool, cutOff);
        // The refusal case is a plain 500. For the cut-off case, a 200 status with a truncated
        // body and an announced length of 4000 bytes makes the exchange break mid-reply.
        FakeReply reply{500, R"({"message":"坏了"})"};
        if (cutOff) {
            reply = FakeReply{200, R"({"revision":1,)"};
            reply.announcedLength = 4000;
        }
        m_backend->fail(u"PATCH"_s, u"v1/workspace"_s, reply);
        // Stands for what the backend holds after the cut-off push.
        const Claim bobs = addBobsClaim();
        WorkspaceRecordWriter(*m_store).setBudgets({budgetNamed(u"One"_s)});

        // In both rows the save returns false; only the cut-off row triggers a fetch afterwards.
        QVERIFY(!TestSupport::await(m_store->save()));
        if (cutOff) {
            // A broken exchange is reported as a connection failure, not with the backend's
            // message.
            QCOMPARE(m_store->persistenceError(),
                     std::optional(u"无法连接服务器，请检查网络后重试。"_s));
            // QTRY_COMPARE polls, because the refresh runs after save() has already returned.
            QTRY_COMPARE(claimIDs(m_store->claims()), QList<QUuid>{bobs.id});
            // Exactly one GET: the store fetches once after the cut-off and does not retry.
            QCOMPARE(m_backend->requests(u"GET"_s, u"v1/workspace"_s).size(), 1);
            QCOMPARE(m_store->cloudRevision(), m_backend->revision());
        } else {
            QCOMPARE(m_store->persistenceError(), std::optional(u"坏了"_s));
            // No refresh follows: none runs, none is left to come.
            QVERIFY(!m_store->refreshing());
            // Waits until the store settles, so a late refresh would have had time to send its GET
            // before the check below.
            QVERIFY(TestSupport::waitForStoreIdle(*m_store));
            QVERIFY(m_backend->requests(u"GET"_s, u"v1/workspace"_s).isEmpty());
            QVERIFY(m_store->claims().isEmpty());
        }
    }

    void aSaveWhoseReplyBreaksOffShowsWhatLandedAtOnce_data()
    {
        const QString dropped = u"无法连接服务器，请检查网络后重试。"_s;
        const QString unreadable = u"云端数据格式不兼容，请检查后端版本和数据库迁移。"_s;
        QTest::addColumn<FakeCut>("cut");
        QTest::addColumn<QStringList>("messages");
        // With nothing of the reply received, only the connection message is possible.
        QTest::newRow("connection dropped before the reply")
            << FakeCut::beforeReply << QStringList{dropped};
        // Whether the HTTP layer reads the half it got before it notices the
        // close decides which of the two it reports.
        QTest::newRow("reply cut in half") << FakeCut::halfBody << QStringList{unreadable, dropped};
    }
    // The backend took the change but its reply never arrived whole: the
    // failure is told in Chinese, the change went out once, and the store
    // shows it at once, not at the next poll.
    void aSaveWhoseReplyBreaksOffShowsWhatLandedAtOnce()
    {
        QFETCH(FakeCut, cut);
        QFETCH(QStringList, messages);
        // The backend applies the PATCH first and then cuts the reply at the chosen point, so the
        // change has landed though the store never read the answer.
        m_backend->cutAfterActing(u"PATCH"_s, u"v1/workspace"_s, cut);
        MemberGroup group;
        group.name = u"Lab"_s;
        // alice owns the group and is its only member.
        group.ownerID = m_store->profile().accountID;
        group.memberIDs = {group.ownerID};

        // saveMemberGroup reports failure even though the backend kept the group.
        QVERIFY(!TestSupport::await(m_store->saveMemberGroup(group)));
        const QString shown = m_store->persistenceError().value_or(QString());
        // On failure the message actually shown is printed.
        QVERIFY2(messages.contains(shown), qPrintable(shown));
        QTRY_COMPARE(m_store->memberGroups().size(), 1);
        QCOMPARE(m_store->memberGroups().first().name, u"Lab"_s);
        QCOMPARE(m_store->cloudRevision(), m_backend->revision());
        // One PATCH proves the change was not sent again. One GET is the refresh that brought the
        // group in.
        QCOMPARE(m_backend->requests(u"PATCH"_s, u"v1/workspace"_s).size(), 1);
        QCOMPARE(m_backend->requests(u"GET"_s, u"v1/workspace"_s).size(), 1);
    }

    void anUnchangedRefreshCostsOneRequestAndNoSignal()
    {
        // The refresh sends the store's revision as a query item, and the backend has nothing
        // newer. So no changed signal fires, and refreshingChanged fires only on entry and exit.
        QSignalSpy changed(m_store.get(), &WorkspaceStore::changed);
        QSignalSpy refreshing(m_store.get(), &WorkspaceStore::refreshingChanged);
        QCoro::waitFor(m_store->refresh());
        QCOMPARE(m_backend->requests().size(), 1);
        QCOMPARE(m_backend->lastRequest()->queryItem(u"revision"_s),
                 std::optional(QString::number(m_store->cloudRevision())));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(refreshing.size(), 2);
        QVERIFY(!m_store->refreshing());
    }

    void aRefreshAppliesNewerDataAndMovesTheBaselineWithIt()
    {
        // bob's claim exists only on the backend until this refresh; afterwards it appears in both
        // the store and the baseline's snapshot.
        const Claim bobs = addBobsClaim();
        QCoro::waitFor(m_store->refresh());
        QCOMPARE(claimIDs(m_store->claims()), QList<QUuid>{bobs.id});
        QCOMPARE(m_store->cloudRevision(), m_backend->revision());
        QCOMPARE(m_api->baseline()->revision, m_store->cloudRevision());
        QCOMPARE(claimIDs(m_api->baseline()->snapshot.claims), QList<QUuid>{bobs.id});
    }

    void aRefreshSendsNothingWhenItMayNotRun_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("deletion pending") << u"deletion"_s;
        QTest::newRow("saving") << u"saving"_s;
        QTest::newRow("refreshing") << u"refreshing"_s;
        QTest::newRow("no client") << u"local"_s;
    }
    void aRefreshSendsNothingWhenItMayNotRun()
    {
        QFETCH(QString, situation);
        // Built for every row but used only in the "local" row, where the store has no cloud
        // client.
        WorkspaceStore local(std::nullopt, true);
        WorkspaceStore *store = m_store.get();
        // Each branch sets one condition that must stop refresh() before it sends anything.
        if (situation == u"deletion"_s)
            store->setAccountDeletionPending(true);
        else if (situation == u"saving"_s)
            WorkspaceRecordWriter(*store).setIsSaving(true);
        else if (situation == u"refreshing"_s)
            WorkspaceRecordWriter(*store).setRefreshing(true);
        else
            store = &local;
        QCoro::waitFor(store->refresh());
        QCOMPARE(m_backend->requests().size(), 0);
    }

    void aFailedRefreshReportsUnlessTheTeamChanged()
    {
        // First half: an ordinary failed refresh shows the backend's message and ends refreshing.
        m_backend->fail(u"GET"_s, u"v1/workspace"_s, FakeReply(500, R"({"message":"忙"})"));
        QCoro::waitFor(m_store->refresh());
        QCOMPARE(m_store->persistenceError(), std::optional(u"忙"_s));
        QVERIFY(!m_store->refreshing());

        m_store->setPersistenceError(std::nullopt);
        m_backend->fail(u"GET"_s, u"v1/workspace"_s, FakeReply(500, R"({"message":"忙"})"));
        // The second GET is held for 200 ms, so the team can change while it is in flight. Its
        // failure must then stay silent.
        m_backend->delay(u"GET"_s, u"v1/workspace"_s, 200ms);
        auto refresh = m_store->refresh();
        WorkspaceRecordWriter(*m_store).setTeamID(u"another-team"_s);
        QCoro::waitFor(std::move(refresh));
        QVERIFY(!m_store->persistenceError());
        QVERIFY(!m_store->refreshing());
    }

    // A refresh reply that meets a save must leave the client's baseline
    // alone: a baseline the store never saw would make the save's push
    // delete other people's records.
    void aRefreshThatMeetsASaveLeavesTheBaselineAlone()
    {
        // The revision the store held before bob's claim was added behind its back.
        const qint64 seen = m_store->cloudRevision();
        const Claim bobs = addBobsClaim();
        // The GET returns after 200 ms while the PATCH takes 800 ms, so the refresh reply lands
        // while the save is still running.
        m_backend->delay(u"GET"_s, u"v1/workspace"_s, 200ms);
        m_backend->delay(u"PATCH"_s, u"v1/workspace"_s, 800ms);

        auto refresh = m_store->refresh();
        WorkspaceRecordWriter(*m_store).setBudgets({budgetNamed(u"Mine"_s)});
        auto save = m_store->save();

        // When the refresh ends, its reply was dropped: baseline, cloudRevision and claims all
        // still show what the store knew before.
        QCoro::waitFor(std::move(refresh));
        QVERIFY(m_store->isSaving());
        QCOMPARE(m_api->baseline()->revision, seen);
        QCOMPARE(m_store->cloudRevision(), seen);
        QVERIFY(m_store->claims().isEmpty());

        // Only the save's reply brings bob's claim in, and the backend still holds it, so the push
        // removed nothing it never saw.
        QVERIFY(TestSupport::await(std::move(save)));
        QCOMPARE(backendClaimIDs(), QList<QUuid>{bobs.id});
        QCOMPARE(claimIDs(m_store->claims()), QList<QUuid>{bobs.id});
        QCOMPARE(m_api->baseline()->revision, m_store->cloudRevision());
    }

    void aRefreshThatMeetsATeamSwitchLeavesTheBaselineAlone()
    {
        const qint64 seen = m_store->cloudRevision();
        addBobsClaim();
        m_backend->delay(u"GET"_s, u"v1/workspace"_s, 200ms);
        // The GET is delayed 200 ms, and the team switch happens before it returns, so its reply
        // belongs to a team the store left.
        auto refresh = m_store->refresh();
        WorkspaceRecordWriter(*m_store).setTeamID(u"another-team"_s);
        QCoro::waitFor(std::move(refresh));
        QCOMPARE(m_api->baseline()->revision, seen);
        QVERIFY(m_store->claims().isEmpty());
    }

    void aRejectedTokenMayDropTheStoreMidSave()
    {
        // The handler destroys the store while its own save is awaiting the rejected request. The
        // save must still finish with false without touching the destroyed store.
        m_api->setOnSessionExpired([this] { m_store.reset(); });
        // Every token of alice is now refused by the backend, so the next request expires the
        // session.
        m_backend->revokeTokens(u"alice"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({budgetNamed(u"One"_s)});
        auto save = m_store->save();
        QVERIFY(!TestSupport::await(std::move(save)));
        QVERIFY(!m_store);
    }

    void aRejectedTokenMayDropTheStoreMidRefresh()
    {
        m_api->setOnSessionExpired([this] { m_store.reset(); });
        m_backend->revokeTokens(u"alice"_s);
        auto refresh = m_store->refresh();
        QCoro::waitFor(std::move(refresh));
        QVERIFY(!m_store);
    }

    // budget has a backend figure of 1000. Leaving out mine (100) gives 900, and leaving out an
    // unknown ID gives 1000 unchanged. With username alice, the figure is set aside and alice's
    // claims there are summed: 100. other has no figure, so its one claim gives 7. The group sums
    // to 1000 + 7 = 1007, or 900 + 7 = 907 without mine. For bob, only his 50 counts.
    void committedTotalsPreferTheBackendsFigureWithoutAUsername()
    {
        const PayeeProfile me = m_store->profile();
        const QUuid budget = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        Claim mine = claimOf(me, budget, ClaimStatus::approved, 100);
        WorkspaceRecordWriter(*m_store).setClaims(
            {mine, claimOf(bobProfile(), budget, ClaimStatus::submitted, 50),
             claimOf(me, other, ClaimStatus::submitted, 7)});
        WorkspaceRecordWriter(*m_store).setCommittedTotals({{budget, Decimal(1000)}});
        BudgetGroup group;
        group.budgetIDs = {budget, other};

        QCOMPARE(m_store->committedTotal(budget), Decimal(1000));
        QCOMPARE(m_store->committedTotal(budget, mine.id), Decimal(900));
        QCOMPARE(m_store->committedTotal(budget, QUuid::createUuid()), Decimal(1000));
        QCOMPARE(m_store->committedTotal(budget, std::nullopt, u"alice"_s), Decimal(100));
        // No backend figure for the other budget: the claims are summed.
        QCOMPARE(m_store->committedTotal(other), Decimal(7));
        QCOMPARE(m_store->groupCommittedTotal(group), Decimal(1007));
        QCOMPARE(m_store->groupCommittedTotal(group, std::nullopt, mine.id), Decimal(907));
        QCOMPARE(m_store->groupCommittedTotal(group, u"bob"_s), Decimal(50));
    }

    void anOlderReplyOfTheSameTeamChangesNothing()
    {
        // A detached store marked as loaded, so apply() is tested without any backend.
        WorkspaceStore store(std::nullopt, true);
        store.apply(envelope(u"T"_s, 10));
        // A local change that shows whether a later reply was applied: applying replaces it with
        // the reply's empty list.
        WorkspaceRecordWriter(store).setDeletedBudgets({budgetNamed(u"Gone"_s)});
        QSignalSpy changed(&store, &WorkspaceStore::changed);
        // An older revision of the same team is ignored entirely: no signal, revision 10 kept,
        // local change kept.
        store.apply(envelope(u"T"_s, 9));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(store.cloudRevision(), 10);
        QCOMPARE(store.deletedBudgets().size(), 1);

        // An equal revision is applied and clears the local change. Another team's reply is taken
        // even with a lower revision.
        store.apply(envelope(u"T"_s, 10));
        QVERIFY(store.deletedBudgets().isEmpty());
        store.apply(envelope(u"U"_s, 3));
        QCOMPARE(store.cloudRevision(), 3);
        QCOMPARE(store.teamID(), std::optional(u"U"_s));
    }

    void applyKeepsOrReplacesEachFieldByItsRule()
    {
        WorkspaceStore store(std::nullopt, true);
        CloudEnvelope first = envelope(u"T"_s, 1);
        // The first reply sets every optional field; the second sets only activitySeenAt and
        // dismissedNotifications.
        first.compression = CompressionPolicy{.pdf = false, .images = true, .imageTargetBytes = 5};
        first.reviews = QList<ReviewRecord>{ReviewRecord{}};
        first.activities = QList<Activity>{Activity{}};
        first.activitySeenAt = 100;
        first.dismissedNotifications = QStringList{u"a"_s};
        first.readNotifications = QStringList{u"r"_s};
        first.isDeveloper = true;
        first.canInviteMembers = true;
        first.team = CloudTeam{};
        first.teams = QList<CloudTeamSummary>{CloudTeamSummary{}};
        first.snapshot.groups = QList<BudgetGroup>{BudgetGroup{}};
        first.snapshot.usernameOwners = QMap<QString, QUuid>{{u"x"_s, QUuid::createUuid()}};
        store.apply(first);

        CloudEnvelope second = envelope(u"T"_s, 2);
        second.activitySeenAt = 50;
        second.dismissedNotifications = QStringList{u"b"_s};
        store.apply(second);

        // Absent optional fields keep their earlier values. The later, smaller activitySeenAt of
        // 50 does not lower 100. Dismissed notifications are united. The flags, team, team list
        // and snapshot fields are reset to their defaults.
        QCOMPARE(store.compression(), *first.compression);
        QCOMPARE(store.reviews().size(), 1);
        QCOMPARE(store.activities().size(), 1);
        QCOMPARE(store.activitySeenAt(), 100.0);
        QCOMPARE(store.dismissedNotifications(), (QSet<QString>{u"a"_s, u"b"_s}));
        QCOMPARE(store.readNotifications(), QSet<QString>{u"r"_s});
        QVERIFY(!store.isDeveloper());
        QVERIFY(!store.canInviteMembers());
        QVERIFY(!store.team());
        QVERIFY(store.teams().isEmpty());
        QVERIFY(store.groups().isEmpty());
        QVERIFY(store.usernameOwners().isEmpty());
    }

    void committedTotalKeysMustBeIdentifiers()
    {
        WorkspaceStore store(std::nullopt, true);
        const QUuid upper = QUuid::createUuid();
        const QUuid lower = QUuid::createUuid();
        CloudEnvelope reply = envelope(u"T"_s, 1);
        // Keys arrive as text. The plain form and its lowercase form both parse. The not-an-ID key
        // and the braced form are dropped, so only two totals remain.
        reply.committedTotals = {
            {Json::uuidText(upper), Decimal(5)},
            {Json::uuidText(lower).toLower(), Decimal(7)},
            {u"not-an-id"_s, Decimal(9)},
            {u"{"_s + Json::uuidText(upper) + u"}"_s, Decimal(11)},
        };
        store.apply(reply);
        QCOMPARE(store.committedTotals(),
                 (QHash<QUuid, Decimal>{{upper, Decimal(5)}, {lower, Decimal(7)}}));
    }

    void administeringABudgetMakesAnAdministrator()
    {
        WorkspaceStore store(std::nullopt, true);
        CloudEnvelope reply = envelope(u"T"_s, 1);
        Budget budget = budgetNamed(u"B"_s);
        // The profile's account is one of two administrators, so the first apply makes alice an
        // administrator.
        budget.administratorIDs = {QUuid::createUuid(), reply.snapshot.profile.accountID};
        reply.snapshot.budgets = {budget};
        store.apply(reply);
        QVERIFY(store.isAdministrator());
        // The revision is raised so the second reply is newer. Removing her ID from the list takes
        // the role away.
        reply.revision = 2;
        reply.snapshot.budgets.first().administratorIDs.removeLast();
        store.apply(reply);
        QVERIFY(!store.isAdministrator());
    }

    // One apply emits a single changed and a single claimsChanged, even for an empty reply.
    void anAppliedReplyNotifiesOnce()
    {
        WorkspaceStore store(std::nullopt, true);
        QSignalSpy changed(&store, &WorkspaceStore::changed);
        QSignalSpy claims(&store, &WorkspaceStore::claimsChanged);
        store.apply(envelope(u"T"_s, 1));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(claims.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceStoreCloud)
#include "tst_WorkspaceStoreCloud.moc"
