/*
 * Tests the batch report tab of a workspace from start to end: choosing approved claims under a
 * cap, exporting and saving a package, marking the batch reported, having it returned, moving it
 * into payout and back out. Each test builds a Session with openSession, either a guest store over
 * a local workspace file or a signed-in store over a FakeBackend, and opens the tab on a stage
 * window with openTab. exportAndSave and runAction drive the tab's sheets and step buttons and
 * wait for their answers. Session::held reads what was actually persisted, and budgetIn reads the
 * store's in-memory view, so each step can be checked in both places. The slots init and cleanup
 * give every test a fresh stage and pinned clock, while initTestCase turns reduced motion on for
 * all tests except those that switch it off inside a scope guard.
 */
#include "claims/ClaimAllowance.h"
#include "claims/ClaimDetails.h"
#include "claims/ClaimRowDelegate.h"
#include "cloud/CloudFileCache.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "reporting/AmountMatchSheet.h"
#include "reporting/BatchReportTab.h"
#include "reporting/ReportPackageSheet.h"
#include "reporting/ReportStepPanels.h"
#include "reporting/TransferToPayoutSheet.h"
#include "store/BatchTransfer.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AnimationEffects.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/ChoiceMenu.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/Headings.h"
#include "ui/Panel.h"
#include "ui/PrefixedTextField.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"
#include "ui/TextLink.h"
#include "ui/UiTestSupport.h"

#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The guest kind works on a local workspace file through a guest store; the cloud kind signs in to
// a FakeBackend and works through the signed-in store.
enum class Kind { guest, cloud };

// Seconds in an hour, as taken by Date::addingSeconds when the deadline is moved before or after
// now.
const double hour = 3600;

// One workspace of either kind with an administrator, a batch whose
// collection has ended and three approved claims with one receipt each.
struct Session {
    // Which of the two pairs below is set depends on kind: file and guest for a guest session,
    // backend and signedIn for a cloud one.
    Kind kind = Kind::guest;
    std::unique_ptr<TestSupport::LocalWorkspaceFile> file;
    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<WorkspaceStore> guest;
    TestSupport::SignedInWorkspace signedIn;
    // The batch and claims as openSession built them; tests use them for IDs, payees and amounts,
    // not as the current state.
    Budget budget;
    QList<Claim> claims;

    [[nodiscard]] WorkspaceStore *store() const
    {
        // Gives the guest store or the signed-in store by kind, so the tests can use one pointer
        // for either.
        return kind == Kind::guest ? guest.get() : signedIn.store.get();
    }

    // The batch as the backend (or the workspace file) holds it now.
    [[nodiscard]] std::optional<Budget> held() const
    {
        // Reads the persisted state and not the store's memory: the guest file's saved snapshot,
        // or the backend's budgets collection parsed back from JSON.
        QList<Budget> budgets;
        if (kind == Kind::guest) {
            const auto snapshot = file->savedSnapshot();
            // No saved snapshot yet means nothing is persisted, so there is no held batch either.
            if (!snapshot)
                return std::nullopt;
            budgets = snapshot->budgets;
        } else {
            for (const QJsonValue &value : backend->collection(u"budgets"_s).toArray())
                budgets.append(Budget::fromJson(JsonReader(value.toObject())));
        }
        // Finds the session's batch by ID; if the snapshot or collection lacks it, the result is
        // nullopt.
        for (const Budget &b : budgets)
            if (b.id == budget.id)
                return b;
        return std::nullopt;
    }

    // Adds a payment to the batch as a refresh from elsewhere would bring it.
    void bringPayout(const Payout &payout)
    {
        // Reuses bringChange, so the payment reaches the store by the same route as any other
        // outside change.
        bringChange([&](Budget &b) { b.payouts.append(payout); });
    }

    // Changes the batch as a refresh from elsewhere would bring the change.
    void bringChange(const std::function<void(Budget &)> &change)
    {
        // Starts from the store's current budgets, so the change is made on top of whatever
        // earlier steps already recorded.
        QList<Budget> budgets = store()->budgets();
        for (Budget &b : budgets)
            if (b.id == budget.id)
                change(b);
        // A guest store has no backend to refresh from, so the records are written straight into
        // it.
        if (kind == Kind::guest) {
            WorkspaceRecordWriter(*guest).setBudgets(budgets);
            return;
        }
        // For a cloud session the changed list replaces the backend's collection, and the refresh
        // is awaited so the store has taken the change in before the caller goes on.
        backend->setCollection(u"budgets"_s, Fixtures::jsonArray(budgets));
        TestSupport::await(store()->refresh());
    }
};

// Builds a session whose batch has a deadline an hour past, a total only when one is given, and
// claimCount approved claims by the administrator. Claim i gets amount 100 × (i + 1) and one
// receipt of 200 + i bytes, so three claims are 100, 200 and 300, which comes to 600.
std::unique_ptr<Session> openSession(Kind kind, int claimCount = 3,
                                     std::optional<Decimal> total = std::nullopt)
{
    auto session = std::make_unique<Session>();
    session->kind = kind;
    PayeeProfile admin;
    // The cloud administrator is a real backend user whose profile comes from the backend; the
    // guest administrator is a fixture person with names set by hand.
    if (kind == Kind::cloud) {
        session->backend = std::make_unique<FakeBackend>();
        session->backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        admin = PayeeProfile::fromJson(JsonReader(session->backend->profile(u"alice"_s)));
    } else {
        admin = Fixtures::person(u"alice"_s);
        admin.firstName = u"Alice"_s;
        admin.lastName = u"Admin"_s;
    }
    Budget budget = Fixtures::budget(u"Travel"_s);
    budget.deadline = Clock::now().addingSeconds(-hour);
    budget.total = total;
    // The same account is both the only administrator and the only member of the batch.
    budget.administratorIDs = {admin.accountID};
    budget.memberIDs = {admin.accountID};
    QList<Claim> claims;
    for (int i = 0; i < claimCount; ++i) {
        // Each receipt has its own size and fill byte, so no two receipts have the same content:
        // receipt 0 is 200 bytes of 'a', receipt 2 is 202 bytes of 'c'.
        const QByteArray bytes = QByteArray(200 + i, char('a' + i));
        ClaimAttachment attachment;
        // In the cloud the receipt bytes live in the backend under a file key, and the attachment
        // carries only that key and the byte count; in a guest workspace the bytes sit in the
        // attachment itself.
        if (kind == Kind::cloud) {
            const QString key = u"files/receipt-%1"_s.arg(i);
            session->backend->putFile(key, bytes);
            attachment = Fixtures::attachment(u"r%1.pdf"_s.arg(i), {}, key);
            attachment.byteCount = bytes.size();
        } else {
            attachment = Fixtures::attachment(u"r%1.pdf"_s.arg(i), bytes);
        }
        Claim claim = Fixtures::claim(admin, budget.id, ClaimStatus::approved, {attachment});
        // Reference numbers run 0001, 0002, 0003 after the common prefix, and the submission dates
        // rise by one per claim, which gives the claims a fixed order.
        claim.refNo = u"VR2501-000%1"_s.arg(i + 1);
        claim.amount = Decimal(100 * (i + 1));
        claim.submittedAt = Date(800000000 + i);
        claims.append(claim);
    }
    session->budget = budget;
    session->claims = claims;
    // The cloud records are put into the backend before signing in, so the signed-in store loads
    // them on opening.
    if (kind == Kind::cloud) {
        session->backend->setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        session->backend->setCollection(u"claims"_s, Fixtures::jsonArray(claims));
        session->signedIn = TestSupport::openSignedInWorkspace(*session->backend, u"alice"_s,
                                                               TestSupport::SignInRequests::clear);
    } else {
        // The guest records are written after the store is opened, through the record writer.
        session->file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        session->guest = session->file->openGuestStore();
        WorkspaceRecordWriter writer(*session->guest);
        writer.setProfile(admin);
        writer.setBudgets({budget});
        writer.setClaims(claims);
    }
    return session;
}

// A report of one version without entries, by the signed-in user.
BatchReport reportedOnce(const WorkspaceStore &store)
{
    // Leaves the report state at its default and records only version 1, made now by the store's
    // own profile, so a batch counts as reported without holding any claims.
    BatchReport report;
    report.versions = {ReportVersion{1, Clock::now(), store.profile().accountID, {}}};
    return report;
}

// Reads the store's in-memory budgets, unlike Session::held, which reads what is persisted.
std::optional<Budget> budgetIn(const WorkspaceStore &store, const QUuid &id)
{
    for (const Budget &budget : store.budgets())
        if (budget.id == id)
            return budget;
    return std::nullopt;
}

QSet<QUuid> idSet(const QList<Claim> &claims)
{
    QSet<QUuid> ids;
    // Compares selections as sets, so the order of the claims does not matter.
    for (const Claim &claim : claims)
        ids.insert(claim.id);
    return ids;
}

QHash<QUuid, QString> codesOf(const QList<ReportEntry> &entries)
{
    QHash<QUuid, QString> codes;
    // If two entries share a claim ID, QHash::insert keeps the later code.
    for (const ReportEntry &entry : entries)
        codes.insert(entry.claimID, entry.code);
    return codes;
}

} // namespace

// Both enums are declared as metatypes so that QTest::addColumn and QFETCH can carry them as data
// columns.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(ClaimStatus)

class TestBatchReportTab : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Receives the package files that the tests save; each save in exportAndSave gets a fresh UUID
    // file name there, so saves never land on an earlier file.
    QTemporaryDir m_folder;
    // Created in init and deleted in cleanup; every page that openTab builds is given the stage as
    // its parent.
    UiTest::Stage *m_stage = nullptr;
    // A pinned clock for each test, so Clock::now stays put until a test advances it, and
    // timestamps change only where a test moves them on.
    std::unique_ptr<TestSupport::PinnedClock> m_clock;

    // Puts the tab inside a scrollable page the size of the stage and shows it; the claim ID, when
    // given, is passed straight to the tab.
    BatchReportTab *openTab(WorkspaceStore *store, const QUuid &budgetID,
                            std::optional<QUuid> claimID = std::nullopt)
    {
        auto *page = new ScrollablePage(m_stage);
        auto *tab = new BatchReportTab(store, budgetID, claimID);
        page->addWidget(tab);
        page->resize(m_stage->size());
        page->show();
        return tab;
    }

    // Exports the tab's chosen claims and saves the first package, which
    // records the export with the entries of the sheet's packages.
    void exportAndSave(BatchReportTab *tab, Session &session)
    {
        // The last export before this call; the check after saving needs it to see that the save
        // changed it.
        const auto before = budgetIn(*session.store(), session.budget.id)->lastExport;
        QVERIFY(UiTest::click(tab->exportButton()));
        ReportPackageSheet *sheet = tab->packageSheet();
        QVERIFY(sheet);
        // The entries are taken from the sheet's plans before any download, and the recorded
        // export is later compared with exactly these.
        const QList<ReportEntry> entries = ReportPackage::entries(sheet->plans());
        QSignalSpy finished(sheet, &ReportPackageSheet::downloadFinished);
        const QString plan = sheet->plans().first().name;
        sheet->download(plan);
        // Download and save take up to 10 s, because in the cloud the receipts come from the
        // backend.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY2(sheet->error().isEmpty(), qPrintable(sheet->error()));
        sheet->saveTo(m_folder.filePath(
            u"export-%1.zip"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces))));
        // If saving opened a file dialog, rejecting it keeps the test from waiting on user input.
        if (sheet->saveDialog())
            sheet->saveDialog()->reject();
        // The recording starts as the package is saved and ends with its
        // save: a failed save puts the last export back, which the backend
        // (or the file) also holds, so both are compared with the sheet's
        // entries. A signed-in store takes one save at a time: the next step
        // starts after this one.
        QVERIFY(budgetIn(*session.store(), session.budget.id)->lastExport != before);
        // Waits for the store's save to end before reading the recorded export, since the
        // signed-in store handles one save at a time.
        QTRY_VERIFY_WITH_TIMEOUT(!session.store()->isSaving(), 10000);
        QVERIFY2(!session.store()->persistenceError(),
                 qPrintable(session.store()->persistenceError().value_or(QString())));
        const auto recorded = budgetIn(*session.store(), session.budget.id)->lastExport;
        QVERIFY(recorded);
        QCOMPARE(recorded->entries, entries);
        QVERIFY(session.held());
        QCOMPARE(session.held()->lastExport, recorded);
        // Closes the sheet with its done button and waits until the tab no longer holds it, so the
        // next step does not meet an open sheet.
        sheet->doneButton()->click();
        QTRY_VERIFY(!tab->packageSheet());
    }

    // Presses a step button whose action goes through the store and waits
    // for its answer.
    void runAction(BatchReportTab *tab, AppButton *button)
    {
        // Spies on actionFinished before clicking, so an answer that comes at once is still
        // counted.
        QSignalSpy finished(tab, &BatchReportTab::actionFinished);
        QVERIFY(button->isVisibleTo(tab));
        QVERIFY(UiTest::click(button));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        // The first argument of actionFinished says whether the action worked; when it did not,
        // the tab's report error is printed.
        QVERIFY2(finished.first().first().toBool(), qPrintable(tab->reportError()));
    }

private slots:
    // Runs once before all tests.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_folder.isValid());
        // Points XDG_DATA_HOME at a temporary folder, so the application's data stays inside this
        // run.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        TestSupport::useOwnSettings(u"tst_BatchReportTab"_s);
        // Reduced motion is the default for every test, so state changes show at once; the motion
        // tests turn it off only inside a scope guard that turns it back on.
        Animations::setReducedMotion(true);
    }

    void init()
    {
        // Empties the cloud file cache, so receipts downloaded by one test are fetched again and
        // never served from the cache in the next.
        QDir(CloudFileCache::folderPath()).removeRecursively();
        m_clock = std::make_unique<TestSupport::PinnedClock>();
        m_stage = new UiTest::Stage;
        // A tall stage, so the whole tab fits without scrolling.
        m_stage->resize(1000, 1400);
        m_stage->showActive();
    }

    void cleanup()
    {
        // Deleting the stage also deletes the pages made on it, and with them the tabs.
        delete m_stage;
        m_stage = nullptr;
        m_clock.reset();
        // Clears the light or dark scheme that screenshots forces.
        Appearance::setOverride(std::nullopt);
    }

    // Shared data with one guest row and one cloud row, used by the tests that must pass on both
    // kinds of store.
    void session_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("guest") << Kind::guest;
        QTest::newRow("cloud") << Kind::cloud;
    }

    // From the claims to a reported package and into payout, back when the
    // superior returns it, and out of payout again; after every step the
    // workspace that the backend (or the workspace file) holds is checked.
    void reportsTransfersAndReturns_data() { session_data(); }
    void reportsTransfersAndReturns()
    {
        QFETCH(Kind, kind);
        auto session = openSession(kind);
        QVERIFY(session->store());
        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        QTRY_VERIFY(tab->isInitialized());
        // No total and no group: no cap, everything chosen.
        QCOMPARE(tab->selected(), idSet(session->claims));
        QCOMPARE(tab->figureTexts().mid(0, 2), (QStringList{u"上报上限"_s, u"不限"_s}));
        QCOMPARE(tab->reportStep()->notice()->text, u"请先导出报销包。"_s);
        // Reporting stays locked until an export has been saved.
        QVERIFY(!tab->reportStep()->reportButton()->isEnabled());

        // Export, then mark reported: version 1 holds the export's entries.
        exportAndSave(tab, *session);
        // The entries version 1 must hold: one for each of the three chosen claims.
        const QList<ReportEntry> first = session->held()->lastExport->entries;
        QCOMPARE(first.size(), 3);
        QTRY_VERIFY(tab->reportStep()->reportButton()->isEnabled());
        runAction(tab, tab->reportStep()->reportButton());
        auto held = session->held();
        QVERIFY(held->report);
        QCOMPARE(held->report->state, BatchReport::State::reported);
        QCOMPARE(held->report->versions.size(), 1);
        QCOMPARE(held->report->versions[0].number, 1);
        QCOMPARE(held->report->versions[0].entries, first);
        QCOMPARE(tab->reportStep()->label(), u"已上报"_s);
        // Once reported, the export button makes way for downloading the reported package again,
        // and auto pick is locked.
        QVERIFY(tab->redownloadButton()->isVisible());
        QVERIFY(!tab->exportButton()->isVisible());
        QVERIFY(!tab->autoPickButton()->isEnabled());
        QCOMPARE(tab->transferStep()->label(), u"可转入"_s);

        // The superior returns it: the last report's claims are chosen again.
        runAction(tab, tab->reportStep()->returnButton());
        held = session->held();
        QCOMPARE(held->report->state, BatchReport::State::returned);
        // The return was made without a note, but its time is still recorded.
        QVERIFY(!held->report->returnNote);
        QVERIFY(held->report->returnedAt);
        // After the return, the claims of the last report are chosen again, here all three.
        QCOMPARE(tab->selected(), idSet(session->claims));
        QCOMPARE(tab->reportStep()->notice()->text, u"修改后请先导出报销包。"_s);

        // Drop one claim and export again: the others keep their codes.
        m_clock->advance(std::chrono::seconds(60));
        // Drops the 200 claim; the 100 and 300 claims stay chosen.
        tab->toggle(session->claims[1].id);
        QCOMPARE(tab->selectedClaims().size(), 2);
        exportAndSave(tab, *session);
        const QList<ReportEntry> second = session->held()->lastExport->entries;
        QCOMPARE(second.size(), 2);
        const QHash<QUuid, QString> firstCodes = codesOf(first);
        // Each claim kept from the first export must have the same code it had there.
        for (const ReportEntry &entry : second)
            QCOMPARE(entry.code, firstCodes.value(entry.claimID));

        // Report again: version 2 with the second export.
        QTRY_VERIFY(tab->reportStep()->reportButton()->isEnabled());
        QCOMPARE(tab->reportStep()->reportButton()->text(), u"重新上报"_s);
        runAction(tab, tab->reportStep()->reportButton());
        held = session->held();
        QCOMPARE(held->report->versions.size(), 2);
        QCOMPARE(held->report->versions[1].number, 2);
        QCOMPARE(held->report->versions[1].entries, second);
        // Version 2 holds two claims, which leaves the dropped claim as the one approved claim not
        // reported; it is listed apart in the unreported list.
        QCOMPARE(tab->versionClaims().size(), 2);
        QCOMPARE(tab->unreportedApprovedClaims().size(), 1);
        QVERIFY(tab->unreportedList()->isVisibleTo(tab));

        // Into payout with the report's total as the suggested amount.
        QVERIFY(UiTest::click(tab->transferStep()->transferButton()));
        TransferToPayoutSheet *sheet = tab->transferSheet();
        QVERIFY(sheet);
        // The sheet suggests the total of the claims in the reported version, as a string.
        const Decimal reportedTotal = BatchReportTab::hkdTotal(tab->versionClaims());
        QCOMPARE(sheet->amount(), reportedTotal.toString());
        QSignalSpy transferred(sheet, &TransferToPayoutSheet::transferFinished);
        sheet->footer()->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(transferred.size(), 1, 10000);
        QTRY_VERIFY(!tab->transferSheet());
        held = session->held();
        QVERIFY(held->transferredToPayoutAt);
        // The transfer stores the amount confirmed on the sheet as the batch's reported amount.
        QCOMPARE(held->reportedAmount, std::optional(reportedTotal));
        QCOMPARE(tab->transferStep()->label(), u"已转入"_s);
        // While the batch is in payout it can no longer be returned.
        QVERIFY(!tab->reportStep()->returnButton()->isEnabled());

        // And out again, through the confirmation.
        QVERIFY(UiTest::click(tab->transferStep()->undoButton()));
        DestructiveConfirmationSheet *undo = tab->undoSheet();
        QVERIFY(undo);
        // Undoing a transfer asks only for confirmation, without a typed word.
        QVERIFY(!undo->confirmationField());
        undo->run();
        QTRY_VERIFY_WITH_TIMEOUT(!tab->undoSheet(), 10000);
        held = session->held();
        QVERIFY(!held->transferredToPayoutAt);
        QVERIFY(!held->reportedAmount);
        // Undoing clears the time and the amount of the transfer, and the report goes back to
        // plain reported.
        QCOMPARE(held->report->state, BatchReport::State::reported);
        QCOMPARE(tab->transferStep()->label(), u"可转入"_s);
    }

    // Only the first saved package of an export records it: closing the
    // sheet unsaved records nothing, and downloading the reported packages
    // again never does.
    void onlyASavedExportIsRecorded()
    {
        auto session = openSession(Kind::guest);
        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        QTRY_VERIFY(tab->isInitialized());
        // The sheet is rejected unsaved, and the store must still hold no export.
        tab->exportButton()->click();
        QVERIFY(tab->packageSheet());
        QCOMPARE(tab->packageSheet()->windowTitle().isEmpty(), false);
        tab->packageSheet()->reject();
        QTRY_VERIFY(!tab->packageSheet());
        QVERIFY(!budgetIn(*session->store(), session->budget.id)->lastExport);

        exportAndSave(tab, *session);
        QTRY_VERIFY(tab->reportStep()->reportButton()->isEnabled());
        runAction(tab, tab->reportStep()->reportButton());
        const auto recorded = session->held()->lastExport;
        // Moves the clock on, so an export recorded again would differ from the first in its time.
        m_clock->advance(std::chrono::seconds(60));
        QVERIFY(UiTest::click(tab->redownloadButton()));
        ReportPackageSheet *sheet = tab->packageSheet();
        QVERIFY(sheet);
        // Downloading again offers exactly the entries that were recorded.
        QCOMPARE(ReportPackage::entries(sheet->plans()), recorded->entries);
        QSignalSpy finished(sheet, &ReportPackageSheet::downloadFinished);
        sheet->download(sheet->plans().first().name);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        sheet->saveTo(m_folder.filePath(u"again.zip"_s));
        if (sheet->saveDialog())
            sheet->saveDialog()->reject();
        // A recording would have started with the save: none is under way.
        QVERIFY(!sheet->isRecorded());
        QVERIFY(!session->store()->isSaving());
        // The recorded export is unchanged both in memory and in what is persisted.
        QCOMPARE(budgetIn(*session->store(), session->budget.id)->lastExport, recorded);
        QCOMPARE(session->held()->lastExport, recorded);
    }

    // The superior's return arrives (by a refresh) while the transfer sheet
    // is open: confirming refuses with a message and sends nothing, and the
    // store refuses the same transfer asked of it directly.
    void transferRefusedOnceTheBatchWasReturned_data() { session_data(); }
    void transferRefusedOnceTheBatchWasReturned()
    {
        QFETCH(Kind, kind);
        auto session = openSession(kind);
        QVERIFY(session->store());
        // Marks the batch reported through the store and checks that the report is persisted
        // before the tab opens.
        const BatchReport report = reportedOnce(*session->store());
        QVERIFY(TestSupport::await(session->store()->updateBudget(
            session->budget.id, [&](Budget &budget) { budget.report = report; })));
        QVERIFY(session->held()->report);

        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        // The transfer button is enabled once the tab has read the reported batch.
        QTRY_VERIFY(tab->transferStep()->transferButton()->isEnabled());
        tab->transferStep()->transferButton()->click();
        TransferToPayoutSheet *sheet = tab->transferSheet();
        QVERIFY(sheet);

        // The return arrives from outside while the sheet is open: a fresh ID and an empty note
        // passed to the store's return change.
        session->bringChange([](Budget &budget) {
            WorkspaceStore::markReturnedChange(budget, QUuid::createUuid(), QString());
        });
        QTRY_COMPARE(budgetIn(*session->store(), session->budget.id)->report->state,
                     BatchReport::State::returned);
        // The tab follows the refresh at once and locks the transfer button, but the already-open
        // sheet is still there to be confirmed.
        QVERIFY(!tab->transferStep()->transferButton()->isEnabled());

        // Clears the backend's request log, so the check at the end sees only what happened after
        // the return.
        if (session->backend)
            session->backend->clearRequests();
        const QString returnedText = u"上级已要求修改本批，重新上报后才能转入待发放。"_s;
        QSignalSpy finished(sheet, &TransferToPayoutSheet::transferFinished);
        sheet->footer()->confirmButton()->click();
        // The refusal is shown on both the sheet and its footer, the sheet stays open and idle,
        // and transferFinished is never emitted.
        QCOMPARE(sheet->error(), returnedText);
        QCOMPARE(sheet->footer()->error(), returnedText);
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->isBusy());
        QCOMPARE(finished.size(), 0);

        // Asked directly, the store refuses as well, with the same text.
        QVERIFY(!TestSupport::await(
            session->store()->transferToPayout(session->budget.id, Decimal(600))));
        QCOMPARE(session->store()->persistenceError(), std::optional(returnedText));
        QVERIFY(!budgetIn(*session->store(), session->budget.id)->transferredToPayoutAt);
        QVERIFY(!session->held()->transferredToPayoutAt);
        // Only GET requests reach the backend: the refused transfer writes nothing.
        if (session->backend)
            for (const RecordedRequest &request : session->backend->requests())
                QCOMPARE(request.method, u"GET"_s);
        sheet->reject();
    }

    // The store's own guards of a transfer, whatever a screen offers.
    void transferRefusals_data()
    {
        // Each situation number picks one change to an otherwise transferable batch, and text is
        // the refusal expected for it; an empty text means the transfer is allowed.
        QTest::addColumn<int>("situation");
        QTest::addColumn<QString>("text");
        QTest::newRow("never reported") << 0 << u"本批还没有上报，不能转入待发放。"_s;
        QTest::newRow("already in payout") << 1 << u"本批已转入待发放。"_s;
        QTest::newRow("still collecting")
            << 2 << u"预算还在收集中，截止或提前结束后才能转入待发放。"_s;
        QTest::newRow("claims pending")
            << 3 << u"还有 1 张待审核、1 张待补件，全部处理完才能转入待发放。"_s;
        QTest::newRow("nothing approved") << 4 << u"本批没有已通过的报销单，不能转入待发放。"_s;
        QTest::newRow("allowed") << 5 << QString();
    }
    void transferRefusals()
    {
        QFETCH(int, situation);
        QFETCH(QString, text);
        auto session = openSession(Kind::guest);
        const BatchReport report = reportedOnce(*session->store());
        QList<Claim> claims = session->claims;
        QList<Budget> budgets = session->store()->budgets();
        Budget &batch = budgets[0];
        // Situation 0 alone leaves the batch unreported; every other situation starts from a
        // report of version 1.
        if (situation != 0)
            batch.report = report;
        if (situation == 1)
            batch.transferredToPayoutAt = Clock::now();
        // Situation 2 moves the deadline an hour ahead, so the batch is still collecting.
        if (situation == 2)
            batch.deadline = Clock::now().addingSeconds(hour);
        // Situation 3 leaves one claim under review and one waiting for changes, which the refusal
        // counts as 1 and 1.
        if (situation == 3) {
            claims[0].status = ClaimStatus::submitted;
            claims[1].status = ClaimStatus::changesRequested;
        }
        // Situation 4 rejects all three claims, so none is approved.
        if (situation == 4)
            for (Claim &claim : claims)
                claim.status = ClaimStatus::rejected;
        // Situation 5 changes nothing more: reported, past the deadline and all approved, so no
        // refusal and a successful transfer.
        WorkspaceRecordWriter writer(*session->guest);
        writer.setBudgets(budgets);
        writer.setClaims(claims);
        // The refusal helper and the store's own transfer must agree: the same text, and success
        // exactly when the text is empty.
        const auto refusal = BatchTransfer::refusal(*session->store(), session->budget.id);
        QCOMPARE(refusal.value_or(QString()), text);
        QCOMPARE(
            TestSupport::await(session->store()->transferToPayout(session->budget.id, Decimal(1))),
            text.isEmpty());
    }

    // A payment arrives (by a refresh) while the undo confirmation is open:
    // confirming refuses with a message and the batch stays in payout.
    void undoRefusedOnceAPayoutArrived_data() { session_data(); }
    void undoRefusedOnceAPayoutArrived()
    {
        QFETCH(Kind, kind);
        auto session = openSession(kind);
        QVERIFY(session->store());
        const BatchReport report = reportedOnce(*session->store());
        // Puts the batch straight into payout, reported, with a reported amount of 300 and no
        // payouts yet.
        Budget transferred = session->budget;
        transferred.report = report;
        transferred.transferredToPayoutAt = Clock::now();
        transferred.reportedAmount = Decimal(300);
        QVERIFY(TestSupport::await(session->store()->updateBudget(
            session->budget.id, [&](Budget &budget) { budget = transferred; })));
        QVERIFY(session->held()->transferredToPayoutAt);

        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        // Opens the undo confirmation while undoing is still allowed.
        QVERIFY(UiTest::click(tab->transferStep()->undoButton()));
        DestructiveConfirmationSheet *undo = tab->undoSheet();
        QVERIFY(undo);

        // A payment of 100 to the first claim's payee, added from outside while the confirmation
        // is open.
        Payout payout;
        payout.payeeID = session->claims[0].payee.accountID;
        payout.amount = Decimal(100);
        payout.date = Clock::now();
        session->bringPayout(payout);
        QTRY_VERIFY(!budgetIn(*session->store(), session->budget.id)->payouts.isEmpty());
        // Once the payment arrives, the tab locks the undo button, but the sheet already open can
        // still be run.
        QVERIFY(!tab->transferStep()->undoButton()->isEnabled());

        if (session->backend)
            session->backend->clearRequests();
        undo->run();
        // The refusal shows on the confirmation sheet, which stays open, and the batch stays in
        // payout in memory and in what is persisted.
        QTRY_COMPARE(undo->error(), BatchReportTab::undoWithPayoutsText);
        QVERIFY(undo->isVisible());
        QVERIFY(budgetIn(*session->store(), session->budget.id)->transferredToPayoutAt);
        QVERIFY(session->held()->transferredToPayoutAt);
        // Only GET requests reach the backend, so the refused undo writes nothing.
        if (session->backend)
            for (const RecordedRequest &request : session->backend->requests())
                QCOMPARE(request.method, u"GET"_s);
        undo->reject();
    }

    // A cap below the approved total: the first appearance picks within it.
    void autoPickStaysWithinTheCap()
    {
        // Three claims of 100, 200 and 300 against a total of 450: all three (600) would go over,
        // and the test expects a pick of 400, which only 100 and 300 together make.
        auto session = openSession(Kind::guest, 3, Decimal(450));
        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        // The pick may be done before the tab has even returned from show().
        QTRY_VERIFY_WITH_TIMEOUT(
            tab->isInitialized() && !tab->isBusy() && !tab->selected().isEmpty(), 10000);
        const Decimal total = BatchReportTab::hkdTotal(tab->selectedClaims());
        QVERIFY(total <= Decimal(450));
        QCOMPARE(total, Decimal(400));
        // With no typed cap, the batch total of 450 is shown as the default cap with two decimals.
        QCOMPARE(tab->defaultCapText(), u"450.00"_s);
        QCOMPARE(tab->capExplanation(), u"默认上限为此预算的总额。"_s);

        // A typed cap: grouping commas are fine, three decimals are not.
        tab->capField()->lineEdit()->setText(u"1,234.5"_s);
        QCOMPARE(tab->reportCap(),
                 std::optional(Decimal::fromString(QByteArray("1234.5")).value()));
        QCOMPARE(tab->capExplanation(), u"已使用自定义上限。"_s);
        QVERIFY(tab->resetCapLink()->isVisible());
        // Three decimals make the text invalid: no cap is read and the field shows an error.
        tab->capField()->lineEdit()->setText(u"12.345"_s);
        QVERIFY(!tab->reportCap());
        QVERIFY(tab->capField()->showsError());

        // A cap of 0 is used up.
        tab->capField()->lineEdit()->setText(u"0"_s);
        tab->autoPickButton()->click();
        QVERIFY(tab->selected().isEmpty());
        QCOMPARE(tab->message(), u"上报上限已用完。"_s);
        tab->resetCapLink()->click();
        // Resetting clears the typed text, so the cap goes back to its default.
        QCOMPARE(tab->capText(), QString());
    }

    // In a group, the other batches' reported amounts come off the total.
    void groupCapAndExplanation()
    {
        auto session = openSession(Kind::guest, 1);
        // A second batch with the same administrators, already in payout with 15000 reported.
        Budget other = Fixtures::budget(u"Travel · B"_s);
        other.administratorIDs = session->budget.administratorIDs;
        other.transferredToPayoutAt = Clock::now();
        other.reportedAmount = Decimal(15000);
        BudgetGroup group;
        group.name = u"Travel"_s;
        // A group total of 20000 over both batches.
        group.total = Decimal(20000);
        group.budgetIDs = {session->budget.id, other.id};
        WorkspaceRecordWriter writer(*session->guest);
        writer.setBudgets({session->budget, other});
        writer.setGroups({group});
        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        // The default cap is the group total less what the other batches reported: 20000 − 15000 =
        // 5000.
        QCOMPARE(tab->defaultReportCap(), std::optional(Decimal(5000)));
        QCOMPARE(
            tab->capExplanation(),
            u"默认上限 = 预算组“Travel”总额 HK$20,000.00 − 组内其他批次已上报 HK$15,000.00。"_s);
    }

    // Claims awaiting review or changes lock choosing and exporting.
    void pendingClaimsLockTheSelection()
    {
        auto session = openSession(Kind::guest, 1);
        QList<Claim> claims = session->claims;
        // Adds one claim under review and one waiting for changes next to the one approved claim,
        // which the notice counts as 1 and 1.
        claims.append(Fixtures::claim(claims[0].payee, session->budget.id, ClaimStatus::submitted));
        claims.append(
            Fixtures::claim(claims[0].payee, session->budget.id, ClaimStatus::changesRequested));
        WorkspaceRecordWriter(*session->guest).setClaims(claims);
        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        QCOMPARE(tab->pendingNotice(),
                 u"还有 1 张待审核、1 张待补件，全部处理完才能挑选和导出。"_s);
        // Pending claims lock choosing all, the more link, auto pick and export.
        QVERIFY(!tab->toggleAllLink()->isEnabled());
        QVERIFY(!tab->moreLink()->isEnabled());
        QVERIFY(!tab->autoPickButton()->isEnabled());
        QVERIFY(!tab->exportButton()->isEnabled());

        // "查看待补件" opens the inbox's changes queue on this batch.
        auto *changes = UiTest::findVisibleByAccessibleName<AppButton>(tab, u"查看待补件"_s);
        QVERIFY(changes);
        changes->click();
        // The button asks the store's navigation for the approvals page, opened on its changes
        // queue.
        QCOMPARE(session->store()->navigation().approvalQueueRequest(), ApprovalQueue::changes);
        QCOMPARE(session->store()->navigation().navigationRequest(), WorkspacePage::approvals);
    }

    // A returned batch whose last report holds a claim rejected since.
    void returnedBatchWarnsOfUnapprovedClaims()
    {
        auto session = openSession(Kind::guest, 2);
        QList<Claim> claims = session->claims;
        Budget budget = session->budget;
        BatchReport report;
        report.state = BatchReport::State::returned;
        report.returnedAt = Clock::now();
        // The returned report's version 1 gave the two claims the codes 1.1 and 1.2.
        report.versions = {ReportVersion{1,
                                         Clock::now().addingSeconds(-hour),
                                         session->store()->profile().accountID,
                                         {ReportEntry{claims[0].id, u"1.1"_s, u"Receipt"_s},
                                          ReportEntry{claims[1].id, u"1.2"_s, u"Receipt"_s}}}};
        budget.report = report;
        // The claim coded 1.2 was rejected after the report, and a later approved claim was added
        // with a later submission date.
        claims[1].status = ClaimStatus::rejected;
        Claim later = Fixtures::claim(claims[0].payee, budget.id, ClaimStatus::approved);
        later.submittedAt = Date(900000000);
        claims.append(later);
        WorkspaceRecordWriter writer(*session->guest);
        writer.setBudgets({budget});
        writer.setClaims(claims);
        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        QTRY_VERIFY(tab->isInitialized());
        // The last report's two claims are chosen again, rejected one included; the later claim is
        // listed but not chosen.
        QCOMPARE(tab->selected(), (QSet<QUuid>{claims[0].id, claims[1].id}));
        QCOMPARE(tab->listedClaims().size(), 3);
        // The warning names the code 1.2 and the payee of the claim that is no longer approved,
        // and export stays locked while that claim is chosen.
        QCOMPARE(tab->exportWarning(),
                 u"1 张还没重新通过：1.2 "_s + fullName(claims[1].payee) + u"。"_s);
        QVERIFY(!tab->exportButton()->isEnabled());
        // The later claim gets a code of its own once chosen; the reported
        // ones keep theirs.
        tab->toggle(later.id);
        // Codes after choosing the later claim: the reported claims keep theirs, and the new one
        // gets a code used by neither.
        const QHash<QUuid, QString> codes = tab->reportCodes();
        QCOMPARE(codes.value(claims[0].id), u"1.1"_s);
        QVERIFY(!codes.value(later.id).isEmpty());
        QVERIFY(codes.value(later.id) != u"1.1"_s && codes.value(later.id) != u"1.2"_s);
        // Dropping the rejected claim clears the warning and unlocks export.
        tab->toggle(claims[1].id);
        QVERIFY(tab->exportWarning().isEmpty());
        QVERIFY(tab->exportButton()->isEnabled());
    }

    void emptyBatch()
    {
        // A batch with no claims at all.
        auto session = openSession(Kind::guest, 0);
        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        QVERIFY(!tab->exportButton()->isVisibleTo(tab));
        QVERIFY(!tab->autoPickButton()->isVisibleTo(tab));
        // No claims panel with its heading is visible for an empty batch.
        QVERIFY(UiTest::findVisibleByAccessibleName(tab, u"上报单据"_s) == nullptr);
    }

    // When the report's state changes, the controls that follow it move
    // over 0.25 s (ease in and out) on the test clock: the export button's
    // place, the section of claims approved since the report, the cap
    // field's dimming and the third figure. With reduced motion the end
    // state is there at once.
    void reportStateChangesMove_data()
    {
        // One row lets the motion run on the manual clock, the other turns on reduced motion.
        QTest::addColumn<bool>("reduced");
        QTest::newRow("moving") << false;
        QTest::newRow("reduced motion") << true;
    }
    void reportStateChangesMove()
    {
        QFETCH(bool, reduced);
        auto session = openSession(Kind::guest);
        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        QTRY_VERIFY(tab->isInitialized());
        QVERIFY(tab->exportButton()->isVisibleTo(tab));
        QVERIFY(!tab->capField()->graphicsEffect());
        // A typed cap of 100000 shows the reset link before the report, so the test can see the
        // report hide it.
        tab->setCapText(u"100000"_s);
        QVERIFY(tab->resetCapLink()->isVisibleTo(tab));
        // Laid out again with the new figures before the state changes.
        QTRY_VERIFY(tab->figuresRow()->height() > 0);
        Animations::setReducedMotion(reduced);
        Animations::setManualClock(true);
        // Puts the default of reduced motion and a real clock back whatever way the test ends.
        const auto restore = qScopeGuard([] {
            Animations::setManualClock(false);
            Animations::setReducedMotion(true);
        });
        // The cap field's opacity, counted as 1.0 when it carries no opacity effect.
        const auto capOpacity = [tab] {
            auto *effect =
                qobject_cast<QGraphicsOpacityEffect *>(tab->capField()->graphicsEffect());
            return effect ? effect->opacity() : 1.0;
        };

        // Reported with two of the three claims: the third is listed apart.
        BatchReport report = reportedOnce(*session->store());
        // The report holds the first two claims under codes 1.1 and 1.2, so the third is listed
        // apart as not reported.
        report.versions[0].entries = {ReportEntry{session->claims[0].id, u"1.1"_s, u"AI tools"_s},
                                      ReportEntry{session->claims[1].id, u"1.2"_s, u"AI tools"_s}};
        session->bringChange([&](Budget &b) { b.report = report; });

        // The new state holds at once; only its look moves.
        QVERIFY(tab->redownloadButton()->isVisibleTo(tab));
        QVERIFY(!tab->exportButton()->isVisibleTo(tab));
        QVERIFY(tab->unreportedSection()->isVisibleTo(tab));
        QVERIFY(tab->figureTexts().contains(u"本批上报"_s));
        QVERIFY(!tab->capField()->isEnabled());
        QCOMPARE(tab->capBar()->arguments().waitingLabel, u"本批上报"_s);
        QVERIFY(!tab->autoPickButton()->isEnabled());
        QVERIFY(!tab->resetCapLink()->isVisibleTo(tab));
        // Only the two reported claims remain in the list, which the heading shows as 2 / 2.
        QCOMPARE(tab->claimList()->model()->rowCount(), 2);
        // Everything the state changes in the tab's look moves together:
        // the buttons, the apart section, the figures, the bar's legend, the
        // locked toolbar and the rows with their new codes.
        QCOMPARE(tab->claimsPanel()->heading()->text(), u"上报单据（2 / 2）"_s);
        const QList<QWidget *> moving{tab->redownloadButton(),
                                      tab->unreportedSection(),
                                      tab->figuresRow(),
                                      tab->capBar(),
                                      tab->claimsToolbar(),
                                      tab->claimList(),
                                      tab->claimsPanel()->heading()};
        // Checks that every moving widget is within the given distance of one opacity, and names
        // the first one that is not by its index in the list.
        const auto allAt = [&](qreal opacity, qreal within) {
            for (QWidget *widget : moving)
                if (qAbs(Motion::opacity(widget) - opacity) > within) {
                    qWarning() << "widget" << moving.indexOf(widget) << "is at"
                               << Motion::opacity(widget);
                    return false;
                }
            return true;
        };
        // With reduced motion, everything is at its end at once, and the cap field is dimmed to
        // the disabled opacity of the metrics.
        if (reduced) {
            QVERIFY(allAt(1.0, 0));
            QCOMPARE(capOpacity(), BatchReportTab::metrics().disabledFieldOpacity);
            return;
        }
        // Otherwise everything starts from 0 and fades in, while the cap field starts at full
        // opacity and dims.
        QVERIFY(allAt(0, 0.01));
        QCOMPARE(capOpacity(), 1.0);

        // Halfway, an ease in and out is halfway too.
        Animations::advanceClock(125);
        QVERIFY(allAt(0.5, 0.05));
        QVERIFY(qAbs(capOpacity() - 0.75) < 0.03);
        // Still short of the end a little before 0.25 s.
        Animations::advanceClock(100);
        QVERIFY(Motion::opacity(tab->redownloadButton()) < 1.0);
        QVERIFY(Motion::opacity(tab->claimList()) < 1.0);
        QVERIFY(capOpacity() > BatchReportTab::metrics().disabledFieldOpacity);
        // The last 25 ms make 250 ms: everything is at full opacity and the cap field is fully
        // dimmed.
        Animations::advanceClock(25);
        QVERIFY(allAt(1.0, 0));
        QCOMPARE(capOpacity(), BatchReportTab::metrics().disabledFieldOpacity);

        // Returned: the field brightens again the same way, and "恢复默认"
        // comes back with the unlocked toolbar.
        session->bringChange([&](Budget &b) { b.report->state = BatchReport::State::returned; });
        QVERIFY(tab->exportButton()->isVisibleTo(tab));
        QVERIFY(tab->resetCapLink()->isVisibleTo(tab));
        QVERIFY(tab->autoPickButton()->isEnabled());
        QVERIFY(Motion::opacity(tab->exportButton()) < 0.01);
        QVERIFY(Motion::opacity(tab->resetCapLink()) < 0.01);
        QVERIFY(Motion::opacity(tab->claimsToolbar()) < 0.01);
        // The third claim is listed again, unchosen.
        QCOMPARE(tab->claimsPanel()->heading()->text(), u"上报单据（2 / 3）"_s);
        QVERIFY(Motion::opacity(tab->claimsPanel()->heading()) < 0.01);
        Animations::advanceClock(125);
        QVERIFY(qAbs(capOpacity() - 0.75) < 0.03);
        QVERIFY(qAbs(Motion::opacity(tab->claimsPanel()->heading()) - 0.5) < 0.05);
        QVERIFY(qAbs(Motion::opacity(tab->resetCapLink()) - 0.5) < 0.05);
        // After the full 250 ms everything is at 1.0, and the cap field, no longer dimmed, has
        // dropped its opacity effect.
        Animations::advanceClock(125);
        QCOMPARE(Motion::opacity(tab->exportButton()), 1.0);
        QCOMPARE(Motion::opacity(tab->resetCapLink()), 1.0);
        QCOMPARE(Motion::opacity(tab->claimsToolbar()), 1.0);
        QCOMPARE(Motion::opacity(tab->claimsPanel()->heading()), 1.0);
        QVERIFY(!tab->capField()->graphicsEffect());
    }

    // A return brings back what a report hides: the notice of claims that
    // wait for changes, or the export row's warning of chosen claims no
    // longer approved, and the report step's notice of what stands before
    // reporting again; the transfer step's notice of claims waiting for
    // changes leaves. Each moves with the state's motion, or is there (or
    // gone) at once with reduced motion.
    void returnBringsItsNoticesWithTheStateMotion_data()
    {
        // status is what happened to the second claim after the report; stepNotice is what the
        // report step must show after the return; leavingNotice is the transfer step's notice that
        // the return removes, or empty when there is none.
        QTest::addColumn<ClaimStatus>("status");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<QString>("stepNotice");
        QTest::addColumn<QString>("leavingNotice");
        const QString pending = u"还有 1 张待补件，全部处理完才能重新上报。"_s;
        const QString export_ = u"修改后请先导出报销包。"_s;
        const QString transfer = u"还有 1 张待补件，全部处理完才能转入待发放。"_s;
        QTest::newRow("sent back: pending notice")
            << ClaimStatus::changesRequested << false << pending << transfer;
        QTest::newRow("rejected: export warning")
            << ClaimStatus::rejected << false << export_ << QString();
        QTest::newRow("sent back, reduced motion")
            << ClaimStatus::changesRequested << true << pending << transfer;
        QTest::newRow("rejected, reduced motion")
            << ClaimStatus::rejected << true << export_ << QString();
    }
    void returnBringsItsNoticesWithTheStateMotion()
    {
        QFETCH(ClaimStatus, status);
        QFETCH(bool, reduced);
        QFETCH(QString, stepNotice);
        QFETCH(QString, leavingNotice);
        auto session = openSession(Kind::guest, 2);
        QList<Claim> claims = session->claims;
        BatchReport report = reportedOnce(*session->store());
        // Both claims are reported under 1.1 and 1.2 before the second claim changes status, so
        // the report holds a claim that is no longer approved.
        report.versions[0].entries = {ReportEntry{claims[0].id, u"1.1"_s, u"Receipt"_s},
                                      ReportEntry{claims[1].id, u"1.2"_s, u"Receipt"_s}};
        session->bringChange([&](Budget &b) { b.report = report; });
        claims[1].status = status;
        // Only a guest session is used here, so the claims are written straight into the guest
        // store.
        WorkspaceRecordWriter(*session->guest).setClaims(claims);
        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        QTRY_VERIFY(tab->isInitialized());
        QVERIFY(tab->isReported());
        // While reported, neither the pending notice nor the export warning shows, and the report
        // step holds nothing.
        QVERIFY(tab->pendingNotice().isEmpty());
        QVERIFY(tab->exportWarning().isEmpty());
        QVERIFY(tab->reportStep()->content().isEmpty());
        // The notice the return takes away, where it stands.
        QPointer<PanelNotice> leaving;
        QWidget *leavingHost = nullptr;
        QRect leavingPlace;
        // When a notice is expected to leave, the test notes its parent and its place, so its
        // fading ghost can be found there after the return.
        if (!leavingNotice.isEmpty()) {
            QCOMPARE(tab->transferStep()->content().size(), 1);
            leaving = qobject_cast<PanelNotice *>(tab->transferStep()->content().first());
            QVERIFY(leaving);
            QCOMPARE(leaving->text(), leavingNotice);
            QTRY_VERIFY(leaving->isVisible() && !leaving->size().isEmpty());
            leavingHost = leaving->parentWidget();
            leavingPlace = leaving->geometry();
        }
        Animations::setReducedMotion(reduced);
        Animations::setManualClock(true);
        const auto restore = qScopeGuard([] {
            Animations::setManualClock(false);
            Animations::setReducedMotion(true);
        });

        session->bringChange([&](Budget &b) { b.report->state = BatchReport::State::returned; });
        QWidget *shown = nullptr;
        // A claim waiting for changes brings the pending notice; a rejected claim brings the
        // export warning that names its code and payee.
        if (status == ClaimStatus::changesRequested) {
            QCOMPARE(tab->pendingNotice(), u"还有 1 张待补件，全部处理完才能挑选和导出。"_s);
            shown = tab->pendingNoticeWidget();
        } else {
            QCOMPARE(tab->exportWarning(),
                     u"1 张还没重新通过：1.2 "_s + fullName(claims[1].payee) + u"。"_s);
            shown = tab->exportWarningLine();
        }
        QVERIFY(shown);
        QCOMPARE(tab->reportStep()->content().size(), 1);
        auto *entering = qobject_cast<PanelNotice *>(tab->reportStep()->content().first());
        QVERIFY(entering);
        QCOMPARE(entering->text(), stepNotice);
        // The transfer step holds nothing more at once; only its look leaves.
        QVERIFY(tab->transferStep()->content().isEmpty());
        // The leaving notice is removed at once; any fading is done by a MotionGhost child of its
        // old parent, matched by the same geometry.
        const auto ghostOfLeaving = [&]() -> MotionGhost * {
            if (!leavingHost)
                return nullptr;
            for (auto *ghost : leavingHost->findChildren<MotionGhost *>(Qt::FindDirectChildrenOnly))
                if (ghost->geometry() == leavingPlace)
                    return ghost;
            return nullptr;
        };
        // A new notice shows as its layout takes it in.
        QTRY_VERIFY(shown->isVisibleTo(tab));
        QTRY_VERIFY(entering->isVisibleTo(tab));
        // With reduced motion, the new notices are at full opacity at once and no ghost is left
        // behind.
        if (reduced) {
            QCOMPARE(Motion::opacity(shown), 1.0);
            QCOMPARE(Motion::opacity(entering), 1.0);
            QVERIFY(!ghostOfLeaving());
            return;
        }
        // Otherwise the new notices start from 0, and a ghost exists only when a notice left.
        QVERIFY(Motion::opacity(shown) < 0.01);
        QVERIFY(Motion::opacity(entering) < 0.01);
        QCOMPARE(ghostOfLeaving() != nullptr, !leavingNotice.isEmpty());
        // At the halfway point of 125 ms both the new notices and the ghost are near 0.5: one on
        // the way in, the other on the way out.
        Animations::advanceClock(125);
        QVERIFY(qAbs(Motion::opacity(shown) - 0.5) < 0.05);
        QVERIFY(qAbs(Motion::opacity(entering) - 0.5) < 0.05);
        if (MotionGhost *ghost = ghostOfLeaving())
            QVERIFY(qAbs(ghost->opacity() - 0.5) < 0.05);
        // At 250 ms the new notices are at full opacity and the ghost has faded to 0.
        Animations::advanceClock(125);
        QCOMPARE(Motion::opacity(shown), 1.0);
        QCOMPARE(Motion::opacity(entering), 1.0);
        if (MotionGhost *ghost = ghostOfLeaving())
            QCOMPARE(ghost->opacity(), 0.0);
    }

    // Pressed from the keyboard, an action hands focus on to what comes
    // next, never to the opposite action that takes the pressed button's
    // place.
    void keyboardFocusMovesOnAfterEachStep()
    {
        auto session = openSession(Kind::guest);
        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        QTRY_VERIFY(tab->isInitialized());
        exportAndSave(tab, *session);
        AppButton *report = tab->reportStep()->reportButton();
        AppButton *giveBack = tab->reportStep()->returnButton();
        AppButton *transfer = tab->transferStep()->transferButton();
        AppButton *undo = tab->transferStep()->undoButton();
        // Presses a button as a keyboard user would and waits for the action to answer with
        // success.
        const auto press = [&](AppButton *button) {
            QSignalSpy finished(tab, &BatchReportTab::actionFinished);
            // The package sheet has been and gone: the window is active again.
            m_stage->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_stage));
            // Reached by Tab, also where the closing sheet handed it the focus.
            button->clearFocus();
            // Tab focus makes the focus visible, which is the case in which focus must be handed
            // on after the press.
            button->setFocus(Qt::TabFocusReason);
            QVERIFY(button->hasVisibleFocus());
            QTest::keyClick(button, Qt::Key_Space);
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
            QVERIFY(finished.first().first().toBool());
        };

        QTRY_VERIFY(report->isEnabled());
        // Reporting hands focus to the transfer button, not to the return button that takes the
        // report button's place.
        press(report);
        QCOMPARE(m_stage->focusWidget(), transfer);
        QVERIFY(transfer->hasVisibleFocus());

        // Returning hands focus to the export button, not to the report button.
        press(giveBack);
        QVERIFY(m_stage->focusWidget() != report);
        QCOMPARE(m_stage->focusWidget(), tab->exportButton());
        QVERIFY(tab->exportButton()->hasVisibleFocus());

        // Moves the clock on, so the second export differs from the first.
        m_clock->advance(std::chrono::seconds(60));
        exportAndSave(tab, *session);
        QTRY_VERIFY(report->isEnabled());
        press(report);
        QCOMPARE(m_stage->focusWidget(), transfer);

        // Into payout through the sheet: the undo button stays unfocused.
        QTest::keyClick(transfer, Qt::Key_Space);
        QTRY_VERIFY(tab->transferSheet());
        QSignalSpy transferred(tab->transferSheet(), &TransferToPayoutSheet::transferFinished);
        tab->transferSheet()->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(transferred.size(), 1, 10000);
        QTRY_VERIFY(!tab->transferSheet());
        QTRY_COMPARE(m_stage->focusWidget(), tab->redownloadButton());

        // And out again: the transfer button is back, but focus is not on it.
        m_stage->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_stage));
        // Undo from the keyboard: after it, the transfer button is back, yet focus goes to the
        // redownload button.
        undo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(undo, Qt::Key_Space);
        QTRY_VERIFY(tab->undoSheet());
        tab->undoSheet()->run();
        QTRY_VERIFY_WITH_TIMEOUT(!tab->undoSheet(), 10000);
        QVERIFY(transfer->isVisibleTo(tab));
        QTRY_COMPARE(m_stage->focusWidget(), tab->redownloadButton());
    }

    // The tab in each report state, light and dark.
    void screenshots_data()
    {
        // Two rows: a guest tab in the light scheme and a cloud tab in the dark scheme.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("guest-light") << Kind::guest << Appearance::Scheme::light;
        QTest::newRow("cloud-dark") << Kind::cloud << Appearance::Scheme::dark;
    }
    void screenshots()
    {
        // Screenshots are taken only when a shots folder is set; otherwise the test is skipped.
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        QFETCH(Kind, kind);
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);
        auto session = openSession(kind);
        QVERIFY(session->store());
        BatchReportTab *tab = openTab(session->store(), session->budget.id);
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        // Delivers posted and deferred-delete events first, so the picture shows the rebuilt parts
        // and none of the closed sheets; the tab is then sized to its content before it is
        // grabbed.
        const auto shoot = [&](const QString &state) {
            // What the last change posted (the rebuilt parts showing, the
            // layouts), and the sheets it closed gone.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            tab->adjustSize();
            UiTest::saveShot(UiTest::grab(tab), u"BatchReportTab-"_s + state + u"-"_s + suffix);
        };
        QTRY_VERIFY(tab->isInitialized());
        shoot(u"preparing"_s);
        exportAndSave(tab, *session);
        QTRY_VERIFY(tab->reportStep()->reportButton()->isEnabled());
        runAction(tab, tab->reportStep()->reportButton());
        shoot(u"reported"_s);
        runAction(tab, tab->reportStep()->returnButton());
        // After the return, the clock moves on and the third claim is dropped, so the returned
        // state shows a changed selection.
        m_clock->advance(std::chrono::seconds(60));
        tab->toggle(session->claims[2].id);
        shoot(u"returned"_s);
        exportAndSave(tab, *session);
        QTRY_VERIFY(tab->reportStep()->reportButton()->isEnabled());
        runAction(tab, tab->reportStep()->reportButton());
        QVERIFY(UiTest::click(tab->transferStep()->transferButton()));
        QVERIFY(tab->transferSheet());
        QVERIFY(QTest::qWaitForWindowExposed(tab->transferSheet()));
        // The transfer sheet gets a picture of its own while it is open.
        UiTest::saveShot(UiTest::grab(tab->transferSheet()), u"TransferToPayoutSheet-"_s + suffix);
        QSignalSpy transferred(tab->transferSheet(), &TransferToPayoutSheet::transferFinished);
        tab->transferSheet()->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(transferred.size(), 1, 10000);
        QTRY_VERIFY(!tab->transferSheet());
        shoot(u"transferred"_s);
    }
};

// Creates the application object and runs every private slot of the test class in order.
QTEST_MAIN(TestBatchReportTab)
#include "tst_BatchReportTab.moc"
