/*
 * Tests team actions on a WorkspaceStore, both in guest mode backed by a local workspace file and
 * signed in against a fake backend. Before each test, init opens a fresh local file and guest
 * store. It seeds the store with the own profile, bob and carol as members, empty budgets and
 * groups, and the own account and bob as local team administrators. Actions run through act, which
 * calls performTeamAction, and wait, which blocks on the coroutine so each slot can check the
 * success flag synchronously. Failures are confirmed through persistenceError and through member
 * counts or whole snapshots compared before and after.
 */
#include "cloud/CloudAPI.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/WorkspaceFixtures.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Expected persistenceError for removals that would drop the current account or leave the team
// without an administrator; three data rows share it.
const QString keepAdministratorText = u"请保留当前账号及至少一名管理员。"_s;

// Blocks until the coroutine finishes and returns its result, so plain test slots can check
// whether a team action succeeded.
bool wait(QCoro::Task<bool> task)
{
    return QCoro::waitFor(std::move(task));
}

// Builds a mutation that names only the users to remove; every other field keeps its default, so
// callers add a hand-over target or other settings themselves.
TeamMutation removing(QList<QUuid> ids)
{
    TeamMutation mutation;
    mutation.userIDs = std::move(ids);
    return mutation;
}

} // namespace

class TestStoreTeams : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    std::unique_ptr<WorkspaceStore> m_store;
    // Set up in init: m_me is the store's own profile, while m_bob and m_carol are the two other
    // members.
    PayeeProfile m_me, m_bob, m_carol;

    // Takes the mutation by value and moves it into the store call, so callers can pass
    // temporaries such as {}.
    QCoro::Task<bool> act(QString action, TeamMutation mutation)
    {
        const bool result = co_await m_store->performTeamAction(action, std::move(mutation));
        co_return result;
    }

private slots:
    void init()
    {
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());
        m_store = m_file->openGuestStore();
        m_me = Fixtures::person(u"alice"_s);
        m_bob = Fixtures::person(u"bob"_s);
        m_carol = Fixtures::person(u"carol"_s);
        // Each WorkspaceRecordWriter is a short-lived temporary. The administrator set includes
        // bob, so removing carol keeps an administrator besides the current account.
        WorkspaceRecordWriter(*m_store).setProfile(m_me);
        WorkspaceRecordWriter(*m_store).setMembers({m_bob, m_carol});
        WorkspaceRecordWriter(*m_store).setBudgets({});
        WorkspaceRecordWriter(*m_store).setGroups({});
        WorkspaceRecordWriter(*m_store).setMemberGroups({});
        WorkspaceRecordWriter(*m_store).setLocalTeamAdmins({m_me.accountID, m_bob.accountID});
    }
    void cleanup() { m_store.reset(); }

    void guestSettingsAndLookups()
    {
        // A ready store built with no file makes its own account the sole team administrator and
        // reports an active team named Lab.
        WorkspaceStore fresh(std::nullopt, true);
        QCOMPARE(fresh.teamAdministratorIDs(), QSet{fresh.profile().accountID});
        QVERIFY(fresh.hasActiveTeam());
        QCOMPARE(fresh.teamDisplayName(), u"Lab"_s);

        // An empty name and an empty administrator list are both accepted. The name is cleared,
        // but the administrators fall back to the current account instead of staying empty.
        TeamMutation settings;
        settings.name = QString();
        settings.administratorIDs = QList<QUuid>{};
        QVERIFY(wait(act(u"settings"_s, settings)));
        QCOMPARE(m_store->localTeamName(), QString());
        QCOMPARE(m_store->teamAdministratorIDs(), QSet{m_me.accountID});
        // A review with an empty mutation succeeds, and afterwards no file is expected at the
        // local workspace path.
        QVERIFY(wait(act(u"review"_s, {})));
        QVERIFY(!QFile::exists(m_file->path()));
    }

    // kind chooses how guestRemoveRefusals changes the default removal of carol; message is the
    // persistenceError that must follow.
    void guestRemoveRefusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("nobody") << 0 << keepAdministratorText;
        QTest::newRow("oneself") << 1 << keepAdministratorText;
        // An empty userIDs list still counts as removing nobody even when userID names carol, so
        // the list takes precedence over the single ID.
        QTest::newRow("empty list beats userID") << 2 << keepAdministratorText;
        QTest::newRow("sole budget admin") << 3 << u"请先交接预算“Trip”的管理员。"_s;
        QTest::newRow("sole group admin") << 4 << u"请先交接成员组“Lab”的管理员。"_s;
        // The group is owned by the current account, but its administrator list is empty, and the
        // group hand-over message still appears.
        QTest::newRow("empty admin list") << 5 << u"请先交接成员组“Lab”的管理员。"_s;
    }
    void guestRemoveRefusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // By default carol is removed. She is given sole administration of budget Trip and
        // ownership of group Lab, which cases 3 and 4 install and case 5 alters.
        TeamMutation mutation = removing({m_carol.accountID});
        Budget trip = Fixtures::budget(u"Trip"_s);
        trip.administratorIDs = {m_carol.accountID};
        MemberGroup group;
        group.name = u"Lab"_s;
        group.ownerID = m_carol.accountID;
        switch (kind) {
        case 0:
            mutation = {};
            break;
        case 1:
            mutation = removing({m_me.accountID});
            break;
        case 2:
            mutation.userIDs = QList<QUuid>{};
            mutation.userID = m_carol.accountID;
            break;
        case 3:
            WorkspaceRecordWriter(*m_store).setBudgets({trip});
            break;
        case 4:
            WorkspaceRecordWriter(*m_store).setMemberGroups({group});
            break;
        case 5:
            group.ownerID = m_me.accountID;
            group.administratorIDs = QList<QUuid>{};
            WorkspaceRecordWriter(*m_store).setMemberGroups({group});
            break;
        }
        // Every refusal must fail, report the expected message and keep both members.
        QVERIFY(!wait(act(u"remove"_s, mutation)));
        QCOMPARE(m_store->persistenceError(), std::optional(message));
        QCOMPARE(m_store->members().size(), 2);
    }

    // Carol administers, belongs to and created Trip, owns Lab, and has member limits in both the
    // budget and a budget group, so removing her must rewrite all of these.
    void guestRemoveHandsOver()
    {
        Budget trip = Fixtures::budget(u"Trip"_s);
        trip.administratorIDs = {m_carol.accountID, m_me.accountID};
        trip.memberIDs = {m_carol.accountID, m_me.accountID};
        trip.creatorID = m_carol.accountID;
        MemberLimit cap;
        cap.username = u"carol"_s;
        trip.memberLimits = {cap};
        MemberGroup group;
        group.name = u"Lab"_s;
        group.ownerID = m_carol.accountID;
        group.memberIDs = {m_carol.accountID, m_bob.accountID};
        group.administratorIDs = QList{m_carol.accountID, m_bob.accountID};
        BudgetGroup budgetGroup;
        budgetGroup.memberLimits = {cap};
        WorkspaceRecordWriter(*m_store).setBudgets({trip});
        WorkspaceRecordWriter(*m_store).setMemberGroups({group});
        WorkspaceRecordWriter(*m_store).setGroups({budgetGroup});

        TeamMutation mutation = removing({m_carol.accountID});
        // userID names bob as the hand-over recipient for carol's duties.
        mutation.userID = m_bob.accountID;
        // With file writes blocked, the removal fails and the snapshot must match exactly, so
        // nothing is applied in memory before the save succeeds.
        QVERIFY(m_file->blockWrites());
        const WorkspaceSnapshot before = m_store->snapshot();
        QVERIFY(!wait(act(u"remove"_s, mutation)));
        QCOMPARE(m_store->snapshot(), before);
        QCOMPARE(m_store->members().size(), 2);
        m_file->unblockWrites();

        // The same mutation, retried after writes are unblocked. Carol leaves the members, Trip's
        // administrators and creator pass to the current account rather than to bob, Lab's owner
        // becomes bob, and every member limit is dropped.
        QVERIFY(wait(act(u"remove"_s, mutation)));
        QCOMPARE(m_store->members(), QList{m_bob});
        const Budget &budget = m_store->budgets().first();
        QCOMPARE(budget.administratorIDs, QList{m_me.accountID});
        QCOMPARE(budget.creatorID, std::optional(m_me.accountID));
        QVERIFY(budget.memberLimits.isEmpty());
        QCOMPARE(m_store->memberGroups().first().ownerID, m_bob.accountID);
        QVERIFY(m_store->groups().first().memberLimits.isEmpty());
    }

    void cloudActionSendsTheRevisionAndReportsFailures()
    {
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        // Signs alice in against the fake backend, so team actions go over the cloud API instead
        // of the local file.
        const auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                                 TestSupport::SignInRequests::keep);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        // hasActiveTeam must agree with the cloud team existing and having membershipStatus
        // active.
        QVERIFY(store.hasActiveTeam() ==
                (store.team() && store.team()->membershipStatus == u"active"_s));

        // The message field of the 403 body becomes persistenceError, and the saving flag must be
        // cleared afterwards.
        backend.fail(u"POST"_s, u"v1/team/settings"_s, FakeReply(403, R"({"message":"无权操作"})"));
        TeamMutation mutation;
        mutation.name = u"New"_s;
        // The 999 set here is not what gets sent: the request body must carry the store's
        // cloudRevision instead.
        mutation.revision = 999;
        QVERIFY(!wait(store.performTeamAction(u"settings"_s, mutation)));
        QCOMPARE(store.persistenceError(), std::optional(u"无权操作"_s));
        QVERIFY(!store.isSaving());
        const auto sent = backend.requests(u"POST"_s, u"v1/team/settings"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(
            QJsonDocument::fromJson(sent.first().body).object().value(u"revision"_s).toInteger(),
            store.cloudRevision());

        // While another save is marked in progress, the action fails with the busy message before
        // any request, so the POST count stays at 1.
        WorkspaceRecordWriter(store).setIsSaving(true);
        QVERIFY(!wait(store.performTeamAction(u"settings"_s, mutation)));
        QCOMPARE(store.persistenceError(), std::optional(u"正在保存其他更改，请稍后重试。"_s));
        QCOMPARE(backend.requests(u"POST"_s, u"v1/team/settings"_s).size(), 1);
    }

    // Even with canManage set, reviewableJoinApplications leaves out the current account's own
    // pending application and keeps only bob's.
    void reviewableApplications()
    {
        CloudTeam team;
        team.membershipStatus = u"active"_s;
        JoinApplication own;
        own.userID = m_me.accountID;
        own.status = u"pending"_s;
        JoinApplication other;
        other.userID = m_bob.accountID;
        other.status = u"pending"_s;
        team.applications = {own, other};
        team.canManage = true;
        WorkspaceRecordWriter(*m_store).setTeam(team);
        QCOMPARE(m_store->reviewableJoinApplications().size(), 1);
        QCOMPARE(m_store->reviewableJoinApplications().first().userID, m_bob.accountID);
    }
};

QTEST_GUILESS_MAIN(TestStoreTeams)
#include "tst_StoreTeams.moc"
