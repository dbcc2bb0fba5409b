/*
 * Tests the transfer-to-payout sheet and its claim lookup field against a guest workspace store
 * that sits on a temporary local file. init() gives each test a fresh stage window and store. The
 * store is seeded with one budget that is administered, reported and past its deadline, plus
 * claims of that budget and of another batch. cleanup() removes them and resets the appearance
 * override. Tests open the sheet through openSheet, drive it with confirm, setAmount or the footer
 * button, then check the sheet's error texts and the stored budget; data-driven rows cover amount
 * parsing and the references FindClaimField resolves.
 */
#include "reporting/TransferToPayoutSheet.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/ProfileFields.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTransferToPayoutSheet : public QObject {
    Q_OBJECT

    UiTest::Stage *m_stage = nullptr;
    // Backs m_store. cleanup resets it only after the store, so the store is never left without
    // its file.
    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    std::unique_ptr<WorkspaceStore> m_store;
    // The budget as seeded in init(). Tests that need another version either copy it or rewrite
    // the stored budget through a WorkspaceRecordWriter.
    Budget m_budget;
    // VR2501-0012, reported as 3.2 in the last version; VR2501-0013,
    // exported as 3.2; VR2501-0007 of another batch.
    Claim m_reported;
    Claim m_exported;
    Claim m_other;

    // Presents a sheet for m_budget with a fixed claim count of three. Approved and payable
    // default to 300 and changes to 0, so most tests only state the amount text. Most tests delete
    // the returned sheet themselves.
    TransferToPayoutSheet *openSheet(const QString &amount, Decimal approved = Decimal(300),
                                     Decimal payable = Decimal(300), int changes = 0)
    {
        TransferToPayoutArguments arguments;
        arguments.budget = m_budget;
        arguments.claimCount = 3;
        arguments.approvedTotal = approved;
        arguments.payoutTotal = payable;
        arguments.awaitingChanges = changes;
        arguments.amount = amount;
        return TransferToPayoutSheet::present(m_store.get(), arguments, m_stage);
    }

private slots:
    void initTestCase()
    {
        // Own settings keep the suite apart from other runs, and reduced motion lets sheets show
        // without waiting on animations.
        TestSupport::useOwnSettings(u"tst_TransferToPayoutSheet"_s);
        Animations::setReducedMotion(true);
    }

    void init()
    {
        // A shown, active 900x700 stage gives the sheet a window to present over, which the
        // isVisible checks and the screenshot grab rely on.
        m_stage = new UiTest::Stage;
        m_stage->resize(900, 700);
        m_stage->showActive();
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        m_store = m_file->openGuestStore();
        const PayeeProfile admin = Fixtures::person(u"admin"_s);
        m_budget = Fixtures::budget(u"Travel"_s);
        // The admin is written as the budget's administrator. failedTransferKeepsTheSheet clears
        // this list to make the store refuse the transfer.
        m_budget.administratorIDs = {admin.accountID};
        // Reported, and no longer collecting: ready to go into payout.
        m_budget.deadline = Clock::now().addingSeconds(-3600);
        // One report version together with the past deadline makes the batch reported and no
        // longer collecting.
        BatchReport report;
        report.versions = {ReportVersion{1, Date(1), admin.accountID, {}}};
        m_budget.report = report;
        m_reported = Fixtures::claim(admin, m_budget.id, ClaimStatus::approved);
        m_reported.refNo = u"VR2501-0012"_s;
        m_exported = Fixtures::claim(admin, m_budget.id, ClaimStatus::approved);
        m_exported.refNo = u"VR2501-0013"_s;
        // The random budget id is never written as a budget, so this claim belongs to a batch
        // other than m_budget.
        m_other = Fixtures::claim(admin, QUuid::createUuid(), ClaimStatus::approved);
        m_other.refNo = u"VR2501-0007"_s;
        // Another batch's claim comes first in the store with the same serial.
        Claim otherEight = Fixtures::claim(admin, m_other.budgetID, ClaimStatus::approved);
        otherEight.refNo = u"VR2501-0008"_s;
        Claim eight = Fixtures::claim(admin, m_budget.id, ClaimStatus::approved);
        eight.refNo = u"VR2502-0008"_s;
        WorkspaceRecordWriter writer(*m_store);
        writer.setProfile(admin);
        writer.setBudgets({m_budget});
        // The order of this list sets the order the store holds the claims in, which the "serial
        // of claims in both batches" row depends on.
        writer.setClaims({m_reported, m_exported, m_other, otherEight, eight});
    }

    void cleanup()
    {
        delete m_stage;
        m_stage = nullptr;
        m_store.reset();
        m_file.reset();
        Appearance::setOverride(std::nullopt);
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("text");
        // Each accepted row gives the canonical text of the parsed amount; for example "1,234.5"
        // loses its grouping comma and becomes 1234.5.
        QTest::addColumn<QString>("amount"); // empty: refused
        QTest::newRow("grouped") << u"1,234.5"_s << u"1234.5"_s;
        QTest::newRow("spaces around") << u" 88 "_s << u"88"_s;
        QTest::newRow("zero") << u"0"_s << u"0"_s;
        QTest::newRow("two decimals") << u"0.05"_s << u"0.05"_s;
        QTest::newRow("twelve digits") << u"123456789012"_s << u"123456789012"_s;
        QTest::newRow("three decimals") << u"12.345"_s << QString();
        QTest::newRow("exponent") << u"1e3"_s << QString();
        QTest::newRow("negative") << u"-5"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // Twelve digits are still accepted, while thirteen are refused, so this row marks the
        // upper limit.
        QTest::newRow("thirteen digits") << u"1234567890123"_s << QString();
        QTest::newRow("trailing point") << u"12."_s << QString();
    }
    void amounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, amount);
        const auto parsed = TransferToPayoutSheet::parseTransferAmount(text);
        // Whether parsing succeeded must match whether the row expects an amount; only then is the
        // canonical text compared.
        QCOMPARE(parsed.has_value(), !amount.isEmpty());
        if (parsed)
            QCOMPARE(parsed->toString(), amount);
    }

    // A refused amount shows the error under the field and in the footer,
    // and nothing reaches the store.
    void refusedAmountSendsNothing()
    {
        TransferToPayoutSheet *sheet = openSheet(u"12.345"_s);
        // Before any press the initial text is not checked, so the field shows no error even
        // though "12.345" has three decimals.
        QVERIFY(!sheet->amountField()->errorText()->message());
        // Clicking the footer's button goes through the same path a user takes, instead of calling
        // confirm() directly.
        sheet->footer()->confirmButton()->click();
        QCOMPARE(sheet->error(), TransferToPayoutSheet::amountError);
        QCOMPARE(sheet->amountField()->errorText()->message(),
                 std::optional(TransferToPayoutSheet::amountError));
        // transferredToPayoutAt stays unset, which shows that no transfer reached the store.
        QVERIFY(!m_store->budgets().first().transferredToPayoutAt);
        QVERIFY(sheet->isVisible());
        // The field's line follows the typing; the footer keeps what the
        // press ended with until the next press.
        sheet->setAmount(u"12.34"_s);
        // "12.34" is valid, so the field's error clears at once. The footer and error() still hold
        // amountError, and "-1" then brings the field's error back without a press.
        QVERIFY(!sheet->amountField()->errorText()->message());
        QCOMPARE(sheet->error(), TransferToPayoutSheet::amountError);
        QCOMPARE(sheet->footer()->error(), TransferToPayoutSheet::amountError);
        sheet->setAmount(u"-1"_s);
        QCOMPARE(sheet->amountField()->errorText()->message(),
                 std::optional(TransferToPayoutSheet::amountError));
        delete sheet;
    }

    void transfersTheTypedAmount()
    {
        // 1234.5 is more than both the approved total (300) and the payable total (250). The sheet
        // still sends it, so these totals do not cap the amount.
        TransferToPayoutSheet *sheet = openSheet(u"1,234.5"_s, Decimal(300), Decimal(250), 2);
        QSignalSpy finished(sheet, &TransferToPayoutSheet::transferFinished);
        sheet->confirm();
        // transferFinished arrives asynchronously; its first argument true reports success.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        const Budget &budget = m_store->budgets().first();
        QVERIFY(budget.transferredToPayoutAt);
        // The stored reportedAmount is the parsed typed text, not either of the totals given to
        // the sheet.
        QCOMPARE(budget.reportedAmount, Decimal::fromString(QByteArray("1234.5")));
        // The local file's snapshot is written after the store changes, so this check waits until
        // the saved copy carries the transfer too.
        QTRY_VERIFY(m_file->savedSnapshot() &&
                    m_file->savedSnapshot()->budgets.first().transferredToPayoutAt);
    }

    // Refused by the store without a text (the user does not administer
    // the batch): the fallback text, and the sheet can try again.
    void failedTransferKeepsTheSheet()
    {
        QList<Budget> budgets = m_store->budgets();
        budgets[0].administratorIDs.clear();
        WorkspaceRecordWriter(*m_store).setBudgets(budgets);
        // Removing any persistence error means the refusal carries no text of its own, and the
        // sheet shows failedText.
        m_store->setPersistenceError(std::nullopt);
        TransferToPayoutSheet *sheet = openSheet(u"100"_s);
        QSignalSpy finished(sheet, &TransferToPayoutSheet::transferFinished);
        sheet->confirm();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(sheet->error(), TransferToPayoutSheet::failedText);
        QVERIFY(sheet->isVisible());
        // After the failure the sheet is no longer busy and its confirm button is enabled again,
        // so the user can retry.
        QVERIFY(!sheet->isBusy());
        QVERIFY(sheet->footer()->confirmButton()->isEnabled());
        // An invalid amount typed afterwards marks the field, not the footer,
        // until the next press replaces the failure.
        sheet->setAmount(u"abc"_s);
        QCOMPARE(sheet->footer()->error(), TransferToPayoutSheet::failedText);
        QCOMPARE(sheet->amountField()->errorText()->message(),
                 std::optional(TransferToPayoutSheet::amountError));
        sheet->confirm();
        // This press fails on parsing before reaching the store, and it replaces failedText in the
        // footer.
        QCOMPARE(sheet->footer()->error(), TransferToPayoutSheet::amountError);
        delete sheet;
    }

    // The references the find field understands.
    void lookups_data()
    {
        // When withVersion is set, a report version maps the code 3.2 to m_reported. The export
        // always maps 3.2 to m_exported, so the two "3.2" rows show that the version's code wins
        // over the export's.
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("withVersion");
        QTest::addColumn<QString>("found"); // refNo, empty: nothing
        QTest::newRow("lower case with dash") << u"vr2501-0012"_s << false << u"VR2501-0012"_s;
        QTest::newRow("full number") << u"VR2501-0012"_s << false << u"VR2501-0012"_s;
        QTest::newRow("without VR") << u"2501-0012"_s << false << u"VR2501-0012"_s;
        // "12", "VR12" and "2501-0012" all reduce to serial 12 within this batch.
        QTest::newRow("serial only") << u"12"_s << false << u"VR2501-0012"_s;
        QTest::newRow("serial with spaces") << u"  12 \n"_s << false << u"VR2501-0012"_s;
        QTest::newRow("VR and serial") << u"VR12"_s << false << u"VR2501-0012"_s;
        QTest::newRow("another batch's claim") << u"VR2501-0007"_s << false << QString();
        QTest::newRow("serial of claims in both batches") << u"8"_s << false << u"VR2502-0008"_s;
        QTest::newRow("code of the last version") << u"3.2"_s << true << u"VR2501-0012"_s;
        QTest::newRow("code of the last export") << u"3.2"_s << false << u"VR2501-0013"_s;
        QTest::newRow("unknown code") << u"9.9"_s << true << QString();
        QTest::newRow("nothing typed") << QString() << false << QString();
        QTest::newRow("only spaces") << u"   "_s << false << QString();
        QTest::newRow("only VR") << u"VR-"_s << false << QString();
    }
    void lookups()
    {
        QFETCH(QString, query);
        QFETCH(bool, withVersion);
        QFETCH(QString, found);
        // The field gets this local copy rather than the stored budget, so report and export
        // changes need no store write.
        Budget budget = m_budget;
        ReportExport exported;
        exported.entries = {ReportEntry{m_exported.id, u"3.2"_s, u"Receipt"_s}};
        budget.lastExport = exported;
        // Removes the report version set up in init(), so "3.2" resolves through the export unless
        // the row adds a version.
        budget.report.reset();
        if (withVersion) {
            BatchReport report;
            report.versions = {
                ReportVersion{1, Date(1), QUuid(), {ReportEntry{m_reported.id, u"3.2"_s, {}}}}};
            budget.report = report;
        }
        QList<Claim> opened;
        // The callback records each claim the field opens; a found query must open exactly one.
        FindClaimField field(m_store.get(), budget,
                             [&](const Claim &claim) { opened.append(claim); });
        field.setQuery(query);
        QTest::keyClick(field.lineEdit(), Qt::Key_Return);
        QCOMPARE(field.isNotFound(), found.isEmpty());
        QCOMPARE(opened.size(), found.isEmpty() ? 0 : 1);
        if (!found.isEmpty())
            QCOMPARE(opened.first().refNo, std::optional(found));
        // The field keeps the query exactly as typed, spaces and case included, after Return.
        QCOMPARE(field.query(), query);
        // On a miss the tooltip switches from the usage hint to the not-found text.
        QCOMPARE(field.toolTip(),
                 found.isEmpty() ? u"没有找到这张单据"_s : u"按单据编号或上报编号查找"_s);
        // Any typing takes the red state away.
        QTest::keyClick(field.lineEdit(), Qt::Key_1);
        // Typing a single key clears the not-found state and shows the find button again.
        QVERIFY(!field.isNotFound());
        QVERIFY(field.findButton()->isVisibleTo(&field));
    }

    void screenshots()
    {
        // Runs only when a shots folder is configured. The invalid amount "abc" is pressed so that
        // both the field error and the footer error appear in the grab.
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        TransferToPayoutSheet *sheet = openSheet(u"abc"_s, Decimal(300), Decimal(250), 2);
        sheet->confirm();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        UiTest::saveShot(UiTest::grab(sheet), u"TransferToPayoutSheet-errors"_s);
        delete sheet;
    }
};

// A full application object is created because the sheet and field are widgets.
QTEST_MAIN(TestTransferToPayoutSheet)
#include "tst_TransferToPayoutSheet.moc"
