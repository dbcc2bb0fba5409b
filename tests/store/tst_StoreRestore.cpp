/*
 * Checks that every WorkspaceStore operation that saves leaves the store exactly as it was when
 * that save fails. Each operation runs twice: once with local file writes blocked, once with the
 * fake backend refusing its call. rows() lists each operation as a named lambda plus the backend
 * method and path it ends on, and both data functions turn that list into one test row per index.
 * Workspace builds and installs a fixture in which each operation passes its own checks.
 * StoreState copies everything an operation may touch, and compareStates checks field by field
 * that a failed run changed none of it.
 */
#include "cloud/CloudAPI.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// Every store operation that saves, run against a save that fails: the
// store must come back exactly as it was before the operation.

namespace {

// Expected text for a failed local write; seeing it shows the operation reached its save rather
// than being refused earlier.
const QString localSaveFailureText = u"无法保存本机数据，请检查剩余存储空间和文件写入权限。"_s;
// The message the fake backend puts in its refusal body, which the store shows as its persistence
// error.
const QString backendFailureText = u"坏了"_s;

// A small workspace in which every operation below passes its checks: the
// user administers every budget; Bob is a member.
struct Workspace {
    // The acting user; every budget built below lists this account as administrator.
    PayeeProfile me;
    PayeeProfile bob;
    // Open, the user and Bob members with caps.
    Budget open;
    // In the group with `ended`; Bob a member and capped in the group.
    Budget batch;
    // Ended long ago, reported and moved to payout (no payouts yet).
    Budget ended;
    // Ended and reported, not yet moved to payout; one approved claim.
    Budget reported;
    // Holds batch and ended with a total of 5000 and caps of 500 for the user and bob.
    BudgetGroup group;
    // Built with no administrators or members; it is installed only among the deleted budgets.
    Budget deleted;
    Claim ownDraft;
    Claim ownSubmitted;
    Claim bobsSubmitted;
    // The approved claim sits in reported, so transferring that budget to payout has a claim
    // behind it.
    Claim ownApproved;
    // Owned by the user with both accounts as members; edited and deleted by its rows.
    MemberGroup lab;

    // ended and reported each get a copy of the same one-version report; only ended is already in
    // payout.
    explicit Workspace(PayeeProfile user)
        : me(std::move(user))
        , bob(Fixtures::person(u"bob"_s))
    {
        const QList<QUuid> both{me.accountID, bob.accountID};
        open = Fixtures::budget(u"Software"_s);
        open.administratorIDs = {me.accountID};
        open.memberIDs = both;
        open.creatorID = me.accountID;
        open.memberLimits = {Fixtures::memberLimit(me.username, 1000),
                             Fixtures::memberLimit(u"bob"_s, 1000)};

        batch = Fixtures::budget(u"Travel"_s);
        batch.administratorIDs = {me.accountID};
        batch.memberIDs = both;
        batch.creatorID = me.accountID;

        ended = Fixtures::budget(u"Spring"_s);
        ended.deadline = Date(750000000);
        ended.administratorIDs = {me.accountID};
        ended.memberIDs = {me.accountID};
        ended.creatorID = me.accountID;
        ended.transferredToPayoutAt = Date(760000000);
        ended.reportedAmount = Decimal(100);
        // A single version reported by the user; the same report value is then copied into
        // reported.
        ReportVersion version;
        version.number = 1;
        version.reportedAt = Date(755000000);
        version.reportedBy = me.accountID;
        BatchReport report;
        report.state = BatchReport::State::reported;
        report.versions = {version};
        ended.report = report;

        reported = Fixtures::budget(u"Summer"_s);
        reported.deadline = Date(750000000);
        reported.administratorIDs = {me.accountID};
        reported.memberIDs = {me.accountID};
        reported.creatorID = me.accountID;
        reported.report = report;

        group.name = u"Lab fund"_s;
        group.budgetIDs = {batch.id, ended.id};
        group.total = Decimal(5000);
        group.memberLimits = {Fixtures::memberLimit(me.username, 500),
                              Fixtures::memberLimit(u"bob"_s, 500)};

        deleted = Fixtures::budget(u"Gone"_s);

        ownDraft = Fixtures::claim(me, open.id, ClaimStatus::draft);
        ownSubmitted = submission(open.id);
        bobsSubmitted = Fixtures::claim(bob, open.id, ClaimStatus::submitted);
        ownApproved = Fixtures::claim(me, reported.id, ClaimStatus::approved);

        lab.name = u"Lab"_s;
        lab.ownerID = me.accountID;
        lab.memberIDs = both;
    }

    // A claim of the user's that passes every submission check.
    [[nodiscard]] Claim submission(const QUuid &budgetID) const
    {
        Claim claim = Fixtures::claim(me, budgetID, ClaimStatus::submitted,
                                      {Fixtures::attachment(u"receipt.pdf"_s, "%PDF-1.4")});
        claim.paidWithAppleGiftCard = true;
        return claim;
    }

    // All records are written while a ChangeBatch on the store is alive; it is destroyed only
    // after the last write.
    void install(WorkspaceStore &store) const
    {
        WorkspaceStore::ChangeBatch batchOfChanges(store);
        WorkspaceRecordWriter(store).setMembers({bob});
        WorkspaceRecordWriter(store).setBudgets({open, batch, ended, reported});
        WorkspaceRecordWriter(store).setGroups({group});
        WorkspaceRecordWriter(store).setDeletedBudgets({deleted});
        WorkspaceRecordWriter(store).setClaims(
            {ownDraft, ownSubmitted, bobsSubmitted, ownApproved});
        WorkspaceRecordWriter(store).setMemberGroups({lab});
        WorkspaceRecordWriter(store).setUsernameOwners(
            {{me.username, me.accountID}, {bob.username, bob.accountID}});
    }
};

// What an operation may change, and what a failed one must leave as it was.
struct StoreState {
    // Profile, budgets, claims, groups, member groups, username owners and deleted budgets, each
    // compared separately.
    WorkspaceSnapshot records;
    QList<PayeeProfile> members;
    QList<ReviewRecord> reviews;
    QSet<QUuid> localTeamAdmins;
    QString localTeamName;
    std::optional<CloudTeam> team;
    // Zero only until the constructor overwrites it with the store's revision.
    qint64 cloudRevision = 0;

    explicit StoreState(const WorkspaceStore &store)
        : records(store.snapshot())
        , members(store.members())
        , reviews(store.reviews())
        , localTeamAdmins(store.localTeamAdmins())
        , localTeamName(store.localTeamName())
        , team(store.team())
        , cloudRevision(store.cloudRevision())
    {
    }
};

using Operation = std::function<QCoro::Task<bool>(WorkspaceStore &, const Workspace &)>;

// One test case: the data row's tag, the operation, and which backend call to refuse.
struct Row {
    // A string literal, so it outlives the rows list that is rebuilt on every call.
    const char *name;
    Operation operation;
    // The call the backend refuses; the workspace push unless the operation
    // has an endpoint of its own.
    QString cloudPath = u"v1/workspace"_s;
    QString cloudMethod = u"PATCH"_s;
};

// Rebuilt on each call. The data functions and the tests index separate copies by row number, so
// the order must not depend on anything that changes between calls.
QList<Row> rows()
{
    return {
        {"saveClaim draft",
         [](WorkspaceStore &s, const Workspace &w) {
             // A brand-new draft in the open budget.
             return s.saveClaim(Fixtures::claim(w.me, w.open.id, ClaimStatus::draft));
         }},
        {"saveClaim submit",
         [](WorkspaceStore &s, const Workspace &w) {
             return s.saveClaim(w.submission(w.open.id));
         }},
        {"saveClaim edit",
         [](WorkspaceStore &s, const Workspace &w) {
             // Edits an existing draft instead of adding one.
             Claim claim = w.ownDraft;
             claim.title = u"Taxi home"_s;
             return s.saveClaim(claim);
         }},
        {"updateClaim",
         [](WorkspaceStore &s, const Workspace &w) {
             Claim claim = w.bobsSubmitted;
             claim.title = u"Corrected title"_s;
             return s.updateClaim(claim);
         }},
        {"withdrawClaim",
         [](WorkspaceStore &s, const Workspace &w) {
             return s.withdrawClaim(w.ownSubmitted.id);
         }},
        {"deleteClaims",
         [](WorkspaceStore &s, const Workspace &w) {
             return s.deleteClaims({w.ownDraft.id});
         }},
        {"reviewClaims approve",
         [](WorkspaceStore &s, const Workspace &w) {
             // Both claims lie in open, which the user administers, so one call decides two
             // claims.
             return s.reviewClaims({w.bobsSubmitted.id, w.ownSubmitted.id}, ClaimStatus::approved,
                                   {});
         }},
        {"reviewClaims send back",
         [](WorkspaceStore &s, const Workspace &w) {
             return s.reviewClaims({w.bobsSubmitted.id}, ClaimStatus::changesRequested,
                                   u"Receipt unreadable"_s);
         }},
        {"saveBudget rename",
         [](WorkspaceStore &s, const Workspace &w) {
             Budget budget = w.open;
             budget.name = u"Software 2"_s;
             return s.saveBudget(budget);
         }},
        {"saveBudget dropping a member",
         [](WorkspaceStore &s, const Workspace &w) {
             // Drops bob from a budget that belongs to group.
             Budget budget = w.batch;
             budget.memberIDs = {w.me.accountID};
             return s.saveBudget(budget);
         }},
        {"setBudgetArchived",
         [](WorkspaceStore &s, const Workspace &w) {
             return s.setBudgetArchived(w.ended.id, true);
         }},
        {"deleteBudget",
         [](WorkspaceStore &s, const Workspace &w) {
             return s.deleteBudget(w.open.id);
         }},
        {"deleteBudget of a group",
         [](WorkspaceStore &s, const Workspace &w) {
             // Unlike open, batch is listed in group.
             return s.deleteBudget(w.batch.id);
         }},
        {"setBudgetsEndedEarly",
         [](WorkspaceStore &s, const Workspace &w) {
             return s.setBudgetsEndedEarly({w.open.id, w.batch.id}, true);
         }},
        {"saveBudgetGroup",
         [](WorkspaceStore &s, const Workspace &w) {
             BudgetGroup group = w.group;
             group.name = u"Lab fund 2"_s;
             return s.saveBudgetGroup(group);
         }},
        {"dissolveBudgetGroup",
         [](WorkspaceStore &s, const Workspace &w) {
             return s.dissolveBudgetGroup(w.group.id);
         }},
        {"updateBudget",
         [](WorkspaceStore &s, const Workspace &w) {
             const QUuid me = w.me.accountID;
             // Exports no entries and reports in one change, so updateBudget has a real
             // modification to save.
             return s.updateBudget(w.open.id, [me](Budget &budget) {
                 WorkspaceStore::recordExportChange(budget, me, {});
                 WorkspaceStore::markReportedChange(budget, me);
             });
         }},
        {"markBatchReturned",
         [](WorkspaceStore &s, const Workspace &w) {
             // ended is reported, so it can be returned.
             return s.markBatchReturned(w.ended.id, u"Missing receipt"_s);
         }},
        {"transferToPayout",
         [](WorkspaceStore &s, const Workspace &w) {
             // reported has ended and is reported but is not yet in payout.
             return s.transferToPayout(w.reported.id, Decimal(100));
         }},
        {"undoTransferToPayout",
         [](WorkspaceStore &s, const Workspace &w) {
             // ended is in payout with no payouts, so the undo is allowed.
             return s.undoTransferToPayout(w.ended.id);
         }},
        {"updateProfile",
         [](WorkspaceStore &s, const Workspace &) {
             PayeeProfile profile = s.profile();
             profile.phone = u"98765432"_s;
             return s.updateProfile(profile);
         }},
        {"updateProfile rename",
         [](WorkspaceStore &s, const Workspace &) {
             PayeeProfile profile = s.profile();
             profile.username = u"renamed.user"_s;
             return s.updateProfile(profile);
         }},
        {"saveMemberGroup edit",
         [](WorkspaceStore &s, const Workspace &w) {
             MemberGroup group = w.lab;
             group.name = u"Lab 2"_s;
             return s.saveMemberGroup(group);
         }},
        {"saveMemberGroup new",
         [](WorkspaceStore &s, const Workspace &w) {
             MemberGroup group;
             group.name = u"Readers"_s;
             group.ownerID = w.me.accountID;
             group.memberIDs = {w.bob.accountID};
             return s.saveMemberGroup(group);
         }},
        {"deleteMemberGroup",
         [](WorkspaceStore &s, const Workspace &w) {
             return s.deleteMemberGroup(w.lab.id);
         }},
        {"performTeamAction remove",
         [](WorkspaceStore &s, const Workspace &w) {
             // The only row with an endpoint of its own: the backend refuses POST v1/team/remove
             // instead of the workspace PATCH.
             TeamMutation mutation;
             mutation.userID = w.bob.accountID;
             return s.performTeamAction(u"remove"_s, mutation);
         },
         u"v1/team/remove"_s, u"POST"_s},
    };
}

} // namespace

class TestStoreRestore : public QObject {
    Q_OBJECT

    static void compareStates(const StoreState &after, const StoreState &before)
    {
        QCOMPARE(after.records.profile, before.records.profile);
        QCOMPARE(after.records.budgets, before.records.budgets);
        QCOMPARE(after.records.claims, before.records.claims);
        QCOMPARE(after.records.groups, before.records.groups);
        QCOMPARE(after.records.memberGroups, before.records.memberGroups);
        QCOMPARE(after.records.usernameOwners, before.records.usernameOwners);
        QCOMPARE(after.records.deletedBudgets, before.records.deletedBudgets);
        QCOMPARE(after.members, before.members);
        QCOMPARE(after.reviews, before.reviews);
        QCOMPARE(after.localTeamAdmins, before.localTeamAdmins);
        QCOMPARE(after.localTeamName, before.localTeamName);
        QVERIFY(after.team == before.team);
        QCOMPARE(after.cloudRevision, before.cloudRevision);
    }

private slots:
    void initTestCase() { TestSupport::useOwnSettings(u"tst_StoreRestore"_s); }

    // One row per operation, tagged with its name and carrying only its index into rows().
    void aFailedLocalWriteRestoresTheStore_data()
    {
        QTest::addColumn<int>("row");
        const QList<Row> all = rows();
        for (qsizetype i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << int(i);
    }

    // Guest store over a local file: the fixture is installed and saved once, a snapshot is taken,
    // then the operation runs with writes blocked and must fail and leave everything as in the
    // snapshot.
    void aFailedLocalWriteRestoresTheStore()
    {
        QFETCH(int, row);
        TestSupport::LocalWorkspaceFile file;
        QVERIFY(file.isValid());
        const std::unique_ptr<WorkspaceStore> store = file.openGuestStore();
        const Workspace workspace(Fixtures::person(u"alice"_s));
        WorkspaceRecordWriter(*store).setProfile(workspace.me);
        workspace.install(*store);
        // A first save brings the allowed amounts up to date, so that the
        // failing one below has nothing of its own to recompute.
        QVERIFY(TestSupport::await(store->save()));
        // Taken after that first save, so only the failing operation could differ from it.
        const StoreState before(*store);

        // From here on every write of the workspace file fails.
        QVERIFY(file.blockWrites());
        const QList<Row> all = rows();
        QVERIFY(!TestSupport::await(all.at(row).operation(*store, workspace)));
        // The failure text shows that the operation got as far as its save.
        QCOMPARE(store->persistenceError(), std::optional(localSaveFailureText));
        compareStates(StoreState(*store), before);
        // Nothing may be left in flight: no save running and none queued.
        QVERIFY(!store->isSaving());
        QCOMPARE(store->pendingSaves(), 0);
        // Writes are allowed again before the file object goes out of scope.
        file.unblockWrites();
    }

    // Reuses the same rows, so each operation is tested against both kinds of failure.
    void aRefusedPushRestoresTheStore_data() { aFailedLocalWriteRestoresTheStore_data(); }

    void aRefusedPushRestoresTheStore()
    {
        QFETCH(int, row);
        const QList<Row> all = rows();
        const Row &tested = all.at(row);
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const auto signedIn = TestSupport::openSignedInWorkspace(
            backend, u"alice"_s, TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        // The fixture is built around the signed-in profile, so that account administers every
        // budget.
        const Workspace workspace(store.profile());
        workspace.install(store);
        const StoreState before(store);

        // Only the row's method and path fail, with status 500 and backendFailureText as the
        // message.
        backend.fail(tested.cloudMethod, tested.cloudPath, FakeReply(500, R"({"message":"坏了"})"));
        QVERIFY(!TestSupport::await(tested.operation(store, workspace)));
        // Exactly one such call was made, so the operation neither skipped nor retried it.
        QCOMPARE(backend.requests(tested.cloudMethod, tested.cloudPath).size(), 1);
        QCOMPARE(store.persistenceError(), std::optional(backendFailureText));
        compareStates(StoreState(store), before);
        QVERIFY(!store.isSaving());
    }
};

QTEST_GUILESS_MAIN(TestStoreRestore)
#include "tst_StoreRestore.moc"
