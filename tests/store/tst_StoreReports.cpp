/*
 * Tests how WorkspaceStore reports a budget batch, returns it with a note, moves it to payout,
 * undoes that move and records payouts. The store is opened as a guest over a local workspace
 * file. Each test starts from init, which pins the clock and writes alice's profile, bob as a
 * member and one budget that only alice administers. The helpers wrap the store's static change
 * functions in updateBudget, and wait blocks on each task. Results are read back from the first
 * stored budget. The failure cases block file writes or make the fake backend refuse the push,
 * then check that the in-memory state was put back.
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
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Expected persistence error when the undo is refused because the batch already has payouts; it is
// compared verbatim.
const QString undoWithPayoutsText = u"本批已有发放记录，不能撤销转入待发放。"_s;

// Runs the coroutine to completion synchronously so test slots stay plain functions; returns
// whether the store operation succeeded.
bool wait(QCoro::Task<bool> task)
{
    return QCoro::waitFor(std::move(task));
}

// Each entry gets a fresh claim id, so entries built with the same code never share an id.
ReportEntry entry(const QString &code)
{
    ReportEntry result;
    result.claimID = QUuid::createUuid();
    result.code = code;
    result.category = u"Travel"_s;
    return result;
}

// The payout is dated at the same instant init pins the clock to.
Payout payout(const QUuid &payee, int amount)
{
    Payout result;
    result.payeeID = payee;
    result.amount = Decimal(amount);
    result.date = Date(800000000);
    return result;
}

} // namespace

class TestStoreReports : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    std::unique_ptr<WorkspaceStore> m_store;
    PayeeProfile m_me;
    PayeeProfile m_other;
    Budget m_batch;

    // Valid only while the store holds at least one budget, because QList::first requires a
    // non-empty list.
    const Budget &stored() const { return m_store->budgets().first(); }

    // Records an export of the given entries by the current user through updateBudget. The lambda
    // captures the id and entries by value because it runs inside the awaited update.
    QCoro::Task<bool> export_(QList<ReportEntry> entries)
    {
        const QUuid me = m_me.accountID;
        std::function<void(Budget &)> change = [me, entries](Budget &budget) {
            WorkspaceStore::recordExportChange(budget, me, entries);
        };
        const bool result = co_await m_store->updateBudget(m_batch.id, std::move(change));
        co_return result;
    }
    // A batch may move into payout once collecting has ended (now, at the
    // fixtures' document date) and it is reported.
    static void readyForPayoutChange(Budget &budget, const QUuid &reporter)
    {
        budget.deadline = Clock::now();
        WorkspaceStore::markReportedChange(budget, reporter);
    }
    // Writes the batch straight into the store as past its deadline and reported, bypassing
    // updateBudget, and installs the given claims beside it. The payout tests start from here.
    void installReadyForPayout(const QList<Claim> &claims)
    {
        Budget ready = m_batch;
        readyForPayoutChange(ready, m_me.accountID);
        WorkspaceRecordWriter(*m_store).setBudgets({ready});
        WorkspaceRecordWriter(*m_store).setClaims(claims);
    }
    // Each successful call adds one report version, as
    // reportVersionsCountUpAndReturnsClearOnReport checks.
    QCoro::Task<bool> report()
    {
        const QUuid me = m_me.accountID;
        std::function<void(Budget &)> change = [me](Budget &budget) {
            WorkspaceStore::markReportedChange(budget, me);
        };
        const bool result = co_await m_store->updateBudget(m_batch.id, std::move(change));
        co_return result;
    }
    // Goes through updateBudget, so the payout is saved, and a failed save takes it back out, as
    // failedSaveTakesThePayoutBack checks.
    QCoro::Task<bool> addPayout(Payout added)
    {
        std::function<void(Budget &)> change = [added](Budget &budget) {
            budget.payouts.append(added);
        };
        const bool result = co_await m_store->updateBudget(m_batch.id, std::move(change));
        co_return result;
    }

private slots:
    void init()
    {
        // Pinned so that deadlines set from Clock::now() and the transfer date compare equal
        // across steps; cleanup unpins it.
        Clock::setNow(Date(800000000));
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());
        m_store = m_file->openGuestStore();
        m_me = Fixtures::person(u"alice"_s);
        m_other = Fixtures::person(u"bob"_s);
        WorkspaceRecordWriter(*m_store).setProfile(m_me);
        WorkspaceRecordWriter(*m_store).setMembers({m_other});
        m_batch = Fixtures::budget(u"Batch"_s);
        // Only alice administers, so switching the profile to bob yields a member without rights.
        m_batch.administratorIDs = {m_me.accountID};
        m_batch.memberIDs = {m_me.accountID, m_other.accountID};
        WorkspaceRecordWriter(*m_store).setBudgets({m_batch});
        WorkspaceRecordWriter(*m_store).setClaims({});
        WorkspaceRecordWriter(*m_store).setGroups({});
    }
    void cleanup()
    {
        // The store is destroyed before the clock is unpinned; m_file lives until the next init
        // replaces it.
        m_store.reset();
        Clock::setNow(std::nullopt);
    }

    // A first report with no export gives version 1 with no entries. Exporting 1.1 and reporting
    // gives version 2 carrying 1.1. Exporting 2.1 and reporting again gives a third version,
    // leaves version 2 as it was and clears every returned field.
    void reportVersionsCountUpAndReturnsClearOnReport()
    {
        QVERIFY(wait(report()));
        QCOMPARE(stored().report->versions.size(), 1);
        QVERIFY(stored().report->versions.first().entries.isEmpty());

        QVERIFY(wait(export_({entry(u"1.1"_s)})));
        QVERIFY(wait(report()));
        QCOMPARE(stored().report->versions.last().number, 2);
        QCOMPARE(stored().report->versions.last().entries.first().code, u"1.1"_s);

        // The note is trimmed, and the current user is recorded as the one who returned the batch.
        QVERIFY(wait(m_store->markBatchReturned(m_batch.id, u"  fix receipts \n"_s)));
        QCOMPARE(stored().report->state, BatchReport::State::returned);
        QCOMPARE(stored().report->returnNote, std::optional(u"fix receipts"_s));
        QCOMPARE(stored().report->returnedBy, std::optional(m_me.accountID));
        // Returning again with only whitespace still succeeds but clears the note instead of
        // keeping the earlier one.
        QVERIFY(wait(m_store->markBatchReturned(m_batch.id, u"   "_s)));
        QCOMPARE(stored().report->returnNote, std::nullopt);

        QVERIFY(wait(export_({entry(u"2.1"_s)})));
        QVERIFY(wait(report()));
        const BatchReport &after = *stored().report;
        QCOMPARE(after.state, BatchReport::State::reported);
        QCOMPARE(after.versions.size(), 3);
        QCOMPARE(after.versions[1].entries.first().code, u"1.1"_s);
        QVERIFY(!after.returnedAt && !after.returnedBy && !after.returnNote);
    }

    // Returning a batch that has never been reported succeeds and writes the file, yet leaves
    // report unset.
    void returningAnUnreportedBatchStillSaves()
    {
        QVERIFY(wait(m_store->markBatchReturned(m_batch.id, u"x"_s)));
        QVERIFY(!stored().report);
        QVERIFY(QFile::exists(m_file->path()));
    }

    void nonAdministratorsChangeNothing()
    {
        // bob is a member but not an administrator, so each operation below must be refused.
        WorkspaceRecordWriter(*m_store).setProfile(m_other);
        QVERIFY(!wait(report()));
        QVERIFY(!wait(m_store->markBatchReturned(m_batch.id, {})));
        QVERIFY(!wait(m_store->transferToPayout(m_batch.id, Decimal(5))));
        QVERIFY(!wait(m_store->undoTransferToPayout(m_batch.id)));
        // An id of no stored budget is refused as well.
        QVERIFY(!wait(m_store->updateBudget(QUuid::createUuid(), [](Budget &) {})));
        // The stored budget must equal init's budget field for field, and the refusals must set no
        // persistence error.
        QCOMPARE(stored(), m_batch);
        QVERIFY(!m_store->persistenceError());
    }

    // bob's due counts only his approved claim, 30; his rejected 7 and the user's own 11 do not
    // count. Before the transfer the due is 0.
    void transferDueReceivedAndUndo()
    {
        Claim approved = Fixtures::claim(m_other, m_batch.id, ClaimStatus::approved);
        approved.amount = Decimal(30);
        Claim rejected = Fixtures::claim(m_other, m_batch.id, ClaimStatus::rejected);
        rejected.amount = Decimal(7);
        Claim mine = Fixtures::claim(m_me, m_batch.id, ClaimStatus::approved);
        mine.amount = Decimal(11);
        installReadyForPayout({approved, rejected, mine});

        QCOMPARE(m_store->payoutDue(m_batch.id, m_other.accountID), Decimal(0));
        // Parsed from text so the value keeps its three decimals; the stored reportedAmount must
        // equal it exactly.
        const Decimal amount = *Decimal::fromString(QByteArray("41.005"));
        QVERIFY(wait(m_store->transferToPayout(m_batch.id, amount)));
        QCOMPARE(stored().reportedAmount, std::optional(amount));
        QCOMPARE(stored().transferredToPayoutAt, std::optional(Clock::now()));
        QCOMPARE(m_store->payoutDue(m_batch.id, m_other.accountID), Decimal(30));

        // Undo clears both transfer fields, and bob's due falls back to 0.
        QVERIFY(wait(m_store->undoTransferToPayout(m_batch.id)));
        QVERIFY(!stored().transferredToPayoutAt && !stored().reportedAmount);
        QCOMPARE(m_store->payoutDue(m_batch.id, m_other.accountID), Decimal(0));
    }

    // A stale undo button must not take a paid batch out of payout.
    void undoIsRefusedOnceThereArePayouts()
    {
        installReadyForPayout({Fixtures::claim(m_other, m_batch.id, ClaimStatus::approved)});
        QVERIFY(wait(m_store->transferToPayout(m_batch.id, Decimal(30))));
        QVERIFY(wait(addPayout(payout(m_other.accountID, 10))));
        QVERIFY(wait(addPayout(payout(m_other.accountID, 5))));
        // Two payouts to bob, 10 + 5, sum to 15; the user received none.
        QCOMPARE(m_store->payoutReceived(m_batch.id, m_other.accountID), Decimal(15));
        QCOMPARE(m_store->payoutReceived(m_batch.id, m_me.accountID), Decimal(0));

        // The refusal puts undoWithPayoutsText into the persistence error, and the batch stays in
        // payout.
        QVERIFY(!wait(m_store->undoTransferToPayout(m_batch.id)));
        QCOMPARE(m_store->persistenceError(), std::optional(undoWithPayoutsText));
        QVERIFY(stored().transferredToPayoutAt);
    }

    void failedSaveTakesThePayoutBack()
    {
        // With writes blocked each save fails; the appended payout is removed again, and the
        // transfer call returns false leaving no transfer date.
        QVERIFY(m_file->blockWrites());
        QVERIFY(!wait(addPayout(payout(m_other.accountID, 10))));
        QVERIFY(stored().payouts.isEmpty());
        QVERIFY(!wait(m_store->transferToPayout(m_batch.id, Decimal(1))));
        QVERIFY(!stored().transferredToPayoutAt);
    }

    // A live budget and a deleted one resolve to their names, while an unknown id gets a fixed
    // fallback text.
    void budgetNames()
    {
        Budget gone = Fixtures::budget(u"Gone"_s);
        WorkspaceRecordWriter(*m_store).setDeletedBudgets({gone});
        QCOMPARE(m_store->budgetName(m_batch.id), u"Batch"_s);
        QCOMPARE(m_store->budgetName(gone.id), u"Gone"_s);
        QCOMPARE(m_store->budgetName(QUuid::createUuid()), u"已删除预算"_s);
    }

    // Signed in against the fake backend, every change is pushed. A refused PATCH of the workspace
    // must leave the batch in payout and set a persistence error.
    void cloudPushFailureRestores()
    {
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                                 TestSupport::SignInRequests::keep);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        Budget batch = m_batch;
        // The batch is rebuilt around the signed-in account, so that account administers it and is
        // its only member.
        batch.administratorIDs = {store.profile().accountID};
        batch.memberIDs = {store.profile().accountID};
        readyForPayoutChange(batch, store.profile().accountID);
        WorkspaceRecordWriter(store).setBudgets({batch});
        WorkspaceRecordWriter(store).setClaims(
            {Fixtures::claim(store.profile(), batch.id, ClaimStatus::approved)});
        // The transfer itself succeeds; the backend is told to fail only afterwards.
        QVERIFY(wait(store.transferToPayout(batch.id, Decimal(3))));

        // Only PATCH v1/workspace fails, with status 500 and a JSON message body.
        backend.fail(u"PATCH"_s, u"v1/workspace"_s, FakeReply(500, R"({"message":"坏了"})"));
        QVERIFY(!wait(store.undoTransferToPayout(batch.id)));
        QVERIFY(store.budgets().first().transferredToPayoutAt);
        QVERIFY(store.persistenceError());
    }
};

QTEST_GUILESS_MAIN(TestStoreReports)
#include "tst_StoreReports.moc"
