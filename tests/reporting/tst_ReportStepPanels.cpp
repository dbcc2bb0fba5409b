/*
 * Tests the report and transfer steps of a batch: the pending-count text, the report notice and
 * summary, the transfer step's labels and buttons, and the review shortcut. Most tests start from
 * batch(), change its budget or claims, and write them to a fresh WorkspaceStore with put(). They
 * then ask ReportSteps for a notice or summary, and refresh a ReportStep or TransferStep built on
 * the same store to check that the widget agrees. init pins the clock and writes the admin's
 * profile before every test. cleanup drops the store and then the clock.
 */
#include "model/BudgetRules.h"
#include "model/Formatters.h"
#include "reporting/ReportStepPanels.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"

#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// How the batch of a row is set up.
enum class Setup {
    // Each value names one row of reportNotices_data; reportNotices turns it into changes to the
    // batch's budget and claims before reading the notice.
    collecting,
    endsNow,
    endedEarlyAfterDeadline,
    pending,
    onlyChanges,
    noExport,
    returnedNoExport,
    returnedExportBefore,
    returnedNoReturnTime,
    emptyExport,
    exportedRejected,
    exportedDeleted,
    exportedSentBack,
    ready,
    reported,
};

// Seconds in an hour, passed to Date::addingSeconds to place deadlines, exports and returns around
// the pinned now.
const double hour = 3600;

} // namespace

// Lets Setup serve as a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(Setup)

class TestReportStepPanels : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::PinnedClock> m_clock;
    // Recreated in init, so records from one data row never reach the next.
    std::unique_ptr<WorkspaceStore> m_store;
    // The current user's profile; batch() makes it the administrator, and exportOf records it as
    // the exporter.
    PayeeProfile m_admin;

    // An administered batch whose collection ended an hour ago, with one
    // approved claim.
    std::pair<Budget, QList<Claim>> batch()
    {
        // A deadline an hour before now means collection has ended, so by default the report
        // notice only depends on exports and pending claims.
        Budget budget = Fixtures::budget(u"Travel"_s);
        budget.deadline = Clock::now().addingSeconds(-hour);
        budget.administratorIDs = {m_admin.accountID};
        // The single claim is already approved, so nothing is pending until a test adds claims or
        // changes its status.
        Claim claim =
            Fixtures::claim(Fixtures::person(u"mary"_s), budget.id, ClaimStatus::approved);
        return {budget, {claim}};
    }

    // Stamps the export with time at and the admin, with one entry per claim numbered 1.1, 1.2 and
    // so on in list order; an empty list gives an export with no entries.
    ReportExport exportOf(const QList<Claim> &claims, const Date &at)
    {
        ReportExport record;
        record.exportedAt = at;
        record.exportedBy = m_admin.accountID;
        int n = 1;
        for (const Claim &claim : claims)
            record.entries.append(ReportEntry{claim.id, u"1.%1"_s.arg(n++), u"Travel"_s});
        return record;
    }

    // Writes this budget and these claims into the store through one writer, so the step code that
    // is handed the store sees them; tests call it again after changing either.
    void put(const Budget &budget, const QList<Claim> &claims)
    {
        WorkspaceRecordWriter writer(*m_store);
        writer.setBudgets({budget});
        writer.setClaims(claims);
    }

private slots:
    void initTestCase()
    {
        // Settings under this test's own name, which reviewShortcutOpensTheInbox writes to through
        // QSettings.
        TestSupport::useOwnSettings(u"tst_ReportStepPanels"_s);
        Animations::setReducedMotion(true);
    }

    void init()
    {
        // Pinned before anything reads Clock::now(), so repeated calls give the same Date, and
        // strings built from formatDateTime(Clock::now()) match what the steps produce.
        m_clock = std::make_unique<TestSupport::PinnedClock>();
        m_store = std::make_unique<WorkspaceStore>(std::nullopt, true);
        m_admin = Fixtures::person(u"admin"_s);
        // reportSummaries expects this profile's name, Test User, when the admin is the reporter.
        WorkspaceRecordWriter(*m_store).setProfile(m_admin);
    }

    void cleanup()
    {
        // Released in reverse order of creation: the store first, then the pinned clock.
        m_store.reset();
        m_clock.reset();
    }

    void pendingTexts_data()
    {
        // Counts of claims waiting for review and for changes; when both are zero the expected
        // text is empty, not a sentence of zeros.
        QTest::addColumn<int>("review");
        QTest::addColumn<int>("changes");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << 3 << 1 << u"还有 3 张待审核、1 张待补件"_s;
        QTest::newRow("changes only") << 0 << 2 << u"还有 2 张待补件"_s;
        QTest::newRow("review only") << 1 << 0 << u"还有 1 张待审核"_s;
        QTest::newRow("none") << 0 << 0 << QString();
    }
    void pendingTexts()
    {
        QFETCH(int, review);
        QFETCH(int, changes);
        QFETCH(QString, text);
        QCOMPARE(ReportSteps::pendingText(review, changes), text);
    }

    // The report step's notice, which also decides whether "标记为已上报"
    // (or "重新上报") can be pressed.
    void reportNotices_data()
    {
        // hasNotice also predicts the report button: enabled exactly when there is no notice. The
        // collecting row's text is a placeholder, replaced in reportNotices because it includes
        // the deadline text.
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("hasNotice");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pendingActions");
        QTest::newRow("still collecting")
            << Setup::collecting << true << true << u"collecting"_s << false;
        // A deadline exactly at now counts as ended, so the notice moves on to the missing export.
        QTest::newRow("ends this very instant")
            << Setup::endsNow << true << false << u"请先导出报销包。"_s << false;
        // An early end stamped two hours after a deadline that has already passed changes nothing;
        // only the missing export remains.
        QTest::newRow("early end after the deadline is ignored")
            << Setup::endedEarlyAfterDeadline << true << false << u"请先导出报销包。"_s << false;
        // Only rows with pending claims expect warning and pendingActions to be true; export
        // problems give plain notices.
        QTest::newRow("review and changes pending")
            << Setup::pending << true << true
            << u"还有 1 张待审核、1 张待补件，全部处理完才能上报。"_s << true;
        QTest::newRow("two sent back") << Setup::onlyChanges << true << true
                                       << u"还有 2 张待补件，全部处理完才能上报。"_s << true;
        QTest::newRow("nothing exported")
            << Setup::noExport << true << false << u"请先导出报销包。"_s << false;
        QTest::newRow("returned, nothing exported")
            << Setup::returnedNoExport << true << false << u"修改后请先导出报销包。"_s << false;
        QTest::newRow("returned, exported before the return")
            << Setup::returnedExportBefore << true << false << u"修改后请先导出报销包。"_s << false;
        // With no returnedAt, the older export is accepted and no notice is raised.
        QTest::newRow("returned without a return time")
            << Setup::returnedNoReturnTime << false << false << QString() << false;
        QTest::newRow("empty export") << Setup::emptyExport << false << false << QString() << false;
        QTest::newRow("exported claim rejected")
            << Setup::exportedRejected << true << false
            << u"导出的单据中有尚未通过的，请重新导出。"_s << false;
        QTest::newRow("exported claim deleted")
            << Setup::exportedDeleted << true << false
            << u"导出的单据中有尚未通过的，请重新导出。"_s << false;
        // A sent-back exported claim gives the pending-claims notice, not the re-export one.
        QTest::newRow("exported claim sent back: pending first")
            << Setup::exportedSentBack << true << true << u"还有 1 张待补件，全部处理完才能上报。"_s
            << true;
        QTest::newRow("ready") << Setup::ready << false << false << QString() << false;
        // Reported gives no notice even though this row also moves the deadline into the future.
        QTest::newRow("reported") << Setup::reported << false << false << QString() << false;
    }
    void reportNotices()
    {
        QFETCH(Setup, setup);
        QFETCH(bool, hasNotice);
        QFETCH(bool, warning);
        QFETCH(QString, text);
        QFETCH(bool, pendingActions);
        auto [budget, claims] = batch();
        const Date now = Clock::now();
        // Marks the captured budget as returned, with one version reported five hours ago listing
        // all current claims, and returnedAt set to at.
        const auto returned = [&](std::optional<Date> at) {
            BatchReport report;
            report.state = BatchReport::State::returned;
            report.versions = {ReportVersion{1, now.addingSeconds(-5 * hour), m_admin.accountID,
                                             exportOf(claims, now).entries}};
            report.returnedAt = at;
            budget.report = report;
        };
        switch (setup) {
        case Setup::collecting:
            budget.deadline = now.addingSeconds(hour);
            // Built here from deadlineText(budget) so the expected text follows the deadline just
            // set an hour ahead.
            text =
                u"预算还在收集中（"_s + deadlineText(budget) + u"），截止或提前结束后才能上报。"_s;
            break;
        case Setup::endsNow:
            budget.deadline = now;
            break;
        case Setup::endedEarlyAfterDeadline:
            budget.endedEarlyAt = now.addingSeconds(2 * hour);
            break;
        case Setup::pending:
            // The approved claim is exported alone, and one submitted and one sent-back claim are
            // added: the 1 and 1 in the expected text.
            claims.append(Fixtures::claim(claims[0].payee, budget.id, ClaimStatus::submitted));
            claims.append(
                Fixtures::claim(claims[0].payee, budget.id, ClaimStatus::changesRequested));
            budget.lastExport = exportOf(claims.mid(0, 1), now);
            break;
        case Setup::onlyChanges:
            // Two sent-back claims and no export: the pending notice comes before the
            // missing-export one.
            for (int i = 0; i < 2; ++i)
                claims.append(
                    Fixtures::claim(claims[0].payee, budget.id, ClaimStatus::changesRequested));
            break;
        case Setup::noExport:
            break;
        case Setup::returnedNoExport:
            returned(now.addingSeconds(-hour));
            break;
        case Setup::returnedExportBefore:
            returned(now.addingSeconds(-hour));
            // Exported two hours ago but returned one hour ago, so the export is older than the
            // return and must be redone.
            budget.lastExport = exportOf(claims, now.addingSeconds(-2 * hour));
            break;
        case Setup::returnedNoReturnTime:
            returned(std::nullopt);
            // The export is nine hours old, older even than the five-hour version, yet with no
            // returnedAt it raises no notice.
            budget.lastExport = exportOf(claims, now.addingSeconds(-9 * hour));
            break;
        case Setup::emptyExport:
            budget.lastExport = exportOf({}, now);
            break;
        case Setup::exportedRejected:
            budget.lastExport = exportOf(claims, now);
            claims[0].status = ClaimStatus::rejected;
            break;
        case Setup::exportedDeleted:
            budget.lastExport = exportOf(claims, now);
            // The exported claim no longer exists in the store, which counts like an exported
            // claim that is not approved.
            claims.clear();
            break;
        case Setup::exportedSentBack:
            budget.lastExport = exportOf(claims, now);
            claims[0].status = ClaimStatus::changesRequested;
            break;
        case Setup::ready:
            budget.lastExport = exportOf(claims, now);
            break;
        // A report with one version and the default state stands for a reported batch.
        case Setup::reported: {
            BatchReport report;
            report.versions = {ReportVersion{1, now, m_admin.accountID, {}}};
            budget.report = report;
            budget.deadline = now.addingSeconds(hour);
            break;
        }
        }
        put(budget, claims);
        const std::optional<StepNotice> notice = ReportSteps::reportNotice(*m_store, budget);
        QCOMPARE(notice.has_value(), hasNotice);
        if (notice) {
            QCOMPARE(notice->text, text);
            QCOMPARE(notice->warning, warning);
            QCOMPARE(notice->pendingActions, pendingActions);
        }

        // The panel shows the same: the button follows the notice.
        ReportStep step(m_store.get(), {});
        step.refresh(budget, {}, QString());
        QCOMPARE(step.reportButton()->isEnabled(), !hasNotice);
        // The report button is hidden only once the batch is reported.
        QCOMPARE(step.reportButton()->isVisibleTo(&step), setup != Setup::reported);
    }

    void reportSummaries()
    {
        auto [budget, claims] = batch();
        put(budget, claims);
        // No lastExport yet gives the not-exported text.
        QCOMPARE(ReportSteps::reportSummary(*m_store, budget, {}), u"尚未导出报销包"_s);
        budget.lastExport = exportOf(claims, Clock::now());
        // The count 1 is the single entry that exportOf made from the one claim.
        QCOMPARE(ReportSteps::reportSummary(*m_store, budget, {}),
                 u"最近导出 "_s + formatDateTime(Clock::now()) + u"，1 张"_s);

        BatchReport report;
        budget.report = report;
        // A report with no versions gives an empty summary.
        QCOMPARE(ReportSteps::reportSummary(*m_store, budget, claims), QString());
        // A reporter matching no profile in the store appears under the generic administrator
        // wording rather than a name.
        const QUuid stranger = QUuid::createUuid();
        budget.report->versions = {ReportVersion{1, Clock::now(), stranger, {}}};
        QCOMPARE(ReportSteps::reportSummary(*m_store, budget, claims),
                 formatDateTime(Clock::now()) + u" 由 管理员 上报，1 张，合计 "_s +
                     formatHKD(claims[0].hkdAmount()));
        budget.report->versions[0].reportedBy = m_admin.accountID;
        QVERIFY(
            ReportSteps::reportSummary(*m_store, budget, claims).contains(u" 由 Test User 上报"_s));

        // The returned state replaces the reported line; once returnedAt is set it is prefixed
        // with that time.
        budget.report->state = BatchReport::State::returned;
        QCOMPARE(ReportSteps::reportSummary(*m_store, budget, claims),
                 u"上级要求修改，修改后导出报销包并重新上报"_s);
        budget.report->returnedAt = Clock::now();
        QCOMPARE(ReportSteps::reportSummary(*m_store, budget, claims),
                 formatDateTime(Clock::now()) + u" 上级要求修改，修改后导出报销包并重新上报"_s);
    }

    // The transfer step through its states: labels, the button and what
    // stands in its way.
    void transferStates()
    {
        auto [budget, claims] = batch();
        TransferStep step(m_store.get(), {});
        put(budget, claims);
        // The second argument is the number of approved claims; before any report the step is idle
        // and cannot transfer.
        step.refresh(budget, 1);
        QCOMPARE(step.label(), u"未开始"_s);
        QCOMPARE(step.tone(), StepTone::idle);
        QVERIFY(!step.transferButton()->isEnabled());

        BatchReport report;
        report.versions = {ReportVersion{1, Clock::now(), m_admin.accountID, {}}};
        budget.report = report;
        put(budget, claims);
        // One report version makes the step ready, with the button enabled and no content rows.
        step.refresh(budget, 1);
        QCOMPARE(step.label(), u"可转入"_s);
        QCOMPARE(step.tone(), StepTone::ready);
        QVERIFY(step.transferButton()->isEnabled());
        QVERIFY(step.content().isEmpty());

        // Nothing approved: information, not a warning.
        step.refresh(budget, 0);
        QCOMPARE(step.label(), u"等待处理"_s);
        QCOMPARE(step.tone(), StepTone::attention);
        QVERIFY(!step.transferButton()->isEnabled());
        auto notice = ReportSteps::transferNotice(*m_store, budget, 0);
        QVERIFY(notice && !notice->warning);
        QCOMPARE(notice->text, u"本批没有已通过的报销单。"_s);

        // A submitted claim makes the transfer notice a pending-claims warning.
        claims.append(Fixtures::claim(claims[0].payee, budget.id, ClaimStatus::submitted));
        put(budget, claims);
        notice = ReportSteps::transferNotice(*m_store, budget, 1);
        QVERIFY(notice && notice->warning && notice->pendingActions);
        QCOMPARE(notice->text, u"还有 1 张待审核，全部处理完才能转入待发放。"_s);

        // reportedAmount was never set, so the summary shows zero; undo stays enabled while there
        // are no payouts.
        budget.transferredToPayoutAt = Clock::now();
        step.refresh(budget, 1);
        QCOMPARE(step.label(), u"已转入"_s);
        QCOMPARE(step.summary(),
                 formatDate(Clock::now()) + u" 转入待发放，上报金额 "_s + formatHKD(Decimal(0)));
        QVERIFY(step.undoButton()->isEnabled());
        // Once a payout exists, undo is disabled and the step's content holds one row for it.
        Payout payout;
        payout.payeeID = claims[0].payee.accountID;
        payout.amount = Decimal(10);
        budget.payouts = {payout};
        step.refresh(budget, 1);
        QVERIFY(!step.undoButton()->isEnabled());
        QCOMPARE(step.content().size(), 1);

        // The report step cannot take a return while the batch is in payout.
        ReportStep reportStep(m_store.get(), {});
        reportStep.refresh(budget, claims, QString());
        QCOMPARE(reportStep.label(), u"已上报"_s);
        QVERIFY(!reportStep.returnButton()->isEnabled());
    }

    // "去审核" opens the inbox on this batch: scope, queue, then page.
    void reviewShortcutOpensTheInbox()
    {
        auto [budget, claims] = batch();
        claims.append(Fixtures::claim(claims[0].payee, budget.id, ClaimStatus::submitted));
        put(budget, claims);
        // Set to all first, so the check below proves that the click replaced it.
        QSettings().setValue(ReportSteps::approvalScopeKey, u"all"_s);
        int shown = 0;
        // One claim to review and none to change, so only the review button exists.
        PendingActions actions(m_store.get(), budget.id, 1, 0, [&] { ++shown; });
        QVERIFY(actions.reviewButton());
        QVERIFY(!actions.changesButton());
        actions.reviewButton()->click();
        // The scope is stored as budget: followed by the batch ID, uppercase and without braces.
        QCOMPARE(QSettings().value(ReportSteps::approvalScopeKey).toString(),
                 u"budget:"_s + budget.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(m_store->navigation().approvalQueueRequest(), ApprovalQueue::review);
        QCOMPARE(m_store->navigation().navigationRequest(), WorkspacePage::approvals);
        // The click leaves the callback passed to PendingActions uncalled.
        QCOMPARE(shown, 0);
    }
};

QTEST_MAIN(TestReportStepPanels)
#include "tst_ReportStepPanels.moc"
