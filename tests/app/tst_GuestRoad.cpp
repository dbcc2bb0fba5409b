/*
 * Drives one guest workspace through every page of the main window in a single test, from filing a
 * claim to seeing its payout arrive. A local workspace file is seeded with a guest's records, and
 * a ContentView over its store is shown. Each stage switches the page, acts through the widgets
 * found on it, and checks the store; where a save must have landed, it also checks the file's
 * saved snapshot. Exports go to a temporary folder: the report package is listed with unzip when
 * that tool exists, and the transfer CSV is compared byte for byte with TransferList::csv.
 */
#include "app/ContentView.h"
#include "app/RoadTestSupport.h"
#include "app/VestranoApp.h"
#include "approvals/ApprovalInbox.h"
#include "budgets/BudgetCards.h"
#include "budgets/BudgetsScreen.h"
#include "claims/ClaimComposer.h"
#include "claims/MyBudgetClaims.h"
#include "claims/MyClaimsScreen.h"
#include "model/Date.h"
#include "model/Formatters.h"
#include "notifications/NotificationFeed.h"
#include "notifications/NotificationsScreen.h"
#include "payouts/BatchPayoutPage.h"
#include "payouts/DisbursementWorkspace.h"
#include "payouts/MyBatchPayoutPage.h"
#include "payouts/MyPayoutsScreen.h"
#include "payouts/PayoutFigures.h"
#include "payouts/PayoutSheet.h"
#include "payouts/PayoutWidgets.h"
#include "payouts/TransferList.h"
#include "reporting/BatchReportTab.h"
#include "reporting/ReportPackageSheet.h"
#include "reporting/ReportStepPanels.h"
#include "reporting/ReportWorkspace.h"
#include "reporting/TransferToPayoutSheet.h"
#include "session/GuestWorkspace.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/PageHeading.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using RoadTest::budgetIn;
using RoadTest::claimIn;
using RoadTest::clickBatchTile;
using RoadTest::shown;
using RoadTest::writePhoto;
using RoadTest::writeReceipt;

// A guest's whole road through the window: a claim filed with real files,
// approved, reported in a package, moved to payout, paid, and seen arriving
// by the member; the store and the workspace file are checked at each step.
class TestGuestRoad : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_files;

private slots:
    // Points XDG_DATA_HOME at a temporary folder and uses this test's own settings, so the run
    // writes neither into the user's data nor into other tests' settings. Qt's own dialogs are
    // used, so the QFileDialog opened for the CSV export is a widget that findChild can reach.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_files.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        TestSupport::useOwnSettings(u"tst_GuestRoad"_s);
        Animations::setReducedMotion(true);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    // Drops the fixed time set near the end of the road, so later tests read the real clock.
    void cleanup() { Clock::setNow(std::nullopt); }

    void claimTravelsFromReceiptToPayout()
    {
        // --- A guest workspace over a file, as the guest entry fills it ---
        TestSupport::LocalWorkspaceFile file;
        QVERIFY(file.isValid());
        // A store over the temporary workspace file, opened as the guest entry opens it.
        std::unique_ptr<WorkspaceStore> store = file.openGuestStore();
        {
            // Scoped, so the writer and the ChangeBatch end before the profile is read back below.
            const WorkspaceRecordWriter records(*store);
            records.setIsGuest(true);
            // The guest records are built from the store's current profile and budgets, then
            // written in one batch.
            GuestWorkspace guest = buildGuestWorkspace(store->profile(), store->budgets());
            WorkspaceStore::ChangeBatch batch(*store);
            records.setProfile(guest.profile);
            records.setMembers(guest.members);
            records.setMemberGroups(guest.memberGroups);
            records.setBudgets(guest.budgets);
            records.setGroups(guest.groups);
            records.setClaims(guest.claims);
            records.setActivities(guest.activities);
            store->setActivitySeenAt(guest.activitySeenAt);
        }
        const PayeeProfile me = store->profile();
        // An open batch the guest administers and is a member of.
        std::optional<Budget> batch;
        // The last budget named H2 is the batch used for the whole road.
        for (const Budget &budget : store->budgets())
            if (budget.name == u"H2"_s)
                batch = budget;
        QVERIFY(batch);
        QVERIFY(batch->administratorIDs.contains(me.accountID));
        QVERIFY(batch->memberIDs.contains(me.accountID));
        // Neither reported nor transferred yet, so every later step can run on it.
        QVERIFY(!batch->report && !batch->transferredToPayoutAt);
        const QUuid batchID = batch->id;

        AppWindow window;
        auto *view = new ContentView(store.get(), [] {});
        window.setContent(view);
        window.resize(1280, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // --- 我的报销: a new claim in the batch, with a PDF and a photo ---
        view->setPage(WorkspacePage::overview);
        MyClaimsScreen *claims = nullptr;
        // The assignment sits inside the QTRY condition, so the pointer is set by the poll that
        // succeeds.
        QTRY_VERIFY((claims = shown<MyClaimsScreen>(&window)));
        claims->openBudget(batchID);
        MyBudgetClaims *budgetPage = nullptr;
        QTRY_VERIFY((budgetPage = claims->budgetPage()));
        AppButton *newClaim = budgetPage->heading()->actionButton();
        QVERIFY(newClaim && newClaim->isEnabled());
        QCOMPARE(newClaim->text(), u"新建报销单"_s);
        newClaim->click();
        QPointer<ClaimComposer> composer = claims->composer();
        QVERIFY(composer);
        QCOMPARE(composer->mode(), ClaimComposer::Mode::create);
        QCOMPARE(composer->budgetID(), std::optional(batchID));

        // Fields are found by their accessible names, so the test needs no object names.
        auto *amount = UiTest::findByAccessibleName<QLineEdit>(composer, u"单据金额（HKD）"_s);
        QVERIFY(amount);
        // Selecting first makes the insert replace any amount already in the field.
        amount->selectAll();
        amount->insert(u"186.4"_s);
        auto *description = UiTest::findByAccessibleName<QPlainTextEdit>(composer, u"描述"_s);
        QVERIFY(description);
        description->setPlainText(u"Taxi to the airport"_s);
        const QString receipt = writeReceipt(m_files.filePath(u"taxi-receipt.pdf"_s));
        const QString photo = writePhoto(m_files.filePath(u"statement-photo.png"_s));
        // Files arrive as a drop on their section: no native file dialog.
        composer->importDropped({QUrl::fromLocalFile(receipt)}, u"Receipt"_s);
        // Each import is waited for, up to 10 s, before the next starts.
        QTRY_VERIFY_WITH_TIMEOUT(!composer->isBusy(), 10000);
        composer->importDropped({QUrl::fromLocalFile(photo)}, u"Credit Card Statement"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!composer->isBusy(), 10000);
        QVERIFY2(composer->error().isEmpty(), qPrintable(composer->error()));
        QCOMPARE(composer->attachments().size(), 2);
        QVERIFY2(composer->validationErrors().isEmpty(),
                 qPrintable(composer->validationErrors().values().join(u' ')));
        // Kept to check that the submit added exactly one claim.
        const QList<Claim> before = store->claims();
        AppButton *submit =
            UiTest::findVisibleByAccessibleName<AppButton>(composer, u"提交报销单"_s);
        QVERIFY(submit);
        submit->click();
        // The composer closes on a successful submit, which nulls the QPointer.
        QTRY_VERIFY_WITH_TIMEOUT(!composer, 10000);

        QCOMPARE(store->claims().size(), before.size() + 1);
        std::optional<Claim> filed;
        for (const Claim &claim : store->claims())
            if (claim.title == u"Taxi to the airport"_s)
                filed = claim;
        QVERIFY(filed);
        const QUuid claimID = filed->id;
        QCOMPARE(filed->status, ClaimStatus::submitted);
        QCOMPARE(filed->budgetID, batchID);
        QCOMPARE(filed->payee.accountID, me.accountID);
        // 186.4 typed into the field must arrive as the exact Decimal, with no float rounding.
        QCOMPARE(filed->amount, Decimal::fromString("186.4").value());
        QCOMPARE(filed->attachments.size(), 2);
        QCOMPARE(filed->attachments.at(0).category, u"Receipt"_s);
        QVERIFY(filed->attachments.at(0).name.endsWith(u".pdf"_s));
        QCOMPARE(filed->attachments.at(1).category, u"Credit Card Statement"_s);
        // The submission's save has landed in the file.
        QVERIFY(TestSupport::waitForStoreIdle(*store));
        // The new claim id must be in the snapshot that was written, not only in memory.
        QVERIFY(file.savedSnapshot());
        {
            const auto saved = file.savedSnapshot();
            QVERIFY(std::any_of(saved->claims.cbegin(), saved->claims.cend(),
                                [&](const Claim &c) { return c.id == claimID; }));
        }

        // --- 审批管理: the administrator approves every claim of the batch ---
        view->setPage(WorkspacePage::approvals);
        // Every pending claim of the batch is approved in turn, not only the new one.
        ApprovalInbox *inbox = nullptr;
        QTRY_VERIFY((inbox = shown<ApprovalInbox>(&window)));
        QList<QUuid> pending;
        for (const Claim &claim : inbox->queueClaims())
            if (claim.budgetID == batchID)
                pending.append(claim.id);
        QVERIFY(pending.contains(claimID));
        for (const QUuid &id : pending) {
            inbox->openClaim(id);
            // The selection changes asynchronously, so it is polled before the approve button is
            // sought.
            QTRY_COMPARE(inbox->selectedID(), std::optional(id));
            // "通过并下一张" while other claims follow in the queue.
            QAbstractButton *approve = nullptr;
            // The pane is built for the claim, and enabled once the last
            // approval has ended.
            QTRY_VERIFY(((approve = UiTest::findVisibleByAccessibleName<QAbstractButton>(
                              inbox, u"通过"_s)) ||
                         (approve = UiTest::findVisibleByAccessibleName<QAbstractButton>(
                              inbox, u"通过并下一张"_s))) &&
                        approve->isEnabled());
            QVERIFY(UiTest::click(approve));
            QTRY_VERIFY_WITH_TIMEOUT(!inbox->isBusy(), 10000);
            // Each approval must finish without leaving a confirmation alert open.
            QVERIFY(!inbox->confirmationAlert() || !inbox->confirmationAlert()->isVisible());
            QCOMPARE(claimIn(*store, id)->status, ClaimStatus::approved);
        }
        QCOMPARE(claimIn(*store, claimID)->status, ClaimStatus::approved);
        // At least one review per approval; the seeded records may already hold others.
        QVERIFY(store->reviews().size() >= pending.size());

        // --- 预算管理: the batch stops collecting, so that it can be reported ---
        view->setPage(WorkspacePage::budgets);
        BudgetsScreen *budgets = nullptr;
        QTRY_VERIFY((budgets = shown<BudgetsScreen>(&window)));
        budgets->setOpenBudgetID(batchID);
        // Ending the batch early asks for a plain confirm, with no field to type into.
        QVERIFY(UiTest::click(budgets, u"提前结束"_s));
        QPointer<DestructiveConfirmationSheet> confirmEnd;
        QTRY_VERIFY((confirmEnd = window.findChild<DestructiveConfirmationSheet *>()));
        QVERIFY(!confirmEnd->confirmationField());
        confirmEnd->footer()->confirmButton()->click();
        // The sheet counts as gone whether it was deleted or only hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!confirmEnd || !confirmEnd->isVisible(), 10000);
        // batch holds a copy of the Budget, so it is read again to see the change.
        batch = budgetIn(store->budgets(), batchID);
        QVERIFY(batch->endedEarlyAt);

        // --- 上报管理: export the package, mark it reported, move to payout ---
        view->setPage(WorkspacePage::reports);
        ReportWorkspace *reports = nullptr;
        QTRY_VERIFY((reports = shown<ReportWorkspace>(&window)));
        QVERIFY(clickBatchTile(reports, batchID));
        BatchReportTab *tab = nullptr;
        QTRY_VERIFY((tab = reports->tab()));
        QTRY_VERIFY(tab->isInitialized());
        QVERIFY(tab->selected().contains(claimID));
        QVERIFY(UiTest::click(tab->exportButton()));
        QPointer<ReportPackageSheet> packageSheet = tab->packageSheet();
        QVERIFY(packageSheet);
        QVERIFY(!packageSheet->plans().isEmpty());
        const QString plan = packageSheet->plans().first().name;
        // The first plan offered is the one downloaded.
        AppButton *download = packageSheet->downloadButton(plan);
        QVERIFY(download && download->isEnabled());
        QSignalSpy downloaded(packageSheet.data(), &ReportPackageSheet::downloadFinished);
        download->click();
        // Building the package can be slow, so the wait is up to 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(downloaded.size(), 1, 20000);
        QVERIFY2(packageSheet->error().isEmpty(), qPrintable(packageSheet->error()));
        // The save path is handed over as the save dialog would.
        const QString zipPath = m_files.filePath(u"report-package.zip"_s);
        // The path is given directly. If a save dialog is open anyway, it is rejected so it cannot
        // block the rest of the test.
        packageSheet->saveTo(zipPath);
        if (packageSheet->saveDialog())
            packageSheet->saveDialog()->reject();
        // The export is recorded on the budget, and it must include the new claim.
        QTRY_VERIFY(budgetIn(store->budgets(), batchID)->lastExport);
        const QList<ReportEntry> exported =
            budgetIn(store->budgets(), batchID)->lastExport->entries;
        QVERIFY(std::any_of(exported.cbegin(), exported.cend(),
                            [&](const ReportEntry &e) { return e.claimID == claimID; }));
        QVERIFY(QFileInfo(zipPath).size() > 0);
        const QString unzip = QStandardPaths::findExecutable(u"unzip"_s);
        // Without unzip the rest of the road still runs; the test is skipped at its end.
        if (!unzip.isEmpty()) {
            QProcess list;
            list.start(unzip, {u"-l"_s, zipPath});
            QVERIFY(list.waitForFinished(20000));
            QCOMPARE(list.exitStatus(), QProcess::NormalExit);
            QCOMPARE(list.exitCode(), 0);
            const QString listing = QString::fromUtf8(list.readAllStandardOutput());
            // The summary and, in the folder of the new claim, its two files.
            QVERIFY2(listing.contains(u"summary.csv"_s), qPrintable(listing));
            // The new claim's folder name ends with its amount at two decimals: 186.4 becomes
            // _HKD186.40/. The pattern then matches that folder, any non-space characters, and the
            // category suffix.
            const QString folder = u"_HKD186.40/"_s;
            QVERIFY2(listing.contains(QRegularExpression(
                         u"%1\\S*_Receipt\\.pdf"_s.arg(QRegularExpression::escape(folder)))),
                     qPrintable(listing));
            QVERIFY2(
                listing.contains(QRegularExpression(u"%1\\S*_Credit-Card-Statement\\.png"_s.arg(
                    QRegularExpression::escape(folder)))),
                qPrintable(listing));
            // Every claim of the export has its receipt in the package.
            QCOMPARE(listing.count(u"_Receipt.pdf"_s), exported.size());
        }
        packageSheet->doneButton()->click();
        QTRY_VERIFY(!tab->packageSheet());

        // Reporting is possible only once the package sheet has closed. The first argument of
        // actionFinished tells success, and on failure the tab's error is printed.
        QTRY_VERIFY(tab->reportStep()->reportButton()->isEnabled());
        {
            QSignalSpy finished(tab, &BatchReportTab::actionFinished);
            tab->reportStep()->reportButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
            QVERIFY2(finished.first().first().toBool(), qPrintable(tab->reportError()));
        }
        batch = budgetIn(store->budgets(), batchID);
        QVERIFY(batch->report);
        QCOMPARE(batch->report->state, BatchReport::State::reported);
        QCOMPARE(batch->report->versions.size(), 1);
        // The reported version holds exactly the entries that were exported.
        QCOMPARE(batch->report->versions.first().entries, exported);
        QCOMPARE(tab->reportStep()->label(), u"已上报"_s);

        QVERIFY(UiTest::click(tab->transferStep()->transferButton()));
        QPointer<TransferToPayoutSheet> transfer = tab->transferSheet();
        QVERIFY(transfer);
        // The transfer sheet is prefilled with the HKD total of the reported version's claims.
        const Decimal reportedTotal = BatchReportTab::hkdTotal(tab->versionClaims());
        QCOMPARE(transfer->amount(), reportedTotal.toString());
        {
            QSignalSpy transferred(transfer.data(), &TransferToPayoutSheet::transferFinished);
            transfer->footer()->confirmButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(transferred.size(), 1, 10000);
        }
        QTRY_VERIFY(!tab->transferSheet());
        batch = budgetIn(store->budgets(), batchID);
        QVERIFY(batch->transferredToPayoutAt);
        QCOMPARE(batch->reportedAmount, std::optional(reportedTotal));
        QCOMPARE(tab->transferStep()->label(), u"已转入"_s);

        // --- 发放管理: the transfer list, then the payout recorded ---
        view->setPage(WorkspacePage::disbursements);
        DisbursementWorkspace *disbursements = nullptr;
        QTRY_VERIFY((disbursements = shown<DisbursementWorkspace>(&window)));
        QVERIFY(clickBatchTile(disbursements, batchID));
        QCOMPARE(disbursements->budgetID(), std::optional(batchID));
        BatchPayoutPage *payoutPage = nullptr;
        QTRY_VERIFY((payoutPage = shown<BatchPayoutPage>(disbursements)));
        // The guest's row in the payout page gives the amount still owed. It is at least 186.4,
        // because the seeded records may hold more of the guest's approved claims.
        const QList<PayoutRow> rows = payoutPage->rows();
        const auto mine = std::find_if(rows.cbegin(), rows.cend(), [&](const PayoutRow &r) {
            return r.profile.accountID == me.accountID;
        });
        QVERIFY(mine != rows.cend());
        const Decimal owed = mine->rest();
        QVERIFY(owed >= Decimal::fromString("186.4").value());

        const QString csvPath = m_files.filePath(u"transfers.csv"_s);
        // Built from the same rows before the export, so the file written can be compared byte for
        // byte.
        const QByteArray expectedCSV = TransferList::csv(rows);
        QVERIFY(payoutPage->exportButton()->isEnabled());
        {
            QSignalSpy written(payoutPage, &BatchPayoutPage::transferListExported);
            payoutPage->exportButton()->click();
            QFileDialog *dialog = window.findChild<QFileDialog *>();
            QVERIFY(dialog);
            dialog->selectFile(csvPath);
            // QFileDialog declares accept() protected. Calling it through QDialog's public accept
            // still runs the file dialog's override.
            static_cast<QDialog *>(dialog)->accept();
            QTRY_COMPARE(written.size(), 1);
            QCOMPARE(written.first().first().toBool(), true);
        }
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray csvText = csv.readAll();
        QCOMPARE(csvText, expectedCSV);
        // The owed amount appears in the CSV in the same text form used elsewhere.
        QVERIFY(csvText.contains(owed.toString().toUtf8()));

        PersonPayoutCard *card = nullptr;
        // If several cards belong to the guest, the last one found is clicked.
        for (PersonPayoutCard *candidate : payoutPage->findChildren<PersonPayoutCard *>())
            if (candidate->row().profile.accountID == me.accountID)
                card = candidate;
        QVERIFY(card);
        card->click();
        QPointer<PayoutSheet> payout = window.findChild<PayoutSheet *>();
        QVERIFY(payout);
        // The payout sheet is prefilled with the full amount owed, so confirming settles the guest
        // in one payout.
        QCOMPARE(payout->amountText(), owed.toString());
        payout->footer()->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!payout, 10000);
        batch = budgetIn(store->budgets(), batchID);
        QCOMPARE(batch->payouts.size(), 1);
        QCOMPARE(batch->payouts.first().payeeID, me.accountID);
        QCOMPARE(batch->payouts.first().amount, owed);
        // Reads the rows again on each call, so QTRY_COMPARE sees the status change once the
        // payout is recorded.
        const auto myStatus = [&] {
            for (const PayoutRow &row : payoutPage->rows())
                if (row.profile.accountID == me.accountID)
                    return row.statusLabel();
            return QString();
        };
        QTRY_COMPARE(myStatus(), u"已结清"_s);

        // --- 我的到账: the member sees the money arrive ---
        view->setPage(WorkspacePage::payouts);
        MyPayoutsScreen *myPayouts = nullptr;
        QTRY_VERIFY((myPayouts = shown<MyPayoutsScreen>(&window)));
        // Due and received are both the owed amount, so the member's view shows the batch fully
        // paid.
        const QList<MyBatchPayout> entries = PayoutIndex::of(*store)->myBatchPayouts(me.accountID);
        const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                        [&](const auto &e) { return e.budget.id == batchID; });
        QVERIFY(entry != entries.cend());
        QCOMPARE(entry->due, owed);
        QCOMPARE(entry->received, owed);
        myPayouts->open(entry->budget);
        QCOMPARE(myPayouts->budgetID(), std::optional(batchID));
        QTRY_VERIFY(shown<MyBatchPayoutPage>(&window));

        // --- 动态: the batch's payout and the approval are in the feed ---
        view->setPage(WorkspacePage::notifications);
        NotificationsScreen *feed = nullptr;
        QTRY_VERIFY((feed = shown<NotificationsScreen>(&window)));
        QList<AppNotification> shownItems;
        // Only lists visible in the feed are counted, so items from hidden lists do not satisfy
        // the checks.
        for (NotificationListView *list : feed->findChildren<NotificationListView *>())
            if (list->isVisibleTo(feed))
                shownItems += list->feedModel()->items();
        const auto paid = std::find_if(shownItems.cbegin(), shownItems.cend(), [&](const auto &n) {
            // The payout item is matched by title and by the batch id it opens.
            return n.title == u"已转入待发放"_s && n.location && n.location->openID == batchID;
        });
        QVERIFY(paid != shownItems.cend());
        QCOMPARE(paid->figure, std::optional(formatHKD(owed)));
        QCOMPARE(paid->note, u"已全部到账"_s);
        QVERIFY(std::any_of(shownItems.cbegin(), shownItems.cend(), [&](const auto &n) {
            // The approval item's id contains the claim id without braces; the match ignores case.
            return n.title == u"报销单已通过"_s &&
                   n.id.contains(claimID.toString(QUuid::WithoutBraces), Qt::CaseInsensitive);
        }));

        // The member lingers on the page, then closes the window: leaving the
        // page marks the feed seen, while the window is being taken down.
        const double seenBefore = store->activitySeenAt();
        // Moving the clock 5 s ahead lets the seen time written on leaving the page be strictly
        // greater than the earlier one.
        Clock::setNow(Clock::now().addingSeconds(5));
        // The view is deleted while the window still exists, as happens when the window is taken
        // down.
        delete view;
        QVERIFY(store->activitySeenAt() > seenBefore);

        // --- The workspace file holds the whole road ---
        QVERIFY(TestSupport::waitForStoreIdle(*store));
        QVERIFY(file.savedSnapshot());
        // The saves that follow the payout are waited for, and the file must already hold the
        // payout.
        QVERIFY(!budgetIn(file.savedSnapshot()->budgets, batchID)->payouts.isEmpty());
        const WorkspaceSnapshot saved = *file.savedSnapshot();
        const Budget savedBatch = *budgetIn(saved.budgets, batchID);
        QCOMPARE(savedBatch.report->state, BatchReport::State::reported);
        QVERIFY(savedBatch.transferredToPayoutAt);
        QCOMPARE(savedBatch.payouts.first().amount, owed);
        const auto savedClaim = std::find_if(saved.claims.cbegin(), saved.claims.cend(),
                                             [&](const Claim &c) { return c.id == claimID; });
        QVERIFY(savedClaim != saved.claims.cend());
        QCOMPARE(savedClaim->status, ClaimStatus::approved);
        QCOMPARE(savedClaim->attachments.size(), 2);
        // Skipped only at the very end, so every other check of the road has still run.
        if (unzip.isEmpty())
            QSKIP("unzip is not installed: the report package was not listed");
    }
};

QTEST_MAIN(TestGuestRoad)
#include "tst_GuestRoad.moc"
