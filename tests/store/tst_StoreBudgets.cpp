/*
 * Tests the budget and group rules of WorkspaceStore on a guest store over a local file, plus one
 * cloud session. init fixes the clock, opens the store, makes alice the profile and bob the only
 * member, and empties budgets, groups and claims; WorkspaceRecordWriter then seeds state directly
 * without the store's checks, and each test drives the store's coroutines through wait. Most
 * saveBudget refusals return false without a persistence error, while archiving too early and
 * deleting a paid budget report a message, and a blocked file write both reports and rolls back.
 */
#include "cloud/CloudAPI.h"
#include "model/BudgetRules.h"
#include "model/Formatters.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/WorkspaceFixtures.h"

#include <QCoroTask>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString archiveTooEarlyText = u"预算结束后才能归档，可以先提前结束。"_s;
const QString deleteRefusedText = u"本批已转入待发放或有发放记录，只能归档，不能删除。"_s;

// Blocks on the coroutine until it finishes and returns its result.
bool wait(QCoro::Task<bool> task)
{
    return QCoro::waitFor(std::move(task));
}

// Builds a MemberLimit; the assigned and unlimited flags stay unset unless given.
MemberLimit cap(const QString &username, int amount, std::optional<bool> assigned = {},
                std::optional<bool> unlimited = {})
{
    MemberLimit limit;
    limit.username = username;
    limit.amount = Decimal(amount);
    limit.isAssigned = assigned;
    limit.isUnlimited = unlimited;
    return limit;
}

// Parses exact decimal text such as "10.005"; the result is dereferenced, so the text must parse.
Decimal dec(const char *text)
{
    return *Decimal::fromString(QByteArray(text));
}

} // namespace

class TestStoreBudgets : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    std::unique_ptr<WorkspaceStore> m_store;
    PayeeProfile m_me;
    PayeeProfile m_other;

    // A budget administered by m_me, with m_me as first member followed by any extra members.
    Budget ownBudget(const QString &name, QList<QUuid> members = {})
    {
        Budget budget = Fixtures::budget(name);
        budget.administratorIDs = {m_me.accountID};
        budget.memberIDs = {m_me.accountID};
        budget.memberIDs.append(members);
        return budget;
    }

private slots:
    void init()
    {
        // A fixed clock makes times written by the store, such as endedEarlyAt, comparable with
        // Clock::now().
        Clock::setNow(Date(800000000));
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());
        // Opened as a guest store on the file, so saves go to that file.
        m_store = m_file->openGuestStore();
        m_me = Fixtures::person(u"alice"_s);
        m_other = Fixtures::person(u"bob"_s);
        WorkspaceRecordWriter(*m_store).setProfile(m_me);
        WorkspaceRecordWriter(*m_store).setMembers({m_other});
        // Budgets, groups and claims are emptied so each test seeds only what it needs.
        WorkspaceRecordWriter(*m_store).setBudgets({});
        WorkspaceRecordWriter(*m_store).setGroups({});
        WorkspaceRecordWriter(*m_store).setClaims({});
    }
    void cleanup()
    {
        m_store.reset();
        // Clears the fixed time so later tests get the real clock.
        Clock::setNow(std::nullopt);
    }

    void memberLimitsRule_data()
    {
        QTest::addColumn<QList<MemberLimit>>("limits");
        QTest::addColumn<std::optional<Decimal>>("total");
        QTest::addColumn<bool>("valid");
        const std::optional<Decimal> none;
        // With no limits the rule holds even against a total of 0.
        QTest::newRow("empty") << QList<MemberLimit>{} << std::optional(Decimal(0)) << true;
        // "bob" and " BOB" name the same user once trimmed and case-folded, so the pair is
        // refused.
        QTest::newRow("case twins") << QList{cap(u"bob"_s, 1), cap(u" BOB"_s, 1)} << none << false;
        // A limit marked not assigned is valid only at 0 and not unlimited.
        QTest::newRow("unassigned 0") << QList{cap(u"bob"_s, 0, false)} << none << true;
        QTest::newRow("unassigned 1") << QList{cap(u"bob"_s, 1, false)} << none << false;
        QTest::newRow("unassigned unlimited")
            << QList{cap(u"bob"_s, 0, false, true)} << none << false;
        // An unlimited limit must carry an amount of 0; 5 is refused.
        QTest::newRow("unlimited 0") << QList{cap(u"bob"_s, 0, {}, true)} << none << true;
        QTest::newRow("unlimited 5") << QList{cap(u"bob"_s, 5, {}, true)} << none << false;
        QTest::newRow("negative") << QList{cap(u"bob"_s, -1)} << none << false;
        QTest::newRow("bad name") << QList{cap(u"b"_s, 1)} << none << false;
        MemberLimit fine = cap(u"bob"_s, 0);
        fine.amount = dec("0.001");
        // An amount with three decimal places, 0.001, is refused.
        QTest::newRow("three places") << QList{fine} << none << false;
        MemberLimit big = cap(u"bob"_s, 0);
        big.amount = dec("100.01");
        // 100.01 exceeds a total of 100 and fails; without a total the same limit passes.
        QTest::newRow("over total") << QList{big} << std::optional(Decimal(100)) << false;
        QTest::newRow("no total") << QList{big} << none << true;
    }
    void memberLimitsRule()
    {
        QFETCH(QList<MemberLimit>, limits);
        QFETCH(std::optional<Decimal>, total);
        QFETCH(bool, valid);
        QCOMPARE(WorkspaceStore::memberLimitsAreValid(limits, total), valid);
    }

    void savingANewBudgetNormalisesAndWritesIt()
    {
        Budget budget = ownBudget(u"Trip"_s, {m_other.accountID});
        // A creator ID from the caller is replaced by the signed-in profile's account on save.
        budget.creatorID = QUuid::createUuid();
        budget.memberLimits = {cap(u"bob"_s, 10)};
        // 55800 seconds after the start of the Hong Kong day; saving rounds the earliest document
        // date down to that start. The deadline falls later the same day, so the order rule holds.
        budget.earliestDocumentDate = startOfHongKongDay(QDate(2026, 3, 2)).addingSeconds(55800);
        budget.deadline = startOfHongKongDay(QDate(2026, 3, 2)).addingSeconds(60000);
        // Two decimal places, so the total is accepted, unlike 10.005 in the refusals.
        budget.total = dec("10.05");
        QVERIFY(wait(m_store->saveBudget(budget)));
        QCOMPARE(m_store->budgets().size(), 1);
        const Budget &stored = m_store->budgets().first();
        QCOMPARE(stored.creatorID, std::optional(m_me.accountID));
        QCOMPARE(stored.earliestDocumentDate, startOfHongKongDay(QDate(2026, 3, 2)));

        // An edit keeps the stored creator.
        Budget edited = stored;
        // Even on an edit, a different creator sent by the caller is ignored.
        edited.creatorID = QUuid::createUuid();
        edited.name = u"Trip 2"_s;
        QVERIFY(wait(m_store->saveBudget(edited)));
        QCOMPARE(m_store->budgets().first().creatorID, std::optional(m_me.accountID));
        QCOMPARE(m_store->budgets().first().name, u"Trip 2"_s);
    }

    void saveBudgetRefusals_data()
    {
        // Each kind breaks one rule on an otherwise valid budget.
        QTest::addColumn<int>("kind");
        QTest::newRow("deleted id") << 0;
        QTest::newRow("admin not member") << 1;
        QTest::newRow("unknown member") << 2;
        QTest::newRow("no admin") << 3;
        QTest::newRow("cap in other case") << 4;
        QTest::newRow("blank name") << 5;
        QTest::newRow("total 0") << 6;
        QTest::newRow("total -1") << 7;
        QTest::newRow("total 10.005") << 8;
        QTest::newRow("earliest after deadline") << 9;
    }
    void saveBudgetRefusals()
    {
        QFETCH(int, kind);
        Budget budget = ownBudget(u"Trip"_s, {m_other.accountID});
        switch (kind) {
        case 0:
            // The budget's own ID is on the deleted list, so it cannot be saved.
            WorkspaceRecordWriter(*m_store).setDeletedBudgets({budget});
            break;
        case 1:
            // An administrator who is not among the members.
            budget.administratorIDs.append(QUuid::createUuid());
            break;
        case 2:
            budget.memberIDs.append(QUuid::createUuid());
            break;
        case 3:
            budget.administratorIDs.clear();
            break;
        case 4:
            // A cap written "Bob" is refused here, though saveBudgetGroup accepts " Bob " and
            // stores "bob".
            budget.memberLimits = {cap(u"Bob"_s, 1)};
            break;
        case 5:
            budget.name = u"  \n"_s;
            break;
        case 6:
            budget.total = Decimal(0);
            break;
        case 7:
            budget.total = Decimal(-1);
            break;
        case 8:
            budget.total = dec("10.005");
            break;
        case 9:
            // Two days after the deadline.
            budget.earliestDocumentDate = budget.deadline.addingSeconds(86400 * 2);
            break;
        }
        QVERIFY(!wait(m_store->saveBudget(budget)));
        QVERIFY(m_store->budgets().isEmpty());
        // A refused budget writes nothing and sets no persistence error.
        QVERIFY(!m_store->persistenceError());
    }

    void editingNeedsTheStoredAdministrators()
    {
        Budget budget = ownBudget(u"Theirs"_s, {m_other.accountID});
        // Seeded with bob as the only administrator, without the store's checks.
        budget.administratorIDs = {m_other.accountID};
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        budget.administratorIDs = {m_me.accountID};
        // The check reads the stored administrators, so naming m_me in the edited copy is still
        // refused and the stored list stays as it was.
        QVERIFY(!wait(m_store->saveBudget(budget)));
        QCOMPARE(m_store->budgets().first().administratorIDs, QList{m_other.accountID});
    }

    void guestGroupLosesCapsOfRemovedMembers()
    {
        const PayeeProfile carol = Fixtures::person(u"carol"_s);
        WorkspaceRecordWriter(*m_store).setMembers({m_other, carol});
        Budget a = ownBudget(u"A"_s, {m_other.accountID, carol.accountID});
        Budget b = ownBudget(u"B"_s, {carol.accountID});
        BudgetGroup group;
        group.name = u"G"_s;
        group.budgetIDs = {a.id, b.id};
        group.total = Decimal(100);
        group.memberLimits = {cap(u"bob"_s, 5), cap(u"carol"_s, 5), cap(u"alice"_s, 5)};
        WorkspaceRecordWriter(*m_store).setBudgets({a, b});
        WorkspaceRecordWriter(*m_store).setGroups({group});

        // Dropping bob from A leaves him in neither grouped budget, so his cap goes; carol stays a
        // member of B and alice of both, and their caps keep their order.
        a.memberIDs = {m_me.accountID};
        QVERIFY(wait(m_store->saveBudget(a)));
        QList<QString> names;
        for (const MemberLimit &limit : m_store->groups().first().memberLimits)
            names.append(limit.username);
        QCOMPARE(names, (QList<QString>{u"carol"_s, u"alice"_s}));
    }

    void failedSaveRestoresBudgetsAndGroups()
    {
        Budget budget = ownBudget(u"Trip"_s);
        // From here every write to the workspace file fails.
        QVERIFY(m_file->blockWrites());
        QVERIFY(!wait(m_store->saveBudget(budget)));
        QVERIFY(m_store->budgets().isEmpty());
        // Unlike a rule refusal, a failed write sets a persistence error as well as restoring the
        // budgets.
        QVERIFY(m_store->persistenceError());
        m_file->unblockWrites();
    }

    void archivingWaitsForTheEnd()
    {
        Budget budget = ownBudget(u"Trip"_s);
        // Archiving is refused with the too-early message while only this deadline bounds the
        // budget.
        budget.deadline = startOfDay(1);
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        QVERIFY(!wait(m_store->setBudgetArchived(budget.id, true)));
        QCOMPARE(m_store->persistenceError(), std::optional(archiveTooEarlyText));
        // Cleared by hand so the later steps start without an error.
        m_store->setPersistenceError(std::nullopt);

        // Ending early stamps endedEarlyAt with the current clock time.
        QVERIFY(wait(m_store->setBudgetsEndedEarly({budget.id}, true)));
        QCOMPARE(m_store->budgets().first().endedEarlyAt, std::optional(Clock::now()));
        // The clock is moved one second past the early end before archiving, which then succeeds.
        Clock::setNow(Clock::now().addingSeconds(1));
        QVERIFY(wait(m_store->setBudgetArchived(budget.id, true)));
        QCOMPARE(m_store->budgets().first().archived, std::optional(true));
        QVERIFY(wait(m_store->setBudgetArchived(budget.id, false)));
        // Unarchiving leaves archived unset rather than false.
        QCOMPARE(m_store->budgets().first().archived, std::nullopt);
    }

    void endingEarlySkipsOthersBudgets()
    {
        Budget budget = ownBudget(u"Theirs"_s, {m_other.accountID});
        budget.administratorIDs = {m_other.accountID};
        WorkspaceRecordWriter(*m_store).setBudgets({budget});
        // One budget bob administers and one unknown ID: the call returns false and changes
        // nothing.
        QVERIFY(!wait(m_store->setBudgetsEndedEarly({budget.id, QUuid::createUuid()}, true)));
        QVERIFY(!m_store->budgets().first().endedEarlyAt);
        // The workspace file was never written.
        QVERIFY(!QFile::exists(m_file->path()));
    }

    void deletingCascades()
    {
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s), c = ownBudget(u"C"_s);
        BudgetGroup pair;
        pair.budgetIDs = {a.id, b.id};
        BudgetGroup three;
        three.budgetIDs = {a.id, b.id, c.id};
        WorkspaceRecordWriter(*m_store).setBudgets({a, b, c});
        WorkspaceRecordWriter(*m_store).setGroups({pair});
        WorkspaceRecordWriter(*m_store).setClaims(
            {Fixtures::claim(m_me, a.id, ClaimStatus::approved),
             Fixtures::claim(m_me, b.id, ClaimStatus::draft)});
        // a is also listed among the deleted budgets, which the delete must clear.
        WorkspaceRecordWriter(*m_store).setDeletedBudgets({a});

        // A refused save leaves everything as it was.
        const WorkspaceSnapshot before = m_store->snapshot();
        QVERIFY(m_file->blockWrites());
        QVERIFY(!wait(m_store->deleteBudget(a.id)));
        QCOMPARE(m_store->snapshot(), before);
        m_file->unblockWrites();

        QVERIFY(wait(m_store->deleteBudget(a.id)));
        // a and its approved claim are gone, the pair group left with only b is gone, and a leaves
        // the deleted list.
        QCOMPARE(m_store->budgets().size(), 2);
        QCOMPARE(m_store->claims().size(), 1);
        QVERIFY(m_store->groups().isEmpty());
        QVERIFY(m_store->deletedBudgets().isEmpty());

        WorkspaceRecordWriter(*m_store).setBudgets({a, b, c});
        WorkspaceRecordWriter(*m_store).setGroups({three});
        QVERIFY(wait(m_store->deleteBudget(a.id)));
        // With three budgets the group survives, keeping b and c in order.
        QCOMPARE(m_store->groups().first().budgetIDs, (QList{b.id, c.id}));
    }

    void deletingRefusals()
    {
        Budget paid = ownBudget(u"Paid"_s);
        // A set transferredToPayoutAt makes canDeleteBudget false, and the delete reports
        // deleteRefusedText.
        paid.transferredToPayoutAt = Date(1);
        Budget mine = ownBudget(u"Mine"_s);
        Budget theirs = ownBudget(u"Theirs"_s, {m_other.accountID});
        theirs.administratorIDs = {m_other.accountID};
        BudgetGroup group;
        group.budgetIDs = {mine.id, theirs.id};
        WorkspaceRecordWriter(*m_store).setBudgets({paid, mine, theirs});
        WorkspaceRecordWriter(*m_store).setGroups({group});

        QVERIFY(!m_store->canDeleteBudget(paid.id));
        QVERIFY(!wait(m_store->deleteBudget(paid.id)));
        QCOMPARE(m_store->persistenceError(), std::optional(deleteRefusedText));
        m_store->setPersistenceError(std::nullopt);

        // mine shares a group with theirs, which bob administers; the delete is refused without a
        // persistence error and all three budgets stay.
        QVERIFY(!wait(m_store->deleteBudget(mine.id)));
        QVERIFY(!m_store->persistenceError());
        QCOMPARE(m_store->budgets().size(), 3);
        QVERIFY(!m_store->canEditBudgetGroup(group));
        // The group counts among the managed groups but is not editable, since one of its budgets
        // is bob's.
        QCOMPARE(m_store->managedBudgetGroups().size(), 1);
        QVERIFY(m_store->editableBudgetGroups().isEmpty());
    }

    void groupsSaveAndDissolve()
    {
        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s), c = ownBudget(u"C"_s);
        WorkspaceRecordWriter(*m_store).setBudgets({a, b, c});
        BudgetGroup group;
        group.name = u"G"_s;
        group.total = Decimal(10);
        group.budgetIDs = {a.id};
        // A group of one budget is refused; so is the same budget listed twice, and a total of 0.
        QVERIFY(!wait(m_store->saveBudgetGroup(group)));
        group.budgetIDs = {a.id, a.id};
        QVERIFY(!wait(m_store->saveBudgetGroup(group)));
        group.budgetIDs = {a.id, b.id};
        group.total = Decimal(0);
        QVERIFY(!wait(m_store->saveBudgetGroup(group)));
        group.total = Decimal(10);
        // Caps above the total are the editor's business, not the store's.
        group.memberLimits = {cap(u" Bob "_s, 50)};
        QVERIFY(wait(m_store->saveBudgetGroup(group)));
        // The cap's username is trimmed and lowercased on save.
        QCOMPARE(m_store->groups().first().memberLimits.first().username, u"bob"_s);
        // Re-listing its own budgets is fine; taking one of them elsewhere is not.
        group.name = u"G2"_s;
        QVERIFY(wait(m_store->saveBudgetGroup(group)));
        BudgetGroup other = group;
        other.id = QUuid::createUuid();
        other.budgetIDs = {b.id, c.id};
        // b already belongs to the saved group, so a second group naming it is refused.
        QVERIFY(!wait(m_store->saveBudgetGroup(other)));

        QVERIFY(m_file->blockWrites());
        // With writes blocked the dissolve fails and the group stays.
        QVERIFY(!wait(m_store->dissolveBudgetGroup(group.id)));
        QCOMPARE(m_store->groups().size(), 1);
        m_file->unblockWrites();
        QVERIFY(wait(m_store->dissolveBudgetGroup(group.id)));
        QVERIFY(m_store->groups().isEmpty());
    }

    // In a cloud session a failed push puts the budgets back, and group caps
    // are left to the backend.
    void cloudSaveFailsAndRestores()
    {
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                                 TestSupport::SignInRequests::keep);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        // Uses the cloud profile so ownBudget makes the signed-in account the administrator.
        m_me = store.profile();

        Budget a = ownBudget(u"A"_s), b = ownBudget(u"B"_s);
        BudgetGroup group;
        group.budgetIDs = {a.id, b.id};
        group.total = Decimal(10);
        // A cap for a user who is not a member; the last check shows a cloud save leaves it in
        // place.
        group.memberLimits = {cap(u"gone.user"_s, 1)};
        WorkspaceRecordWriter(store).setBudgets({a, b});
        WorkspaceRecordWriter(store).setGroups({group});

        // A 500 reply to the workspace PATCH makes the next push fail.
        backend.fail(u"PATCH"_s, u"v1/workspace"_s, FakeReply(500, R"({"message":"坏了"})"));
        QVERIFY(!wait(store.setBudgetsEndedEarly({a.id}, true)));
        // The failed push puts endedEarlyAt back to unset.
        QVERIFY(!store.budgets().first().endedEarlyAt);

        a.name = u"A2"_s;
        // The save after the failure goes through.
        QVERIFY(wait(store.saveBudget(a)));
        QCOMPARE(store.budgets().first().name, u"A2"_s);
        QCOMPARE(store.groups().first().memberLimits.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoreBudgets)
#include "tst_StoreBudgets.moc"
