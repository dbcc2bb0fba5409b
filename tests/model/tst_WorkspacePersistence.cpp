/*
 * Exercises WorkspacePersistence against real files in a temporary folder. Each test builds a
 * persistence object on its own path, drives load, save or fileURL to completion through
 * TestSupport::await, then checks the returned Expected and what was left on disk: bytes,
 * permissions, and neighbouring files. Saves carry a revision number. The tests expect an object
 * to write only revisions above the highest it has already written, and a failed write or encode
 * must not raise that mark. Other tests cover how a bad file is reported and left untouched, how
 * leftover QSaveFile copies beside the file are removed on load, and how the default location is
 * found under XDG_DATA_HOME.
 */
#include "model/WorkspacePersistence.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The smallest file the loader accepts here: a profile plus empty budgets and claims arrays, with
// groups, memberGroups, usernameOwners and deletedBudgets left out. Broken variants are derived
// from it by cutting it in half or deleting the claims key, so only that one difference makes them
// fail.
const QByteArray minimalFile =
    R"({"profile":{"firstName":"Ka Ho","lastName":"Lee","studentNumber":"123456",
  "phone":"51234567","username":"kaho","accountID":"0A1B2C3D-4E5F-4061-8728-394A5B6C7D8E","fpsName":""},
  "budgets":[],"claims":[]})";

// Builds a one-budget snapshot whose budget name marks which save reached the file. Unlike
// minimalFile, groups and usernameOwners are present here, so a save-then-load round trip also
// covers present optional collections. usernameOwners maps the username to the default profile's
// accountID.
WorkspaceSnapshot snapshotNamed(const QString &budgetName)
{
    WorkspaceSnapshot snapshot;
    Budget budget;
    budget.name = budgetName;
    // A fixed deadline keeps two snapshots built with the same name equal, which the round-trip
    // comparison needs.
    budget.deadline = Date(800000000);
    snapshot.budgets.append(budget);
    snapshot.groups = QList<BudgetGroup>();
    snapshot.usernameOwners = QMap<QString, QUuid>{{u"kaho"_s, snapshot.profile.accountID}};
    return snapshot;
}

// Reports which save won by returning the first budget's name. It returns a marker when the file
// cannot be opened, as when no save ever created it, and a different marker when the bytes don't
// decode to a snapshot with a budget. The "zero never writes" row relies on the unreadable marker.
QString budgetNameInFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"<unreadable>"_s;
    const auto snapshot =
        decodeJson<WorkspaceSnapshot>(file.readAll(), WorkspaceSnapshot::fromJson);
    return snapshot && !snapshot->budgets.isEmpty() ? snapshot->budgets.first().name
                                                    : u"<invalid>"_s;
}

// Fails on a failed open or a short write. WriteOnly truncates an existing file, so the result
// holds exactly these bytes.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each test gets a fresh file name in one folder shared by the whole run, so no test sees a file
// an earlier one wrote.
class TestWorkspacePersistence : public QObject {
    Q_OBJECT

private:
    // Created once with the test object and removed with it; init only checks that creation
    // succeeded.
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Id128 renders the uuid as bare hex digits, with no braces or dashes, giving a plain file
        // name that is new for every test function and data row.
        m_path = m_dir.filePath(u"ws-%1.json"_s.arg(QUuid::createUuid().toString(QUuid::Id128)));
    }

    // A missing file is not an error. The outer Expected holds a value while the inner optional is
    // empty, meaning there is no workspace yet.
    void loadWithoutFileGivesNothing()
    {
        WorkspacePersistence persistence(m_path);
        const auto loaded = TestSupport::await(persistence.load());
        QVERIFY(loaded.hasValue());
        QVERIFY(!loaded->has_value());
    }

    // Every row must fail as a decode error, and detail is a substring its message must contain.
    // Empty and half-cut bytes are not valid JSON. The row without claims is valid JSON missing a
    // required key. A top-level array is valid JSON of the wrong shape.
    void loadFailsOnBadFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("detail");
        QTest::newRow("empty file") << QByteArray() << u"malformed"_s;
        QTest::newRow("truncated") << minimalFile.left(minimalFile.size() / 2) << u"malformed"_s;
        // The leading comma is removed along with the key, so the remaining text is still valid
        // JSON and only the missing key can cause the failure.
        QTest::newRow("no claims")
            << QByteArray(minimalFile).replace(R"(,"claims":[])", "") << u"claims: missing"_s;
        QTest::newRow("a list, not an object") << QByteArray("[]") << u"object"_s;
    }
    void loadFailsOnBadFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, detail);
        QVERIFY(writeFile(m_path, bytes));
        WorkspacePersistence persistence(m_path);
        const auto loaded = TestSupport::await(persistence.load());
        QVERIFY(!loaded.hasValue());
        // All four cases are decode errors, not read errors: the file itself opens fine.
        QCOMPARE(loaded.error().kind, WorkspaceFileError::Kind::decode);
        QVERIFY2(loaded.error().message.contains(detail), qPrintable(loaded.error().message));
        // The bad file is left as it is.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte-for-byte equality shows that a failed load neither rewrote nor removed the bad
        // file.
        QCOMPARE(file.readAll(), bytes);
    }

    // Optional collections missing from the file must load as disengaged optionals rather than
    // empty lists, while the profile is still read normally.
    void loadKeepsAbsentCollectionsAbsent()
    {
        QVERIFY(writeFile(m_path, minimalFile));
        WorkspacePersistence persistence(m_path);
        const auto loaded = TestSupport::await(persistence.load());
        QVERIFY(loaded.hasValue() && loaded->has_value());
        // The first dereference unwraps the Expected, the second the optional snapshot.
        const WorkspaceSnapshot &snapshot = **loaded;
        QVERIFY(!snapshot.groups && !snapshot.memberGroups && !snapshot.usernameOwners &&
                !snapshot.deletedBudgets);
        QCOMPARE(snapshot.profile.username, u"kaho"_s);
    }

    // A second object reads the file, so the loaded snapshot can only come from disk and not from
    // anything the writer holds.
    void saveThenLoadGivesTheSameSnapshot()
    {
        WorkspacePersistence persistence(m_path);
        const WorkspaceSnapshot snapshot = snapshotNamed(u"Spring"_s);
        QVERIFY(TestSupport::await(persistence.save(snapshot, 1)).hasValue());
        WorkspacePersistence reader(m_path);
        const auto loaded = TestSupport::await(reader.load());
        QVERIFY(loaded.hasValue() && loaded->has_value());
        QCOMPARE(**loaded, snapshot);
        // One compact JSON object, nothing else.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must hold exactly Json::write of the snapshot's JSON, with nothing before or
        // after it.
        QCOMPARE(file.readAll(), Json::write(snapshot.toJson()));
    }

    // The guest's file lives in the shared temporary folder: neither a new
    // file nor one that was readable by others stays readable by others.
    void savedFileIsOwnerOnly()
    {
        WorkspacePersistence persistence(m_path);
        QVERIFY(TestSupport::await(persistence.save(snapshotNamed(u"Spring"_s), 1)).hasValue());
        // When the current user owns the file, Qt reports the User read/write bits together with
        // the Owner bits, so the expected mask contains both pairs.
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ReadUser | QFileDevice::WriteUser;
        QCOMPARE(QFile::permissions(m_path), ownerOnly);

        // Widening the file to group and other readers, then saving again, checks that a save over
        // an existing file narrows it back instead of keeping its old mode.
        QVERIFY(QFile::setPermissions(m_path,
                                      ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(TestSupport::await(persistence.save(snapshotNamed(u"Summer"_s), 2)).hasValue());
        QCOMPARE(QFile::permissions(m_path), ownerOnly);
    }

    // The expected budget name is "r<revision>#<index>", so the index shows which call wrote last.
    // With {3, 2}, 2 is below 3 and skipped, leaving r3#0. With {1, 2, 5}, each is higher, so the
    // third call (index 2) wins. With {0}, nothing is written and the file never exists, giving
    // the unreadable marker.
    void revisionGuard_data()
    {
        QTest::addColumn<QList<qint64>>("revisions");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same revision twice writes once") << QList<qint64>{1, 1} << u"r1#0"_s;
        QTest::newRow("older after newer is skipped") << QList<qint64>{3, 2} << u"r3#0"_s;
        QTest::newRow("increasing") << QList<qint64>{1, 2, 5} << u"r5#2"_s;
        QTest::newRow("zero never writes") << QList<qint64>{0} << u"<unreadable>"_s;
    }
    void revisionGuard()
    {
        QFETCH(QList<qint64>, revisions);
        QFETCH(QString, expected);
        WorkspacePersistence persistence(m_path);
        for (qsizetype i = 0; i < revisions.size(); ++i) {
            const QString name = u"r%1#%2"_s.arg(revisions[i]).arg(i);
            // Every save must report success, including those the revision guard skips.
            QVERIFY(
                TestSupport::await(persistence.save(snapshotNamed(name), revisions[i])).hasValue());
        }
        QCOMPARE(budgetNameInFile(m_path), expected);
    }

    // Saves started together reach the queue in call order; whatever order
    // they finish in, the newest revision is what stays in the file.
    void overlappingSavesKeepTheNewest()
    {
        WorkspacePersistence persistence(m_path);
        std::vector<QCoro::Task<Expected<Success, WorkspaceFileError>>> saves;
        // The calls are made in the order 4, 7, 5, 6, 2. Revision 4 writes, 7 writes, and 5, 6 and
        // 2 are all below 7 and skipped, so r7 must remain.
        for (qint64 revision : {4, 7, 5, 6, 2})
            saves.push_back(persistence.save(snapshotNamed(u"r%1"_s.arg(revision)), revision));
        // Tasks are awaited in call order. Skipped saves still complete successfully.
        for (auto &save : saves)
            QVERIFY(TestSupport::await(std::move(save)).hasValue());
        QCOMPARE(budgetNameInFile(m_path), u"r7"_s);
        // The guard stays at 7 for later saves too.
        QVERIFY(TestSupport::await(persistence.save(snapshotNamed(u"r7b"_s), 7)).hasValue());
        QCOMPARE(budgetNameInFile(m_path), u"r7"_s);
    }

    // A write that fails must not raise the revision guard, so the same revision can be written
    // once the obstacle is gone.
    void failedWriteKeepsTheGuard()
    {
        // A folder where the file should be: the replacement cannot happen.
        QVERIFY(QDir().mkpath(m_path));
        WorkspacePersistence persistence(m_path);
        const auto failed = TestSupport::await(persistence.save(snapshotNamed(u"lost"_s), 3));
        QVERIFY(!failed.hasValue());
        // A folder at the target path yields a write error, not an encode or decode error.
        QCOMPARE(failed.error().kind, WorkspaceFileError::Kind::write);
        // Clears the obstacle so the retry with revision 3 can create the file.
        QVERIFY(QDir(m_path).removeRecursively());
        // Revision 3 was never written, so it still writes.
        QVERIFY(TestSupport::await(persistence.save(snapshotNamed(u"kept"_s), 3)).hasValue());
        QCOMPARE(budgetNameInFile(m_path), u"kept"_s);
    }

    // A snapshot that cannot be encoded fails before the file is touched. The error message starts
    // with the JSON path of the bad field, and the revision is not used up, so a later save with
    // revision 2 still writes.
    void snapshotThatCannotBeWrittenLeavesTheFile()
    {
        WorkspacePersistence persistence(m_path);
        QVERIFY(TestSupport::await(persistence.save(snapshotNamed(u"first"_s), 1)).hasValue());
        WorkspaceSnapshot broken = snapshotNamed(u"broken"_s);
        // A NaN total is the value the encoder is expected to refuse.
        broken.budgets[0].total = Decimal::nan();
        const auto failed = TestSupport::await(persistence.save(broken, 2));
        QVERIFY(!failed.hasValue());
        QCOMPARE(failed.error().kind, WorkspaceFileError::Kind::encode);
        QVERIFY2(failed.error().message.startsWith(u"budgets[0].total"_s),
                 qPrintable(failed.error().message));
        QCOMPARE(budgetNameInFile(m_path), u"first"_s);
        QVERIFY(TestSupport::await(persistence.save(snapshotNamed(u"second"_s), 2)).hasValue());
        QCOMPARE(budgetNameInFile(m_path), u"second"_s);
    }

    // Points XDG_DATA_HOME at a nested folder that does not exist yet. fileURL is expected to
    // create the app folder beneath it but not the workspace file.
    void defaultLocation()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const QByteArray previous = qgetenv("XDG_DATA_HOME");
        const QString base = data.filePath(u"nested/share"_s);
        qputenv("XDG_DATA_HOME", base.toLocal8Bit());
        WorkspacePersistence persistence;
        const auto location = TestSupport::await(persistence.fileURL());
        // The variable is put back right after the await and before any check, because a failing
        // QVERIFY returns early and would otherwise leave the change in place for later tests.
        qputenv("XDG_DATA_HOME", previous);
        QVERIFY(location.hasValue());
        // The default path is the app folder under XDG_DATA_HOME, then workspace.json.
        QCOMPARE(*location, base + u"/SelvaranthePrototype/workspace.json"_s);
        QVERIFY(QDir(base + u"/SelvaranthePrototype"_s).exists());
        QVERIFY(!QFile::exists(*location));
    }

    // A path given to the constructor is returned unchanged, and its missing parent folders are
    // not created.
    void explicitLocationIsUsedAsIs()
    {
        WorkspacePersistence persistence(m_dir.filePath(u"missing/folder/ws.json"_s));
        const auto location = TestSupport::await(persistence.fileURL());
        QVERIFY(location.hasValue());
        QCOMPARE(*location, m_dir.filePath(u"missing/folder/ws.json"_s));
        QVERIFY(!QDir(m_dir.filePath(u"missing"_s)).exists());
    }

    // A save killed before its copy took the file's place leaves the copy
    // beside the file: the file's name, a dot and six letters, as QSaveFile
    // names it. Opening the file removes such copies, and only them.
    void openingRemovesLeftoverCopies_data()
    {
        // A name is removed only if it is the file's exact name, a dot, then exactly six ASCII
        // letters of either case, with nothing after; removed says whether a row's name qualifies.
        // A folder is never removed, even under a matching name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a leftover copy") << u"workspace.json.bTENkt"_s << false << true;
        QTest::newRow("a copy of upper-case letters")
            << u"workspace.json.QWERTY"_s << false << true;
        QTest::newRow("five letters") << u"workspace.json.bTENk"_s << false << false;
        QTest::newRow("seven letters") << u"workspace.json.bTENktx"_s << false << false;
        QTest::newRow("a digit") << u"workspace.json.bTEN1t"_s << false << false;
        QTest::newRow("a dash") << u"workspace.json.bT-Nkt"_s << false << false;
        // A trailing line break means the match must cover the whole name, not stop before a final
        // newline.
        QTest::newRow("a line break after it") << u"workspace.json.bTENkt\n"_s << false << false;
        QTest::newRow("no dot") << u"workspace.jsonbTENkta"_s << false << false;
        // An X in the dot's place checks that the dot must be a literal dot, not any character.
        QTest::newRow("any character for the dot") << u"workspaceXjson.bTENkt"_s << false << false;
        QTest::newRow("hidden") << u".workspace.json.bTENkt"_s << false << false;
        QTest::newRow("a longer base name") << u"old-workspace.json.bTENkt"_s << false << false;
        QTest::newRow("another file's copy") << u"accounts.json.bTENkt"_s << false << false;
        QTest::newRow("the account file's kind of copy")
            << u".workspace.json.saving-bTENkt"_s << false << false;
        // The name matches, but it is a folder holding a file, so it must stay with its contents.
        QTest::newRow("a folder named as a copy") << u"workspace.json.bTENkt"_s << true << false;
    }

    // Sets up the workspace file, the row's candidate, and one known leftover. After loading, the
    // workspace must still load and exist, the known leftover must be gone, and the candidate must
    // exist exactly when the row says it is kept.
    void openingRemovesLeftoverCopies()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"workspace.json"_s);
        QVERIFY(writeFile(path, minimalFile));
        const QString candidate = dir.filePath(name);
        if (folder) {
            QVERIFY(QDir().mkpath(candidate));
            // A file inside the folder shows whether the folder was removed along with its
            // contents.
            QVERIFY(writeFile(QDir(candidate).filePath(u"note.txt"_s), "kept"));
        } else {
            QVERIFY(writeFile(candidate, minimalFile));
        }
        // A second leftover beside it is removed in any case.
        const QString leftover = dir.filePath(u"workspace.json.ZzAaYy"_s);
        QVERIFY(writeFile(leftover, minimalFile));

        WorkspacePersistence persistence(path);
        const auto loaded = TestSupport::await(persistence.load());
        QVERIFY(loaded.hasValue());
        QVERIFY(loaded->has_value());
        QCOMPARE((*loaded)->profile.username, u"kaho"_s);
        QVERIFY(!QFileInfo::exists(leftover));
        QCOMPARE(QFileInfo::exists(candidate), !removed);
        if (folder)
            QVERIFY(QFileInfo::exists(QDir(candidate).filePath(u"note.txt"_s)));
        QVERIFY(QFileInfo::exists(path));
    }

    // With no workspace file yet, copies of an earlier first save still go.
    void openingWithoutAFileRemovesLeftoverCopies()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString leftover = dir.filePath(u"workspace.json.bTENkt"_s);
        const QString other = dir.filePath(u"notes.txt"_s);
        QVERIFY(writeFile(leftover, minimalFile));
        QVERIFY(writeFile(other, "kept"));
        // No workspace.json exists, so load returns an empty optional, yet the cleanup of copies
        // must still have run.
        WorkspacePersistence persistence(dir.filePath(u"workspace.json"_s));
        const auto loaded = TestSupport::await(persistence.load());
        QVERIFY(loaded.hasValue());
        QVERIFY(!loaded->has_value());
        QVERIFY(!QFileInfo::exists(leftover));
        // An unrelated file in the same folder is left alone.
        QVERIFY(QFileInfo::exists(other));
    }

    // The object may go while a save it started is still queued.
    void destroyedWhileSaving()
    {
        // Held through a unique_ptr so the object can be destroyed while its save is still
        // pending.
        auto persistence = std::make_unique<WorkspacePersistence>(m_path);
        auto save = persistence->save(snapshotNamed(u"last"_s), 1);
        // The object is destroyed before the save is awaited. The save must still finish and write
        // its snapshot.
        persistence.reset();
        QVERIFY(TestSupport::await(std::move(save)).hasValue());
        QCOMPARE(budgetNameInFile(m_path), u"last"_s);
    }
};

// Only an event loop is needed to run the tasks, not a GUI application.
QTEST_GUILESS_MAIN(TestWorkspacePersistence)
#include "tst_WorkspacePersistence.moc"
