/*
 * Exercises WorkspaceStore's file-backed mode on a temporary LocalWorkspaceFile: loading it,
 * saving to it, and how overlapping or failing saves combine. A store built with true counts as
 * already loaded and never reads its file. One built with false must load before it accepts a
 * save. The addClaim helper follows the store's operation pattern: wait for pending saves, change
 * a copy, save, and restore on failure. all() lets tests start several such operations before
 * awaiting any of them.
 */
#include "model/Json.h"
#include "model/WorkspacePersistence.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The messages the store reports when the file cannot be read or written.
const QString loadFailureText = u"无法载入本机数据，请检查数据文件是否完整以及是否具有读取权限。"_s;
const QString saveFailureText = u"无法保存本机数据，请检查剩余存储空间和文件写入权限。"_s;

// Only the title is set, so titles() identifies each claim in comparisons.
Claim claimTitled(const QString &title)
{
    Claim claim;
    claim.title = title;
    return claim;
}

QStringList titles(const QList<Claim> &claims)
{
    QStringList result;
    for (const Claim &claim : claims)
        result.append(claim.title);
    return result;
}

// An operation as the store's operations are written: wait for its turn,
// copy, change, save, and put the copy back when the save fails.
QCoro::Task<bool> addClaim(WorkspaceStore *store, Claim claim)
{
    // Becomes null if the store is destroyed during an await, so the helper then returns false
    // without touching it.
    QPointer<WorkspaceStore> guard(store);
    // If waiting fails, nothing has been changed yet, so the helper just gives up.
    if (!co_await store->waitForSaves())
        co_return false;
    // The copy is taken after the wait, so a restore puts back the state this operation found,
    // including changes saved before its turn.
    const QList<Claim> before = store->claims();
    QList<Claim> changed = before;
    changed.prepend(std::move(claim));
    WorkspaceRecordWriter(*store).setClaims(changed);
    const bool saved = co_await store->save();
    if (!guard)
        co_return false;
    if (!saved)
        WorkspaceRecordWriter(*store).setClaims(before);
    co_return saved;
}

// Awaits the tasks in the given order and returns their results in that order; all of them were
// started when created, so they still run together.
QCoro::Task<QList<bool>> all(std::vector<QCoro::Task<bool>> tasks)
{
    QList<bool> results;
    for (auto &task : tasks)
        results.append(co_await std::move(task));
    co_return results;
}

// Awaits `task`, then notes whether the store is still saving.
QCoro::Task<bool> noteSaving(QCoro::Task<bool> task, WorkspaceStore *store, bool *saving)
{
    // isSaving is read right after this task ends, before the caller resumes anything else.
    const bool result = co_await std::move(task);
    *saving = store->isSaving();
    co_return result;
}

// Blocks the test until the task ends and returns its result.
bool wait(QCoro::Task<bool> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class TestWorkspaceStoreFile : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;

    WorkspaceSnapshot fileSnapshot() const
    {
        // An unreadable or missing file yields an empty snapshot, so comparisons fail instead of
        // crashing.
        return m_file->savedSnapshot().value_or(WorkspaceSnapshot{});
    }

    void writeFile(const QByteArray &bytes) const
    {
        // Truncates first, so the file holds exactly these bytes. A failed open leaves the helper
        // at once.
        QFile file(m_file->path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void init()
    {
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());
    }

    void aReadyStoreNeverReadsItsFile()
    {
        WorkspaceSnapshot other;
        other.profile.username = u"someone.else"_s;
        // The file holds another user's profile; a ready store must ignore it.
        writeFile(Json::write(other.toJson()));

        WorkspaceStore store(m_file->path(), true);
        const PayeeProfile before = store.profile();
        QCoro::waitFor(store.load());
        QCOMPARE(store.profile(), before);
        QVERIFY(!store.isLoading());
    }

    void noFileKeepsTheSampleWorkspace()
    {
        // Not yet loaded, with no file on disk.
        WorkspaceStore store(m_file->path(), false);
        const PayeeProfile profile = store.profile();
        QSignalSpy loading(&store, &WorkspaceStore::isLoadingChanged);
        QCoro::waitFor(store.load());
        QVERIFY(!store.isLoading() && store.didLoad() && !store.loadFailed());
        // The store starts out loading, so isLoadingChanged fires only when loading ends.
        QCOMPARE(loading.size(), 1);
        QCOMPARE(store.profile(), profile);
        QCOMPARE(store.budgets().size(), 2);
        QVERIFY(store.budgets().at(0).administratorIDs.isEmpty());
        // Loading a missing file creates none; the two sample budgets stay, with no
        // administrators.
        QVERIFY(!QFile::exists(m_file->path()));
    }

    void loadTakesTheFileOverAndOwnsTheProfilesUsername()
    {
        PayeeProfile me;
        me.username = u"me"_s;
        // The file has no groups, member groups or deleted budgets, and maps "me" to a random
        // account ID.
        writeFile(R"({"profile":)" + Json::write(me.toJson()) +
                  R"(,"budgets":[],"claims":[],"usernameOwners":{"me":")" +
                  Json::uuidText(QUuid::createUuid()).toLatin1() + R"("}})");

        WorkspaceStore store(m_file->path(), false);
        QCoro::waitFor(store.load());
        QVERIFY(!store.isLoading() && !store.loadFailed());
        QCOMPARE(store.profile().accountID, me.accountID);
        QVERIFY(store.budgets().isEmpty());
        QVERIFY(store.groups().isEmpty() && store.memberGroups().isEmpty());
        QVERIFY(store.deletedBudgets().isEmpty());
        // After loading, "me" maps to the loaded profile's accountID, not to the random ID in the
        // file.
        QCOMPARE(store.usernameOwners(), (QMap<QString, QUuid>{{u"me"_s, me.accountID}}));
    }

    void aBrokenFileFailsTheLoadUntilARetryFindsAGoodOne()
    {
        writeFile("{not json");
        WorkspaceStore store(m_file->path(), false);
        // The first load is still reading when the second call starts.
        auto first = store.load();
        // A second call while the first is reading returns at once.
        QCoro::waitFor(store.load());
        // The second call returned while the first is still loading.
        QVERIFY(store.isLoading());
        QCoro::waitFor(std::move(first));
        QVERIFY(store.loadFailed());
        QVERIFY(!store.isLoading());
        QCOMPARE(store.persistenceError(), std::optional(loadFailureText));

        // Nothing is saved over the broken file.
        store.setPersistenceError(u"shown"_s);
        // A save after a failed load is refused. It leaves the shown error and saveRevision alone
        // and does not overwrite the file.
        QVERIFY(!wait(store.save()));
        QCOMPARE(store.persistenceError(), std::optional(u"shown"_s));
        QCOMPARE(store.saveRevision(), 0);

        writeFile(Json::write(WorkspaceSnapshot{}.toJson()));
        // didLoad is reset, since a store that counts as loaded would not read the file again.
        store.setDidLoad(false);
        QCoro::waitFor(store.load());
        QVERIFY(!store.loadFailed());
        QVERIFY(wait(store.save()));
    }

    void aSaveWhileLoadingIsRefusedQuietly()
    {
        WorkspaceStore store(m_file->path(), false);
        // A store that never loaded refuses without an error and without creating the file.
        QVERIFY(!wait(store.save()));
        QVERIFY(!store.persistenceError());
        QVERIFY(!QFile::exists(m_file->path()));
    }

    void overlappingSavesBothWriteAndTheNewerWins()
    {
        WorkspaceStore store(m_file->path(), true);
        QSignalSpy saving(&store, &WorkspaceStore::isSavingChanged);
        WorkspaceRecordWriter(store).setClaims({claimTitled(u"first"_s)});
        auto first = store.save();
        WorkspaceRecordWriter(store).setClaims({claimTitled(u"second"_s)});
        auto second = store.save();
        // Both saves are counted before either finishes.
        QCOMPARE(store.pendingSaves(), 2);

        bool savingAfterFirst = false;
        std::vector<QCoro::Task<bool>> tasks;
        tasks.push_back(noteSaving(std::move(first), &store, &savingAfterFirst));
        tasks.push_back(std::move(second));
        QCOMPARE(QCoro::waitFor(all(std::move(tasks))), (QList<bool>{true, true}));

        // The store was still saving after the first save ended, so isSavingChanged fired only
        // twice in all. The file ends up holding the second save's claims.
        QVERIFY(savingAfterFirst);
        QVERIFY(!store.isSaving());
        QCOMPARE(saving.size(), 2);
        QCOMPARE(store.saveRevision(), 2);
        QCOMPARE(titles(fileSnapshot().claims), QStringList{u"second"_s});
    }

    void theFileHoldsEveryRecordField()
    {
        WorkspaceStore store(m_file->path(), true);
        BudgetGroup group;
        group.name = u"Group"_s;
        WorkspaceRecordWriter(store).setGroups({group});
        QVERIFY(wait(store.save()));
        const WorkspaceSnapshot written = fileSnapshot();
        QCOMPARE(written.profile, store.profile());
        QCOMPARE(written.budgets, store.budgets());
        QCOMPARE(written.groups, std::optional(store.groups()));
        // Optional fields are written even when empty, so reading them back gives empty values
        // rather than absent ones.
        QCOMPARE(written.memberGroups, std::optional(QList<MemberGroup>()));
        QCOMPARE(written.usernameOwners, std::optional(QMap<QString, QUuid>()));
        QCOMPARE(written.deletedBudgets, std::optional(QList<Budget>()));
    }

    void aSaveRecomputesAllowancesBeforeWriting()
    {
        WorkspaceStore store(m_file->path(), true);
        // The sample profile may claim 4000 in the first budget.
        Claim claim = claimTitled(u"over"_s);
        claim.budgetID = store.budgets().at(0).id;
        claim.payee = store.profile();
        claim.status = ClaimStatus::submitted;
        // 5000 is over the 4000 the profile may claim, so the save must cap allowedAmount.
        claim.amount = Decimal(5000);
        claim.submittedAt = Date(1000);
        WorkspaceRecordWriter(store).setClaims({claim});
        QSignalSpy claims(&store, &WorkspaceStore::claimsChanged);

        QVERIFY(wait(store.save()));
        // Recomputing before the write emits claimsChanged once, and both the store and the file
        // carry the capped 4000.
        QCOMPARE(claims.size(), 1);
        QCOMPARE(store.claims().at(0).allowedAmount, std::optional(Decimal(4000)));
        QCOMPARE(fileSnapshot().claims.at(0).allowedAmount, std::optional(Decimal(4000)));
    }

    void aFailedWriteReportsAndKeepsTheChange()
    {
        WorkspaceStore store(m_file->path(), true);
        // Writes to the file now fail until unblocked.
        QVERIFY(m_file->blockWrites());
        WorkspaceRecordWriter(store).setClaims({claimTitled(u"kept"_s)});
        QVERIFY(!wait(store.save()));
        QCOMPARE(store.persistenceError(), std::optional(saveFailureText));
        QVERIFY(!store.isSaving());
        // The failed save keeps the change in the store, so a later save can write it.
        QCOMPARE(titles(store.claims()), QStringList{u"kept"_s});

        m_file->unblockWrites();
        QVERIFY(wait(store.save()));
        QCOMPARE(titles(fileSnapshot().claims), QStringList{u"kept"_s});
    }

    // A failed save's restore must not take away the change of an operation
    // that started while it was in flight and then saved successfully.
    void aFailedSavesRestoreUndoesOnlyItsOwnChange()
    {
        WorkspaceStore store(m_file->path(), true);
        QVERIFY(m_file->blockWrites());
        // The first write fails; the second one finds the way clear.
        connect(&store, &WorkspaceStore::isSavingChanged, this, [&] {
            if (!store.isSaving())
                m_file->unblockWrites();
        });
        std::vector<QCoro::Task<bool>> tasks;
        tasks.push_back(addClaim(&store, claimTitled(u"fails"_s)));
        tasks.push_back(addClaim(&store, claimTitled(u"succeeds"_s)));
        // The operation that saved successfully keeps its claim, while the failed one's restore
        // removes only its own.
        QCOMPARE(QCoro::waitFor(all(std::move(tasks))), (QList<bool>{false, true}));

        QCOMPARE(titles(store.claims()), QStringList{u"succeeds"_s});
        QCOMPARE(titles(fileSnapshot().claims), QStringList{u"succeeds"_s});
        QCOMPARE(store.persistenceError(), std::optional(saveFailureText));
    }

    void twoFailedSavesLeaveNeitherChange()
    {
        WorkspaceStore store(m_file->path(), true);
        QVERIFY(m_file->blockWrites());
        std::vector<QCoro::Task<bool>> tasks;
        tasks.push_back(addClaim(&store, claimTitled(u"one"_s)));
        tasks.push_back(addClaim(&store, claimTitled(u"two"_s)));
        QCOMPARE(QCoro::waitFor(all(std::move(tasks))), (QList<bool>{false, false}));
        // Each restore puts back what its operation found, so neither claim remains.
        QVERIFY(store.claims().isEmpty());
        QVERIFY(!store.isSaving());
    }

    void aDroppedStoreEndsItsSaveAndWaitingOperations()
    {
        auto store = std::make_unique<WorkspaceStore>(m_file->path(), true);
        std::vector<QCoro::Task<bool>> tasks;
        tasks.push_back(addClaim(store.get(), claimTitled(u"one"_s)));
        tasks.push_back(addClaim(store.get(), claimTitled(u"two"_s)));
        // The store is destroyed while both operations are pending; each returns false through its
        // guard.
        store.reset();
        QCOMPARE(QCoro::waitFor(all(std::move(tasks))), (QList<bool>{false, false}));
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceStoreFile)
#include "tst_WorkspaceStoreFile.moc"
