/*
 * Tests assembling a report package's zip archive. Claims are turned into plan items by
 * ReportPackage::plans, and archiveEntries reads each attachment and returns the archive bytes,
 * which readStored parses back. Inline attachments supply their own bytes, while storage keys are
 * read through the signed-in workspace's store from a FakeBackend. init rebuilds the backend with
 * one user, one budget and one claim whose receipt sits in cloud storage, then signs in; cleanup
 * releases the workspace before the backend. The tests check entry order and content, byte counts,
 * download counts, failure status and text, a guest store without a backend, and
 * exportFileBaseName.
 */
#include "cloud/CloudFileCache.h"
#include "packaging/ReportPackageArchive.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>

using namespace Qt::StringLiterals;
using TestSupport::await;

namespace {

// One file read back from an archive: the name from its local record and the bytes that follow it.
struct StoredEntry {
    QString path;
    QByteArray data;
};

// Reads the local records of a stored archive in order.
QList<StoredEntry> readStored(const QByteArray &zip)
{
    QList<StoredEntry> entries;
    // Offset of the local record being read; each loop pass moves it to the next record.
    qsizetype at = 0;
    // Both readers capture at by reference, so field offsets stay relative to the current record
    // after each advance.
    const auto u16 = [&](qsizetype offset) {
        return qFromLittleEndian<quint16>(zip.constData() + at + offset);
    };
    const auto u32 = [&](qsizetype offset) {
        return qFromLittleEndian<quint32>(zip.constData() + at + offset);
    };
    // Each local record has a 30-byte fixed header. The loop stops when fewer than 30 bytes
    // remain, or at the first signature that is not a local record's, which is where the central
    // directory starts. For example, "a.txt" holding "abc" spans 30 + 5 + 3 = 38 bytes, so the
    // next record is read at offset 38.
    while (at + 30 <= zip.size() && u32(0) == 0x04034B50) {
        const qsizetype nameLength = u16(26);
        // The size field at offset 18 is taken as the data length; the stored entries here are
        // uncompressed, so it covers exactly the bytes that follow the name.
        const qsizetype size = u32(18);
        entries.append(
            {QString::fromUtf8(zip.mid(at + 30, nameLength)), zip.mid(at + 30 + nameLength, size)});
        at += 30 + nameLength + size;
    }
    return entries;
}

// Names only, in archive order, so a whole entry list can be compared with the expected order in
// one QCOMPARE.
QStringList paths(const QList<StoredEntry> &entries)
{
    QStringList list;
    for (const StoredEntry &entry : entries)
        list.append(entry.path);
    return list;
}

} // namespace

// A package's archive over the fake backend and in the guest workspace.
class TestReportPackageArchive : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Rebuilt in init for every test, so files, collections and recorded requests never carry over
    // between tests.
    std::unique_ptr<FakeBackend> m_backend;
    TestSupport::SignedInWorkspace m_signedIn;
    Budget m_budget;
    PayeeProfile m_payee;
    // Storage key the backend serves in init and that both the backend's claim and the stored
    // attachment in claims() reference.
    QString m_key = u"files/receipt-2"_s;
    QByteArray m_stored = QByteArray("stored receipt bytes");

    // One claim with an inline receipt and one whose receipt is in cloud
    // storage (referenced by the backend's workspace).
    QList<Claim> claims() const
    {
        // The inline claim's attachment carries its bytes and no storage key, so reading it needs
        // no request.
        Claim inlineClaim = Fixtures::claim(m_payee, m_budget.id, ClaimStatus::approved,
                                            {Fixtures::attachment(u"a.pdf"_s, "inline bytes")});
        inlineClaim.title = u"Taxi"_s;
        // No bytes, only m_key; byteCount is set to the stored size so the plan can count the
        // bytes the download will add.
        ClaimAttachment stored = Fixtures::attachment(u"b.JPG"_s, {}, m_key);
        stored.byteCount = m_stored.size();
        // Copied from m_storedClaim so it matches the claim the backend's claims collection lists.
        Claim storedClaim = m_storedClaim;
        storedClaim.attachments = {stored};
        return {inlineClaim, storedClaim};
    }
    Claim m_storedClaim;

    // Plans the claims against the workspace's budget names and keeps the first plan's items; no
    // plan gives an empty list, which then fails the callers' size checks.
    QList<ReportPackage::Item> itemsOf(const QList<Claim> &claims) const
    {
        const auto plans =
            ReportPackage::plans(claims, ReportPackage::reportBudgetNames(*m_signedIn.store));
        return plans.isEmpty() ? QList<ReportPackage::Item>() : plans.first().items;
    }

private slots:
    // XDG_DATA_HOME is redirected into a temporary folder before any test runs, so data the tests
    // write lands there.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }

    void init()
    {
        // Clears the cloud file cache so no file cached by an earlier test is reused; the download
        // counts the tests compare assume each download goes to the backend.
        QDir(CloudFileCache::folderPath()).removeRecursively();
        m_backend = std::make_unique<FakeBackend>();
        m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        m_payee = PayeeProfile::fromJson(JsonReader(m_backend->profile(u"alice"_s)));
        m_budget = Fixtures::budget(u"Travel"_s);
        m_storedClaim = Fixtures::claim(m_payee, m_budget.id, ClaimStatus::approved,
                                        {Fixtures::attachment(u"b.JPG"_s, {}, m_key)});
        m_storedClaim.title = u"Hotel"_s;
        m_backend->setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{m_budget}));
        m_backend->setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{m_storedClaim}));
        m_backend->putFile(m_key, m_stored);
        // Signing in happens after the backend holds the budget, the claim and the file, so the
        // workspace opens with all three.
        m_signedIn = TestSupport::openSignedInWorkspace(*m_backend, u"alice"_s,
                                                        TestSupport::SignInRequests::clear);
        QVERIFY(m_signedIn.store);
    }

    void cleanup()
    {
        // The workspace is released before the backend it was opened against.
        m_signedIn = {};
        m_backend.reset();
    }

    void summaryFirstThenFilesInPlanOrder()
    {
        const QList<ReportPackage::Item> items = itemsOf(claims());
        QCOMPARE(items.size(), 2);
        // await gives either the archive bytes or an error; the message shows the error's
        // description when the assembly failed.
        const auto archive = await(ReportPackage::archiveEntries(items, *m_signedIn.store));
        QVERIFY2(archive, qPrintable(archive ? QString() : archive.error().description()));

        const QList<StoredEntry> entries = readStored(*archive);
        QStringList expected{u"summary.csv"_s};
        for (const ReportPackage::Item &item : items) {
            for (const ReportPackage::File &file : item.files)
                expected.append(file.path);
        }
        // summary.csv comes first, then every file of every item in plan order.
        QCOMPARE(paths(entries), expected);
        QCOMPARE(entries[0].data, ReportPackage::archiveSummaryCSV(items, *m_signedIn.store));
        // Which claim comes first is up to the plan, so the PDF may be the second or third entry;
        // the set comparison below likewise ignores the order of the two files.
        QVERIFY(entries[1].path.endsWith(u".pdf"_s) || entries[2].path.endsWith(u".pdf"_s));
        const QSet<QByteArray> contents{entries[1].data, entries[2].data};
        QCOMPARE(contents, (QSet<QByteArray>{"inline bytes", m_stored}));
        // Only the stored receipt was downloaded.
        QCOMPARE(m_backend->requests(u"GET"_s, u"v1/files"_s).size(), 1);

        // The plan counted exactly the bytes written.
        const auto plans =
            ReportPackage::plans(claims(), ReportPackage::reportBudgetNames(*m_signedIn.store));
        // The plan's byteCount must equal the size of the finished archive, headers and directory
        // included.
        QCOMPARE(qint64(archive->size()), plans.first().byteCount);

        // Any unzip tool opens it.
        const QString unzip = QStandardPaths::findExecutable(u"unzip"_s);
        if (unzip.isEmpty())
            QSKIP("unzip is not installed");
        QTemporaryDir folder;
        QFile file(folder.filePath(u"Attachment-1.zip"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(*archive);
        file.close();
        QProcess process;
        process.start(unzip, {u"-t"_s, file.fileName()});
        // unzip -t reads the whole archive and checks each entry; a nonzero exit code fails the
        // test and prints unzip's output.
        QVERIFY(process.waitForFinished(30000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardOutput().constData());
    }

    void inlineAttachmentsNeedNoNetwork()
    {
        QList<Claim> only = {claims().first()};
        // Requests made while signing in are cleared, so only requests made during the assembly
        // are counted.
        m_backend->clearRequests();
        const auto archive = await(ReportPackage::archiveEntries(itemsOf(only), *m_signedIn.store));
        QVERIFY(archive);
        QVERIFY(m_backend->requests().isEmpty());
    }

    // The first failure ends the assembly with the backend's own status and
    // text, or the assembly's texts for what it cannot read.
    void failures_data()
    {
        QTest::addColumn<QString>("attachment");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("downloads");
        // The key exists on the backend, but the workspace does not reference it, so it is refused
        // with 403 before any download.
        QTest::newRow("a key the workspace does not reference")
            << u"stranger"_s << 403 << u"无权读取此附件。"_s << 0;
        // An attachment with neither bytes nor a key fails with 404 and no request.
        QTest::newRow("neither bytes nor a storage key")
            << u"none"_s << 404 << u"此附件没有可用的存储引用。"_s << 0;
        // The download takes place and is counted, but its empty body cannot be read; the text
        // names the claim's title and the file name.
        QTest::newRow("an empty download")
            << u"empty"_s << 404 << u"“Broken”的附件“c.png”无法读取。"_s << 1;
    }
    void failures()
    {
        QFETCH(QString, attachment);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, downloads);
        ClaimAttachment broken = Fixtures::attachment(u"c.png"_s, {});
        if (attachment == u"stranger"_s) {
            broken.storageKey = u"files/someone-else"_s;
            // The backend holds this file, so the refusal comes from the workspace not referencing
            // the key, not from a missing file.
            m_backend->putFile(*broken.storageKey, "not yours");
        }
        Claim claim = m_storedClaim;
        if (attachment == u"empty"_s) {
            broken.storageKey = m_key;
            // Replaces the content behind m_key with empty bytes, so the download succeeds but
            // returns nothing.
            m_backend->putFile(m_key, QByteArray());
        }
        claim.title = u"Broken"_s;
        claim.attachments = {broken};
        // A later claim whose download must never be asked for.
        Claim later = m_storedClaim;
        // A new id and a documentDate one day later, so this claim is planned as a separate item
        // after the broken one; its receipt must not be downloaded.
        later.id = QUuid::createUuid();
        later.documentDate = claim.documentDate.addingSeconds(86400);
        m_backend->clearRequests();
        const auto archive =
            await(ReportPackage::archiveEntries(itemsOf({claim, later}), *m_signedIn.store));
        QVERIFY(!archive);
        QCOMPARE(archive.error().status(), std::optional(status));
        QCOMPARE(archive.error().description(), message);
        // Nothing after the failure was fetched.
        QCOMPARE(m_backend->requests(u"GET"_s, u"v1/files"_s).size(), downloads);
    }

    void guestReadsInlineBytesOnly()
    {
        // A guest store with no backend; it holds only the budget, so the budget names resolve.
        WorkspaceStore guest;
        WorkspaceRecordWriter(guest).setBudgets({m_budget});
        QList<Claim> list = claims();
        auto archive = await(ReportPackage::archiveEntries(
            ReportPackage::plans({list.first()}, ReportPackage::reportBudgetNames(guest))
                .first()
                .items,
            guest));
        // The inline claim alone succeeds, since its bytes need no storage.
        QVERIFY(archive);
        archive = await(ReportPackage::archiveEntries(
            ReportPackage::plans(list, ReportPackage::reportBudgetNames(guest)).first().items,
            guest));
        // With the stored claim added, the guest cannot read the key and fails with 404, naming
        // "Hotel" and "b.JPG".
        QVERIFY(!archive);
        QCOMPARE(archive.error().status(), std::optional(404));
        QCOMPARE(archive.error().description(), u"“Hotel”的附件“b.JPG”无法读取。"_s);
    }

    void exportFileBaseNames_data()
    {
        // Each character the name cannot keep becomes one dash, without merging runs. A blank
        // result falls back to the fixed package name. Surrounding spaces are trimmed, but a
        // leading tab becomes a dash and so survives the trim. Format and control characters are
        // removed entirely, so "\tName" gives "-Name".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colon and slash") << u"A:B/C"_s << u"A-B-C"_s;
        QTest::newRow("two in a row stay two") << u"a//b"_s << u"a--b"_s;
        QTest::newRow("every unsafe character")
            << u"1/2\\3:4*5?6\"7<8>9|0\n1\r2\t3"_s << u"1-2-3-4-5-6-7-8-9-0-1-2-3"_s;
        QTest::newRow("only spaces") << u"   "_s << u"报销包"_s;
        QTest::newRow("empty") << u""_s << u"报销包"_s;
        QTest::newRow("a leading tab stays as a dash") << u"\tName"_s << u"-Name"_s;
        QTest::newRow("spaces around go") << u"  二月 报销  "_s << u"二月 报销"_s;
        QTest::newRow("format and control characters go")
            << u"Trip\u202Efdp.exe\u200B\u0007\u2028"_s << u"Tripfdp.exe"_s;
        QTest::newRow("nothing visible left") << u"\u202E\u200F"_s << u"报销包"_s;
    }
    void exportFileBaseNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(exportFileBaseName(name), expected);
    }
};

QTEST_GUILESS_MAIN(TestReportPackageArchive)
#include "tst_ReportPackageArchive.moc"
