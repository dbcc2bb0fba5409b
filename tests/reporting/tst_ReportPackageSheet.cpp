/*
 * Exercises the report package sheet: its size texts, what it lists for a set of plans, its fixed
 * size with a middle-cut example path, and the path from download to save to a single export
 * report. Each test builds claims with fixtures, turns them into plans through
 * ReportPackage::plans, and opens the sheet on a fresh stage through openSheet. It then drives the
 * download and save helpers and checks the labels that are shown. Guest-store tests build archives
 * from inline receipt bytes. The backend tests sign in to a FakeBackend and fetch files through
 * the shared cloud file cache, which they empty first so that no earlier run's file can answer the
 * request.
 */
#include "cloud/CloudFileCache.h"
#include "model/Formatters.h"
#include "reporting/ReportPackageSheet.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/Headings.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Texts of every PaletteLabel under `root` that is shown.
QStringList shownTexts(QWidget *root)
{
    // Collected in findChildren order, which is the order the assertions search but never rely on.
    QStringList texts;
    for (PaletteLabel *label : root->findChildren<PaletteLabel *>()) {
        // isVisibleTo(root) keeps labels hidden inside the sheet out of the list even when the
        // sheet itself is not yet on screen.
        if (label->isVisibleTo(root))
            texts.append(label->text());
    }
    return texts;
}

bool showsSaved(ReportPackageSheet *sheet, const QString &plan)
{
    // The "已下载" mark sits in the plan's row, beside its button.
    QWidget *row = sheet->downloadButton(plan)->parentWidget();
    // Only SymbolLabels in the same row count, so a mark shown for another plan never makes this
    // plan look saved.
    for (SymbolLabel *label : row->findChildren<SymbolLabel *>()) {
        if (label->text() == u"已下载"_s && label->isVisibleTo(sheet))
            return true;
    }
    // No visible "已下载" label in the row means the plan has not been saved, or its save failed.
    return false;
}

// Budgets named as the sheet's store names them, so that the plans count
// the summary the archive writes.
ReportPackage::BudgetNameLookup budgetNames(const WorkspaceStore &store)
{
    // Kept as one call site so every test derives plans with the same lookup the sheet's archive
    // uses.
    return ReportPackage::reportBudgetNames(store);
}

// A claim with one inline receipt of `size` bytes.
Claim inlineClaim(const PayeeProfile &payee, const QUuid &budget, const QString &title,
                  qsizetype size)
{
    // Filled with 'x' so the receipt's byte count is exactly `size`, which lets tests push claims
    // past package limits by size alone.
    QByteArray data(size, 'x');
    // Approved status, with the single attachment named after the title.
    Claim claim = Fixtures::claim(payee, budget, ClaimStatus::approved,
                                  {Fixtures::attachment(title + u".pdf"_s, data)});
    claim.title = title;
    return claim;
}

} // namespace

// Holds one temporary data home for the whole run and one output folder for saved archives. A new
// stage is created before each test and deleted after it, so no sheet or dialog outlives its test.
class TestReportPackageSheet : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    // Created in init and deleted in cleanup. Sheets are presented on it, and the late-result test
    // searches it for stray dialogs.
    UiTest::Stage *m_stage = nullptr;

    ReportPackageSheet *openSheet(WorkspaceStore *store, const QList<ReportPackage::Plan> &plans,
                                  ReportPackageSheet::Exported exported,
                                  const QString &title = u"导出报销包"_s)
    {
        PackageRequest request;
        request.plans = plans;
        request.title = title;
        // An empty callback converts to false, so the sheet records the export only when the test
        // passes a receiver.
        request.records = bool(exported);
        return ReportPackageSheet::present(m_stage, store, request, std::move(exported));
    }

    // Downloads a plan and waits for its archive.
    void download(ReportPackageSheet *sheet, const QString &plan)
    {
        // The spy is attached before the click so a download that finishes quickly is still
        // counted.
        QSignalSpy finished(sheet, &ReportPackageSheet::downloadFinished);
        QVERIFY(sheet->downloadButton(plan)->isEnabled());
        sheet->downloadButton(plan)->click();
        // Up to 10 s for exactly one downloadFinished. A failed download also emits it, which the
        // failure tests rely on.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        // After finishing, the sheet must have no plan marked busy, or later clicks would find the
        // buttons disabled.
        QVERIFY(!sheet->busy());
    }

    // Chooses `path` in the open save dialog.
    void saveThroughDialog(ReportPackageSheet *sheet, const QString &path)
    {
        QFileDialog *dialog = sheet->saveDialog();
        QVERIFY(dialog && dialog->isVisible());
        dialog->selectFile(path);
        // Waits until the dialog reports the path, so that accepting it saves to that file and not
        // to a default name.
        QTRY_COMPARE(dialog->selectedFiles(), QStringList{path});
        static_cast<QDialog *>(dialog)->accept();
        // The sheet clears its dialog pointer once the dialog is done, so later checks see no open
        // dialog.
        QTRY_VERIFY(!sheet->saveDialog());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_folder.isValid());
        // Points the standard data location at the temporary home, so the cloud file cache and
        // workspace data never touch the real user folders.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        // Set once, before any stage exists, so sheets are presented without motion in every test.
        Animations::setReducedMotion(true);
    }

    void init()
    {
        m_stage = new UiTest::Stage;
        // Large enough to hold a 620 by 520 sheet.
        m_stage->resize(900, 700);
        m_stage->showActive();
    }

    void cleanup()
    {
        delete m_stage;
        m_stage = nullptr;
        // Resets the scheme the screenshot test forces, so it cannot leak into later tests.
        Appearance::setOverride(std::nullopt);
    }

    void sizeTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Zero, 700 and 900 bytes all show 1 KB: the text never drops below 1 KB.
        QTest::newRow("nothing") << qint64(0) << u"1 KB"_s;
        QTest::newRow("700 bytes") << qint64(700) << u"1 KB"_s;
        QTest::newRow("900 bytes") << qint64(900) << u"1 KB"_s;
        // 1536 / 1024 = 1.5, rounding to 2 KB; 1535 / 1024 is just under 1.5 and stays at 1 KB.
        QTest::newRow("half a KB rounds up") << qint64(1536) << u"2 KB"_s;
        QTest::newRow("just below half") << qint64(1535) << u"1 KB"_s;
        // Below 1048576 bytes the unit stays KB, so 1048575 shows as 1024 KB rather than 1.0 MB.
        QTest::newRow("one byte short of a MB") << qint64(1048575) << u"1024 KB"_s;
        QTest::newRow("one MB") << qint64(1048576) << u"1.0 MB"_s;
        // 3500000 / 1048576 ≈ 3.34, shown with one decimal as 3.3 MB.
        QTest::newRow("3,500,000 bytes") << qint64(3500000) << u"3.3 MB"_s;
        QTest::newRow("the package limit") << qint64(5242880) << u"5.0 MB"_s;
    }
    void sizeTexts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ReportPackageSheet::sizeText(bytes), text);
    }

    void listsThePackages()
    {
        WorkspaceStore guest;
        const PayeeProfile payee = Fixtures::person(u"mary"_s);
        ReportPackage::Plan plan;
        plan.name = u"Attachment-1.zip"_s;
        plan.byteCount = 3500000;
        QList<Claim> claims;
        for (int i = 0; i < 4; ++i)
            claims.append(inlineClaim(payee, QUuid::createUuid(), u"C%1"_s.arg(i), 10));
        // Four 10-byte claims fit one package, so the first plan carries all four items.
        plan = ReportPackage::plans(claims, budgetNames(guest)).first();
        // Overrides the archive size so the listed size reads 3.3 MB, matching the sizeTexts row
        // for 3,500,000 bytes.
        plan.byteCount = 3500000;
        auto *sheet = openSheet(&guest, {plan}, {});
        const QStringList texts = shownTexts(sheet);
        QVERIFY2(texts.contains(u"Attachment-1.zip"_s), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(u"3.3 MB，4 张报销单"_s));
        Decimal total;
        for (const Claim &claim : claims)
            total += claim.hkdAmount();
        // The summary total is the sum of each claim's HKD amount, formatted the way the sheet
        // formats it.
        QVERIFY(texts.contains(u"4 张报销单，合计 "_s + formatHKD(total)));
        // The example line shows the first file path of the first item.
        QVERIFY(texts.contains(u"例如 "_s + plan.items.first().files.first().path));
        QStringList panelTitles;
        for (Panel *panel : sheet->findChildren<Panel *>())
            panelTitles.append(panel->heading() ? panel->heading()->text() : QString());
        // Exactly two panels, in this order; a panel without a heading would add an empty entry
        // and fail the compare.
        QCOMPARE(panelTitles, (QStringList{u"1 个压缩包"_s, u"压缩包内容"_s}));
        QVERIFY(!showsSaved(sheet, plan.name));
        delete sheet;
    }

    // The sheet keeps its size whatever the path or the number of packages:
    // a long example path is cut in the middle to fit, whole in its tooltip
    // and for assistive technology, and a long list scrolls.
    void keepsItsSize_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("packages");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short path") << u"Travel"_s << 1 << false;
        QTest::newRow("long path") << u"Conference registration and accommodation"_s << 1 << true;
        QTest::newRow("many packages") << u"Travel"_s << 8 << false;
    }
    void keepsItsSize()
    {
        QFETCH(QString, category);
        QFETCH(int, packages);
        QFETCH(bool, cut);
        WorkspaceStore guest;
        const PayeeProfile payee = Fixtures::person(u"mary"_s);
        const QUuid budget = QUuid::createUuid();
        QList<Claim> claims;
        for (int i = 0; i < packages; ++i) {
            // Above half a package each: one claim a package.
            Claim claim =
                inlineClaim(payee, budget, u"C%1"_s.arg(i), packages > 1 ? 3'000'000 : 10);
            claim.category = category;
            claims.append(claim);
        }
        const QList<ReportPackage::Plan> plans = ReportPackage::plans(claims, budgetNames(guest));
        QCOMPARE(plans.size(), packages);
        auto *sheet = openSheet(&guest, plans, {});
        // Both the requested and actual size stay 620 by 520 for every row, including eight
        // packages, whose list must scroll instead of growing the sheet.
        QCOMPARE(sheet->requestedSize(), QSize(620, 520));
        QCOMPARE(sheet->size(), QSize(620, 520));

        const QString whole = u"例如 "_s + *ReportPackage::examplePath(plans);
        PaletteLabel *line = nullptr;
        for (PaletteLabel *label : sheet->findChildren<PaletteLabel *>())
            if (label->toolTip() == whole)
                line = label;
        QVERIFY(line);
        QCOMPARE(line->accessibleName(), whole);
        const int left = line->mapTo(sheet, QPoint(0, 0)).x();
        // The line's left and right edges, mapped into sheet coordinates, must lie inside the
        // sheet.
        QVERIFY(left >= 0 && left + line->width() <= sheet->width());
        QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <=
                     line->contentsRect().width(),
                 qPrintable(line->text()));
        // The text differs from the whole path only when it was cut to fit, which only the long
        // category row expects.
        QCOMPARE(line->text() != whole, cut);
        if (cut) {
            // The folder it starts with and the file name it ends with stay.
            QVERIFY(line->text().startsWith(whole.left(12)));
            QVERIFY(line->text().endsWith(whole.right(8)));
        }
        delete sheet;
    }

    // Two packages saved in turn: both marked, the export reported once,
    // right after the first save, with the entries of every package.
    void savesAndReportsTheExportOnce()
    {
        WorkspaceStore guest;
        const PayeeProfile payee = Fixtures::person(u"mary"_s);
        const QUuid budget = QUuid::createUuid();
        // Two 3,000,000-byte claims cannot share a package, giving Attachment-1.zip and
        // Attachment-2.zip.
        const QList<Claim> claims{inlineClaim(payee, budget, u"A"_s, 3'000'000),
                                  inlineClaim(payee, budget, u"B"_s, 3'000'000)};
        const QList<ReportPackage::Plan> plans = ReportPackage::plans(claims, budgetNames(guest));
        QCOMPARE(plans.size(), 2);
        QList<QList<ReportEntry>> reported;
        auto *sheet =
            openSheet(&guest, plans, [&](const QList<ReportEntry> &e) { reported.append(e); });

        // The second package is saved first, to show that marks and the report do not depend on
        // order.
        download(sheet, u"Attachment-2.zip"_s);
        const QString second = m_folder.filePath(u"second.zip"_s);
        saveThroughDialog(sheet, second);
        QVERIFY(showsSaved(sheet, u"Attachment-2.zip"_s));
        QVERIFY(!showsSaved(sheet, u"Attachment-1.zip"_s));
        QCOMPARE(reported.size(), 1);
        // The one report already holds the entries of both packages, though only one has been
        // saved.
        QCOMPARE(reported.first().size(), 2);
        QFile saved(second);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file has exactly the byte count the plan predicted.
        QCOMPARE(saved.size(), plans[1].byteCount);
        // The first four bytes are the zip local file header signature.
        QVERIFY(saved.read(4) == QByteArray("PK\x03\x04", 4));

        download(sheet, u"Attachment-1.zip"_s);
        sheet->saveTo(m_folder.filePath(u"first.zip"_s));
        QVERIFY(showsSaved(sheet, u"Attachment-1.zip"_s));
        QVERIFY(showsSaved(sheet, u"Attachment-2.zip"_s));
        // Saving the other package marks it but adds no second report.
        QCOMPARE(reported.size(), 1);
        QVERIFY(sheet->doneButton()->isEnabled());
        sheet->doneButton()->click();
        QTRY_VERIFY(!sheet->isVisible());
    }

    void aFailedSaveMarksNothing()
    {
        WorkspaceStore guest;
        const PayeeProfile payee = Fixtures::person(u"mary"_s);
        const auto plans = ReportPackage::plans(
            {inlineClaim(payee, QUuid::createUuid(), u"A"_s, 10)}, budgetNames(guest));
        int reported = 0;
        auto *sheet = openSheet(&guest, plans, [&](const QList<ReportEntry> &) { ++reported; });
        download(sheet, u"Attachment-1.zip"_s);
        // A folder that cannot exist: its parent is a file.
        QFile blocker(m_folder.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        sheet->saveTo(blocker.fileName() + u"/Attachment-1.zip"_s);
        QCOMPARE(sheet->error(), u"无法保存压缩包，请检查保存位置和写入权限。"_s);
        // The error is both returned and shown as a label.
        QVERIFY(shownTexts(sheet).contains(sheet->error()));
        QVERIFY(!showsSaved(sheet, u"Attachment-1.zip"_s));
        // A failed save must not trigger the export callback.
        QCOMPARE(reported, 0);
        delete sheet;
    }

    // A re-download of a reported version reports nothing.
    void withoutExportNothingIsReported()
    {
        WorkspaceStore guest;
        const auto plans = ReportPackage::plans(
            {inlineClaim(Fixtures::person(u"mary"_s), QUuid::createUuid(), u"A"_s, 10)},
            budgetNames(guest));
        // No callback, so records is false; the sheet saves and marks the package but records
        // nothing.
        auto *sheet = openSheet(&guest, plans, {}, u"上报报销包"_s);
        download(sheet, u"Attachment-1.zip"_s);
        sheet->saveTo(m_folder.filePath(u"again.zip"_s));
        QVERIFY(showsSaved(sheet, u"Attachment-1.zip"_s));
        QVERIFY(!sheet->isRecorded());
        delete sheet;
    }

    // Over the backend: a refused or impossible download shows its text,
    // opens no save dialog and leaves the package downloadable again.
    void failedDownloadsShowTheirText_data()
    {
        QTest::addColumn<QString>("key"); // empty: no storage key at all
        QTest::addColumn<QString>("message");
        QTest::newRow("no storage reference") << u""_s << u"此附件没有可用的存储引用。"_s;
        QTest::newRow("refused by the backend") << u"files/not-ours"_s << u"无权读取此附件。"_s;
    }
    void failedDownloadsShowTheirText()
    {
        QFETCH(QString, key);
        QFETCH(QString, message);
        // Emptying the cache folder forces the download to go to the backend.
        QDir(CloudFileCache::folderPath()).removeRecursively();
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        // Empty data: the bytes must come from storage, not from the claim.
        ClaimAttachment attachment = Fixtures::attachment(u"r.pdf"_s, {});
        if (!key.isEmpty()) {
            attachment.storageKey = key;
            // The file exists on the backend, yet alice may not read it, so the backend refuses
            // it.
            backend.putFile(key, "someone else's");
        }
        Claim claim = Fixtures::claim(signedIn.store->profile(), QUuid::createUuid(),
                                      ClaimStatus::approved, {attachment});
        const auto plans = ReportPackage::plans({claim}, budgetNames(*signedIn.store));
        int reported = 0;
        auto *sheet =
            openSheet(signedIn.store.get(), plans, [&](const QList<ReportEntry> &) { ++reported; });
        // The download still finishes, with an error instead of an archive.
        download(sheet, u"Attachment-1.zip"_s);
        QCOMPARE(sheet->error(), message);
        QVERIFY(shownTexts(sheet).contains(message));
        QVERIFY(!sheet->saveDialog());
        // The button and Done are enabled again, so the user can retry or leave.
        QVERIFY(sheet->downloadButton(u"Attachment-1.zip"_s)->isEnabled());
        QVERIFY(sheet->doneButton()->isEnabled());
        QCOMPARE(reported, 0);
        delete sheet;
    }

    // The sheet goes while a download is on its way: the late archive has
    // nowhere to land and is dropped.
    void aClosedSheetGetsNoLateResult()
    {
        QDir(CloudFileCache::folderPath()).removeRecursively();
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const PayeeProfile alice = PayeeProfile::fromJson(JsonReader(backend.profile(u"alice"_s)));
        const Budget budget = Fixtures::budget(u"Travel"_s);
        const QString key = u"files/slow"_s;
        const Claim claim = Fixtures::claim(alice, budget.id, ClaimStatus::approved,
                                            {Fixtures::attachment(u"r.pdf"_s, {}, key)});
        // Budgets and claims are set on the backend before sign-in so the signed-in workspace
        // loads them.
        backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        backend.setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{claim}));
        backend.putFile(key, "slow bytes");
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        // The 300 ms delay keeps the file request in flight long enough to delete the sheet
        // mid-download.
        backend.delay(u"GET"_s, u"v1/files"_s, std::chrono::milliseconds(300));
        const auto plans = ReportPackage::plans({claim}, budgetNames(*signedIn.store));
        QPointer<ReportPackageSheet> sheet = openSheet(signedIn.store.get(), plans, {});
        sheet->downloadButton(u"Attachment-1.zip"_s)->click();
        // While the file is on its way, the plan is busy, and its button and Done stay disabled.
        QCOMPARE(sheet->busy(), std::optional(u"Attachment-1.zip"_s));
        QVERIFY(!sheet->downloadButton(u"Attachment-1.zip"_s)->isEnabled());
        QVERIFY(!sheet->doneButton()->isEnabled());
        // The QPointer becomes null when the sheet is deleted.
        delete sheet.data();
        // The late file arrives and is cached; the download goes on from
        // there to its end, which nothing receives.
        QTRY_VERIFY_WITH_TIMEOUT(CloudFileCache::readNow(key), 10000);
        // Waiting for the cache queue and for posted work lets the download run to its end before
        // checking that nothing reacted to it.
        CloudFileCache::shared().queue()->waitForDone();
        QVERIFY(TestSupport::waitForPostedWork());
        // No save dialog appeared on the stage for the dropped result.
        QVERIFY(!m_stage->findChild<QFileDialog *>());
        // Exactly one file request reached the backend: deleting the sheet caused no retry.
        QVERIFY(backend.requests(u"GET"_s, u"v1/files"_s).size() == 1);
    }

    void screenshots_data()
    {
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("light") << Appearance::Scheme::light;
        QTest::newRow("dark") << Appearance::Scheme::dark;
    }
    void screenshots()
    {
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);
        WorkspaceStore guest;
        const PayeeProfile payee = Fixtures::person(u"mary"_s);
        const QUuid budget = QUuid::createUuid();
        QList<Claim> claims;
        for (int i = 0; i < 3; ++i)
            claims.append(inlineClaim(payee, budget, u"Claim %1"_s.arg(i), 2'000'000));
        const auto plans = ReportPackage::plans(claims, budgetNames(guest));
        auto *sheet = openSheet(&guest, plans, [](const QList<ReportEntry> &) {});
        download(sheet, plans.first().name);
        sheet->saveTo(m_folder.filePath(u"shot.zip"_s));
        // Any dialog still open is rejected so it is not part of the grab.
        if (sheet->saveDialog())
            sheet->saveDialog()->reject();
        QTRY_VERIFY(!sheet->saveDialog());
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        UiTest::layOut();
        const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
        // The file name carries the scheme, so the light and dark rows do not overwrite each
        // other.
        UiTest::saveShot(UiTest::grab(sheet), u"ReportPackageSheet-"_s + suffix);
        delete sheet;
    }
};

// The class is declared in this .cpp file, so the moc output is included below. QTEST_MAIN
// supplies main with the application object the widgets need.
QTEST_MAIN(TestReportPackageSheet)
#include "tst_ReportPackageSheet.moc"
