/*
 * Checks how claims appear as rows: the status badge, the amount text and its mark, the row
 * content that ClaimListModel works out, the layout, height, painting and dividers drawn by
 * ClaimRowDelegate, pointer, keyboard and assistive access through ClaimListView, the claim-number
 * copy label, and the summary and payee panel texts. init() gives every test a fresh local
 * workspace file and guest store holding one member profile, two budgets and a group that holds
 * one of them, and cleanup() releases store, file, clock and appearance override in that order.
 * Models read from the store, either through claims passed to setClaims or through a query that
 * follows later WorkspaceRecordWriter changes. Widget tests put a ClaimListView on a UiTest::Stage
 * and find their spots with ClaimRowDelegate::layout, so presses and pixel reads land on the
 * toggle or on the row surface.
 */
#include "claims/ClaimAmount.h"
#include "claims/ClaimListModel.h"
#include "claims/ClaimNumberLabel.h"
#include "claims/ClaimPanels.h"
#include "claims/ClaimRowDelegate.h"
#include "claims/ClaimStatusBadge.h"
#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/Appearance.h"
#include "ui/MonospacedDigits.h"
#include "ui/UiTestSupport.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// Turns a decimal literal into test data; value() assumes the text parses, so pass only
// well-formed literals.
Decimal dec(const char *text)
{
    return Decimal::fromString(QByteArray(text)).value();
}
} // namespace

// Fixture shared by all the tests; fields are rebuilt by init() before each test function and each
// data row, so no test sees another's changes.
class TestClaimRows : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    // Opened from m_file, so cleanup() resets it before the file.
    std::unique_ptr<WorkspaceStore> m_store;
    // Written as the store's own profile; every claim made by claimIn belongs to it, which is why
    // payee rows are titled with its first and last name.
    PayeeProfile m_member;
    // A budget in no group, so its rows carry its full name and no group name.
    Budget m_plain;
    // The grouped budget: its name begins with the group's name, and row labels show only the part
    // after it.
    Budget m_batch;
    // Holds only m_batch after init(); a test may append budget IDs and write the group again.
    BudgetGroup m_group;

    // Claims made here default to an amount of 100 and the category Taxi; the toggle names and
    // accessible texts checked below are built from that category.
    Claim claimIn(const Budget &budget, ClaimStatus status, const char *amount = "100") const
    {
        Claim claim = Fixtures::claim(m_member, budget.id, status);
        claim.amount = dec(amount);
        claim.category = u"Taxi"_s;
        return claim;
    }

private slots:
    void initTestCase() { TestSupport::useOwnSettings(u"tst_ClaimRows"_s); }

    // Order matters: the clock is fixed before any data is made, and the store is opened before
    // the writers fill it with the profile, the budgets and the group.
    void init()
    {
        // A fixed now keeps every text that depends on the current date the same from run to run;
        // cleanup() hands the clock back.
        Clock::setNow(Date(850000000));
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        // On failure QVERIFY returns from init(), and the test function is not run against a
        // missing file.
        QVERIFY(m_file->isValid());
        m_member = Fixtures::person(u"member"_s);
        m_member.firstName = u"Mei"_s;
        m_member.lastName = u"Chan"_s;
        m_plain = Fixtures::budget(u"Software"_s);
        // The separator splits the group prefix from the label the rows show, as the budget-label
        // test confirms.
        m_batch = Fixtures::budget(u"Travel · March"_s);
        m_group = BudgetGroup();
        m_group.name = u"Travel"_s;
        // Only m_batch is listed, so m_plain stays ungrouped and its rows get no group name.
        m_group.budgetIDs = {m_batch.id};
        m_store = m_file->openGuestStore();
        WorkspaceRecordWriter(*m_store).setProfile(m_member);
        WorkspaceRecordWriter(*m_store).setBudgets({m_plain, m_batch});
        WorkspaceRecordWriter(*m_store).setGroups({m_group});
    }

    // The store goes before its file, and the global clock and appearance overrides are cleared so
    // the next test starts from defaults even if this one failed midway.
    void cleanup()
    {
        m_store.reset();
        m_file.reset();
        Clock::setNow(std::nullopt);
        Appearance::setOverride(std::nullopt);
    }

    // One row per status, giving the badge title and the palette role whose colour tints it.
    void badgeNamesEachStatus_data()
    {
        QTest::addColumn<ClaimStatus>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<PaletteRole>("role");
        QTest::newRow("draft") << ClaimStatus::draft << u"草稿"_s << PaletteRole::secondaryText;
        QTest::newRow("submitted") << ClaimStatus::submitted << u"审核中"_s << PaletteRole::accent;
        QTest::newRow("changes requested")
            << ClaimStatus::changesRequested << u"待补件"_s << PaletteRole::warning;
        QTest::newRow("approved") << ClaimStatus::approved << u"已通过"_s << PaletteRole::success;
        QTest::newRow("rejected") << ClaimStatus::rejected << u"未通过"_s << PaletteRole::danger;
    }

    // After the look itself is compared, the badge is drawn in both schemes and one pixel of its
    // fill is checked against the role's colour.
    void badgeNamesEachStatus()
    {
        QFETCH(ClaimStatus, status);
        QFETCH(QString, title);
        QFETCH(PaletteRole, role);
        QCOMPARE(claimStatusLook(status), (ClaimStatusLook{title, role}));

        // The fill is the text colour at 12 %, in both appearances.
        for (const Appearance::Scheme scheme :
             {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            Appearance::setOverride(scheme);
            ClaimStatusBadge badge(status);
            badge.resize(badge.sizeHint());
            QImage image(badge.size(), QImage::Format_ARGB32);
            // Starting fully transparent means the sampled alpha comes from the badge's fill
            // alone, not from a background under it.
            image.fill(Qt::transparent);
            badge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // x = 3 at half the height lies inside the rounded fill but left of the title text, so
            // the pixel holds only the fill.
            const QColor fill = image.pixelColor(3, badge.height() / 2);
            const QColor expected = Palette::color(role, scheme);
            // 0.12 ± 0.02 lets the alpha sit between 0.10 and 0.14, about 26 to 36 out of 255,
            // leaving room for rounding in the painter.
            QVERIFY2(std::abs(fill.alphaF() - 0.12) < 0.02, qPrintable(UiTest::describe(fill)));
            // Only the colour channels are compared with the role's colour, within a distance of
            // 6, since the alpha was checked on its own above.
            QVERIFY2(UiTest::near(QColor(fill.red(), fill.green(), fill.blue()), expected, 6),
                     qPrintable(UiTest::describe(fill)));
        }
    }

    // allowed is the cap given as text, with an empty string for no cap; receipt and marks are the
    // options passed in; shown is the figure expected and marked whether the amount carries a
    // mark. With the cap at 80 on an approved claim, 80 is shown, and on a receipt the HKD value
    // 123.45 is shown instead.
    void amountShowsTheRightFigureAndMark_data()
    {
        QTest::addColumn<ClaimStatus>("status");
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<bool>("marks");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("marked");
        // amount 100 × rate 1.2345 = 123.45
        QTest::newRow("capped claim, effective amount with mark")
            << ClaimStatus::approved << u"80"_s << false << true << u"80"_s << true;
        QTest::newRow("capped claim on the receipt: HKD value, never a mark")
            << ClaimStatus::approved << u"80"_s << true << true << u"123.45"_s << false;
        QTest::newRow("capped claim without marks")
            << ClaimStatus::approved << u"80"_s << false << false << u"80"_s << false;
        QTest::newRow("allowed amount of a draft does not count")
            << ClaimStatus::draft << u"80"_s << false << true << u"123.45"_s << false;
        QTest::newRow("uncapped claim")
            << ClaimStatus::submitted << u""_s << false << true << u"123.45"_s << false;
    }

    // Width and bold stay fixed and do not enter the expected values; only marks and receipt
    // change between rows.
    void amountShowsTheRightFigureAndMark()
    {
        QFETCH(ClaimStatus, status);
        QFETCH(QString, allowed);
        QFETCH(bool, receipt);
        QFETCH(bool, marks);
        QFETCH(QString, shown);
        QFETCH(bool, marked);
        Claim claim = claimIn(m_plain, status);
        claim.rate = dec("1.2345");
        // An empty allowed value leaves allowedAmount unset, which is the uncapped case.
        if (!allowed.isEmpty())
            claim.allowedAmount = Decimal::fromString(allowed).value();
        const ClaimAmountOptions options{
            .width = 120, .bold = true, .marks = marks, .receipt = receipt};
        // claimAmountText takes the receipt flag alone, and claimAmountMarked takes the full
        // options, so the figure and the mark are checked separately.
        QCOMPARE(claimAmountText(claim, receipt), formatHKD(Decimal::fromString(shown).value()));
        QCOMPARE(claimAmountMarked(claim, options), marked);
    }

    void amountFiguresAreOfOneWidth_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::newRow("regular") << false;
        QTest::newRow("semibold") << true;
    }

    // Amounts in a column line up: every figure takes the same width.
    void amountFiguresAreOfOneWidth()
    {
        QFETCH(bool, bold);
        const QFont font = ClaimAmount::font(bold);
        QVERIFY(hasMonospacedDigits(font));
        const QFontMetricsF metrics(font);
        // The two strings differ only in their digits, narrow ones against wide ones, so their
        // advances match only when every digit is drawn at one width.
        QCOMPARE(metrics.horizontalAdvance(u"HK$1,111.11"_s),
                 metrics.horizontalAdvance(u"HK$8,808.80"_s));
    }

    // A payee list shows a cap mark with a tooltip and leaves the amount unmarked; a member's own
    // list shows no cap mark and marks the amount only for a personal cap.
    void rowsOfAPayeeListCarryTheCapMarkInsteadOfTheAmount()
    {
        Claim personal = claimIn(m_plain, ClaimStatus::approved);
        // A cap of 60 under the amount of 100 makes this a personal cap.
        personal.allowedAmount = dec("60");
        Claim overTotal = claimIn(m_plain, ClaimStatus::submitted);
        // No allowed amount here, so only the over-total flag caps this claim, and it gets the
        // second tooltip text.
        overTotal.overBudgetTotal = true;

        ClaimListModel payees(m_store.get(), {.showsPayee = true});
        // The tester checks the model's signals and indexes as setClaims changes the rows, and
        // fails the test on any breach.
        QAbstractItemModelTester tester(&payees);
        payees.setClaims({personal, overTotal});
        QCOMPARE(payees.rowCount(), 2);
        const ClaimRowContent first = payees.contentAt(0);
        QCOMPARE(first.title, u"Mei Chan"_s);
        QCOMPARE(first.subtitle, u"Taxi"_s);
        QVERIFY(first.capMark);
        QCOMPARE(first.capTooltip, u"超出个人额度，按额度核定"_s);
        QVERIFY(!first.amountMarked);
        const ClaimRowContent second = payees.contentAt(1);
        QVERIFY(second.capMark);
        QCOMPARE(second.capTooltip, u"提交时超出预算总额，详情见报销单"_s);
        QVERIFY(!second.amountMarked);

        // Default options: no payee column, which is the member's own view.
        ClaimListModel own(m_store.get(), {});
        own.setClaims({personal, overTotal});
        QVERIFY(!own.contentAt(0).capMark);
        QVERIFY(own.contentAt(0).capped);
        QVERIFY(own.contentAt(0).amountMarked);
        // Capped by the total flag only: the tile is marked, the amount not.
        QVERIFY(own.contentAt(1).capped);
        QVERIFY(!own.contentAt(1).amountMarked);
    }

    // Covers all four label cases: grouped with prefix, grouped without prefix, ungrouped, and a
    // budget missing from the store.
    void budgetLabelsDropTheGroupPrefixAndNameDeletedBudgets()
    {
        // Its name lacks the group prefix, so the label keeps the whole name while the group name
        // is still given.
        Budget strayInGroup = Fixtures::budget(u"Conference"_s);
        m_group.budgetIDs.append(strayInGroup.id);
        // Budgets and groups are written again so the store knows the new budget and that it
        // belongs to the group.
        WorkspaceRecordWriter(*m_store).setBudgets({m_plain, m_batch, strayInGroup});
        WorkspaceRecordWriter(*m_store).setGroups({m_group});
        const Claim inBatch = claimIn(m_batch, ClaimStatus::submitted);
        const Claim inStray = claimIn(strayInGroup, ClaimStatus::submitted);
        const Claim inPlain = claimIn(m_plain, ClaimStatus::submitted);
        // This budget is never written to the store, so its row falls back to the deleted-budget
        // text and gets no group.
        const Claim inGone = claimIn(Fixtures::budget(u"Gone"_s), ClaimStatus::submitted);

        ClaimListModel model(m_store.get(), {.showsBudget = true});
        model.setClaims({inBatch, inStray, inPlain, inGone});
        QCOMPARE(model.contentAt(0).budgetName, u"March"_s);
        QCOMPARE(model.contentAt(0).groupName, u"Travel"_s);
        QCOMPARE(model.contentAt(1).budgetName, u"Conference"_s);
        QCOMPARE(model.contentAt(1).groupName, u"Travel"_s);
        QCOMPARE(model.contentAt(2).budgetName, u"Software"_s);
        QCOMPARE(model.contentAt(2).groupName, std::nullopt);
        QCOMPARE(model.contentAt(3).budgetName, u"已删除预算"_s);
        QCOMPARE(model.contentAt(3).groupName, std::nullopt);
    }

    // A draft has no submittedAt, so even with the second argument true its line holds only the
    // document date; with false the submission is left out even when present.
    void dateLineAddsTheSubmissionOnlyWhenThereIsOne()
    {
        Claim draft = claimIn(m_plain, ClaimStatus::draft);
        Claim submitted = claimIn(m_plain, ClaimStatus::submitted);
        submitted.submittedAt = Date(840000000);
        QCOMPARE(claimDateLine(draft, true), u"单据日期 "_s + formatDate(draft.documentDate));
        QCOMPARE(claimDateLine(submitted, true),
                 u"单据日期 "_s + formatDate(submitted.documentDate) + u"，提交于 "_s +
                     formatDate(*submitted.submittedAt));
        QCOMPARE(claimDateLine(submitted, false),
                 u"单据日期 "_s + formatDate(submitted.documentDate));
    }

    // Reads rows out of order and twice, then changes the store, to show that row content is
    // worked out on demand and worked out again after a change.
    void rowsAreWorkedOutWhenShownAndAgainAfterAChange()
    {
        QList<Claim> claims;
        for (int i = 0; i < 40; ++i) {
            // Even rows fall in m_plain and odd ones in m_batch, which the budget-name check
            // relies on; this holds only while the query keeps the written order.
            Claim claim = claimIn(i % 2 ? m_batch : m_plain, ClaimStatus::submitted);
            claim.documentDate = Date(800000000 + i * 43200.5);
            claim.submittedAt = Date(810000000 + i * 86400);
            claims.append(claim);
        }
        WorkspaceRecordWriter(*m_store).setClaims(claims);
        ClaimListModel model(m_store.get(),
                             {.showsPayee = true, .showsSubmission = true, .showsBudget = true});
        QAbstractItemModelTester tester(&model);
        model.setQuery([](const WorkspaceStore &store) { return store.claims(); });
        QCOMPARE(model.rowCount(), 40);
        // Row 39 is read first and again last, so a row read a second time must match the first
        // reading.
        for (const int row : {39, 0, 20, 39}) {
            const Claim &claim = model.claims().at(row);
            const ClaimRowContent &content = model.contentAt(row);
            QCOMPARE(content.claimID, claim.id);
            QCOMPARE(content.title, u"Mei Chan"_s);
            QCOMPARE(content.dateLine, claimDateLine(claim, true));
            QCOMPARE(content.budgetName, row % 2 ? u"March"_s : u"Software"_s);
            QCOMPARE(model.rowOf(claim.id), row);
        }
        // Rows read before a change of the store follow it.
        const QUuid first = model.claims().at(0).id;
        // Renaming the budget and writing it again must reach row 0 even though its content was
        // read before.
        m_plain.name = u"Hardware"_s;
        WorkspaceRecordWriter(*m_store).setBudgets({m_plain, m_batch});
        QCOMPARE(model.contentAt(0).budgetName, u"Hardware"_s);
        model.setNotes({{first, u"note"_s}});
        QCOMPARE(model.contentAt(0).note, u"note"_s);
        // Dropping the first claim moves every row up one: the old row 1, a m_batch claim, becomes
        // row 0, and the dropped ID no longer has a row.
        WorkspaceRecordWriter(*m_store).setClaims(claims.mid(1));
        QCOMPARE(model.rowCount(), 39);
        QCOMPARE(model.rowOf(first), -1);
        QCOMPARE(model.rowOf(claims.at(1).id), 0);
        QCOMPARE(model.contentAt(0).budgetName, u"March"_s);
    }

    // The model starts empty and gains the claim once the writer stores it, without setClaims
    // being called, because the query is run again.
    void modelFollowsTheStoreThroughItsQuery()
    {
        ClaimListModel model(m_store.get(), {});
        QAbstractItemModelTester tester(&model);
        model.setQuery([](const WorkspaceStore &store) { return store.claims(); });
        QCOMPARE(model.rowCount(), 0);
        const Claim claim = claimIn(m_plain, ClaimStatus::submitted);
        WorkspaceRecordWriter(*m_store).setClaims({claim});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0).data(ClaimListModel::ClaimIDRole).toUuid(), claim.id);
        // The accessible text joins the category, the status title and the HKD amount with
        // full-width commas.
        QCOMPARE(model.index(0).data(Qt::AccessibleTextRole).toString(),
                 u"Taxi，审核中，"_s + formatHKD(claim.hkdAmount()));
    }

    // The report code tuple holds the code, a text and a flag; each combination chooses a
    // different tooltip, and the toggle's name follows the selection.
    void reportCodesAndSelectionTexts()
    {
        const Claim claim = claimIn(m_plain, ClaimStatus::approved);
        ClaimListModel model(m_store.get(), {});
        model.setClaims({claim});
        model.setReportCodes({{claim.id, {u"3.2"_s, u"未通过"_s, true}}});
        model.setSelection(QSet<QUuid>{claim.id});
        const ClaimRowContent row = model.contentAt(0);
        // With the flag set, the tooltip says the claim is not reported this time, whatever the
        // text.
        QCOMPARE(row.codeTooltip(), u"本次不上报，上报编号空着不用"_s);
        QCOMPARE(row.toggleName(), u"取消选择 Taxi"_s);
        model.setReportCodes({{claim.id, {u"3.2"_s, u"未通过"_s, false}}});
        // Flag cleared with a text: the tooltip puts that text after a fixed prefix.
        QCOMPARE(model.contentAt(0).codeTooltip(), u"尚未重新通过：未通过"_s);
        model.setReportCodes({{claim.id, {u"3.2"_s, std::nullopt, false}}});
        // With neither, the plain code label is the tooltip.
        QCOMPARE(model.contentAt(0).codeTooltip(), u"上报编号"_s);
        model.setSelection(QSet<QUuid>{});
        QCOMPARE(model.contentAt(0).toggleName(), u"选择 Taxi"_s);
    }

    // The toggle and the rest of the row act as two separate buttons: a click on the toggle only
    // asks for a toggle, and a click on the surface only opens the claim.
    void clickingARowOpensItsClaimAndTheToggleOnlyToggles()
    {
        const Claim claim = claimIn(m_plain, ClaimStatus::submitted);
        UiTest::Stage stage;
        stage.resize(760, 200);
        auto *view = new ClaimListView(&stage);
        view->setGeometry(0, 0, 760, 200);
        ClaimListModel model(m_store.get(), {});
        model.setClaims({claim});
        // An empty set turns selection on with nothing chosen, which gives each row a toggle;
        // std::nullopt would take the toggles away.
        model.setSelection(QSet<QUuid>{});
        view->setClaimModel(&model);
        stage.showActive();
        QSignalSpy opened(view, &ClaimListView::openClaimRequested);
        QSignalSpy toggled(view, &ClaimListView::toggleRequested);
        const QRect rect = view->visualRect(model.index(0));
        // The layout is found for the same rect the view uses, so the centres computed here are
        // where the delegate paints the toggle and the surface.
        const ClaimRowDelegate::Layout layout =
            ClaimRowDelegate::layout(model.contentAt(0), rect, false);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, layout.toggle.center().toPoint());
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(opened.count(), 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, layout.surface.center().toPoint());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toUuid(), claim.id);

        // Each of the two acts only on a press that went down on it: one
        // that slips from the row onto the toggle, or back, does nothing.
        const auto slip = [&](const QPointF &from, const QPointF &to) {
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from.toPoint());
            QTest::mouseMove(view->viewport(), to.toPoint());
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to.toPoint());
        };
        // Both slips are tried, row to toggle and toggle to row, and neither count may change.
        slip(layout.surface.center(), layout.toggle.center());
        slip(layout.toggle.center(), layout.surface.center());
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(opened.count(), 1);

        // A disabled toggle does nothing, and its click opens nothing either.
        model.setSelectionDisabled({claim.id});
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, layout.toggle.center().toPoint());
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(opened.count(), 1);
    }

    // The current row is ringed only while the keyboard brought the focus
    // or moves it: the program placing it (a page opening) and a press of
    // the pointer show none.
    void theRingShowsForKeyboardFocusOnly()
    {
        // Two rows, so the Down arrow has a row to move to.
        const Claim first = claimIn(m_plain, ClaimStatus::draft);
        const Claim second = claimIn(m_plain, ClaimStatus::draft);
        UiTest::Stage stage;
        stage.resize(760, 300);
        auto *elsewhere = new QLineEdit(&stage);
        elsewhere->setGeometry(0, 260, 200, 30);
        auto *view = new ClaimListView(&stage);
        view->setGeometry(0, 0, 760, 250);
        ClaimListModel model(m_store.get(), {});
        model.setClaims({first, second});
        view->setClaimModel(&model);
        stage.showActive();
        const ClaimRowDelegate::Layout layout =
            ClaimRowDelegate::layout(model.contentAt(0), view->visualRect(model.index(0)), false);
        // A spot on the ring's line, clear of the row's contents.
        const QPoint ringSpot(int(std::floor(layout.surface.left())),
                              qRound(layout.surface.center().y()));
        const auto ringPixel = [&] {
            const QImage image = view->viewport()->grab().toImage();
            // The spot is scaled by the device pixel ratio because the grabbed image is in device
            // pixels.
            return image.pixel((QPointF(ringSpot) * image.devicePixelRatio()).toPoint());
        };
        const QRgb bare = ringPixel();

        // Focus set by the program makes row 0 current but draws no ring.
        view->setFocus(Qt::OtherFocusReason);
        QVERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex().row(), 0);
        QVERIFY(!view->showsFocus(0));
        QCOMPARE(ringPixel(), bare);

        // Focus is moved away first, since calling setFocus on a widget that already has focus
        // sends no focus-in event, and the Tab reason would never reach the view.
        elsewhere->setFocus(Qt::MouseFocusReason);
        view->setFocus(Qt::TabFocusReason);
        QVERIFY(view->showsFocus(0));
        QVERIFY(ringPixel() != bare);

        // A press takes the ring away; arrows bring it back on their row.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, ringSpot);
        // The release is far from the press spot, so it does not click the row; the press alone
        // must take the ring away while the view keeps focus.
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(750, 245));
        QVERIFY(view->hasFocus());
        QVERIFY(!view->showsFocus(0));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
        QVERIFY(view->showsFocus(1));

        // Focus taken by a click elsewhere and given back by the program
        // comes back without one.
        elsewhere->setFocus(Qt::MouseFocusReason);
        QVERIFY(!view->showsFocus(1));
        view->setFocus(Qt::OtherFocusReason);
        QVERIFY(!view->showsFocus(1));
    }

    // One row for each pair of target (toggle or row) and surface touch; the touch travels as an
    // int and is cast back in the test.
    void toggleAndRowWearTheSurfaceTints_data()
    {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<int>("touch");
        for (bool toggle : {true, false})
            for (UiTest::SurfaceTouch touch : UiTest::allSurfaceTouches())
                QTest::newRow(qPrintable((toggle ? u"toggle, "_s : u"row, "_s) +
                                         UiTest::surfaceTouchName(touch)))
                    << toggle << int(touch);
    }

    // The toggle and the row are two buttons: each takes the tints of its
    // own surface (soft under the pointer, strong while held down, also
    // dragged off), none while disabled, and the other stays clear.
    void toggleAndRowWearTheSurfaceTints()
    {
        QFETCH(bool, toggle);
        QFETCH(int, touch);
        const auto how = UiTest::SurfaceTouch(touch);
        // The hover tint shows at once, not eased in.
        Animations::setReducedMotion(true);
        // The guard turns reduced motion off again even when a failing check returns early.
        const auto motion = qScopeGuard([] { Animations::setReducedMotion(false); });
        const Claim claim = claimIn(m_plain, ClaimStatus::submitted);
        UiTest::Stage stage;
        stage.resize(760, 200);
        auto *view = new ClaimListView(&stage);
        view->setGeometry(0, 0, 760, 200);
        ClaimListModel model(m_store.get(), {});
        model.setClaims({claim});
        model.setSelection(QSet<QUuid>{});
        view->setClaimModel(&model);
        stage.showActive();
        const ClaimRowDelegate::Layout layout =
            ClaimRowDelegate::layout(model.contentAt(0), view->visualRect(model.index(0)), false);
        // Bare parts of each surface: above the toggle's symbol, left of the
        // row's tile.
        const QPoint toggleSpot(qRound(layout.toggle.center().x()),
                                qRound(layout.toggle.top() + 4));
        const QPoint rowSpot(qRound(layout.surface.left() + 5),
                             qRound(layout.surface.center().y()));
        const QPoint spot = toggle ? toggleSpot : rowSpot;
        const QPoint other = toggle ? rowSpot : toggleSpot;
        // A spot near the viewport's right edge and below the row, where resting the pointer
        // touches neither surface.
        const QPoint away(view->viewport()->width() - 2, 190);
        QWidget *viewport = view->viewport();
        // The idle colours are taken with the pointer at rest away from both surfaces.
        UiTest::touchSurface(viewport, away, away, UiTest::SurfaceTouch::rest);
        const QColor idle = UiTest::pixelOf(viewport, spot);
        const QColor otherIdle = UiTest::pixelOf(viewport, other);
        // The toggle is disabled through the model for this claim alone, and the row by disabling
        // the whole view.
        if (how == UiTest::SurfaceTouch::disabled) {
            if (toggle)
                model.setSelectionDisabled({claim.id});
            else
                view->setEnabled(false);
        }
        UiTest::touchSurface(viewport, spot, away, how);
        // The touched spot must carry the tint for this touch, and the other surface none.
        QVERIFY(UiTest::showsTint(viewport, spot, idle, UiTest::surfaceTintFor(how)));
        QVERIFY(UiTest::showsTint(viewport, other, otherIdle, 0));
        // The pointing hand over what can be pressed.
        if (how == UiTest::SurfaceTouch::hovered || how == UiTest::SurfaceTouch::disabled)
            QCOMPARE(viewport->cursor().shape(), how == UiTest::SurfaceTouch::hovered
                                                     ? Qt::PointingHandCursor
                                                     : Qt::ArrowCursor);
        // Ends the touch started above, so no press or hover is left on the stage.
        UiTest::letGoSurface(viewport, spot, away, how);
    }

    // The painted rows reach assistive technology: each row is a list item,
    // its selection toggle a check box named as the Part says, which can be
    // pressed, and a payee row's cap mark a picture named "超出额度".
    void assistiveTechnologyReadsTogglesAndCapMarks()
    {
        // A cap of 60 under 100 on an approved claim gives this payee row a cap mark and so a
        // second accessible child.
        Claim capped = claimIn(m_plain, ClaimStatus::approved);
        capped.allowedAmount = dec("60");
        const Claim plain = claimIn(m_plain, ClaimStatus::submitted);
        UiTest::Stage stage;
        stage.resize(760, 300);
        auto *view = new ClaimListView(&stage);
        view->setGeometry(0, 0, 760, 300);
        view->setAccessibleName(u"报销记录"_s);
        // Payee rows, so the capped row exposes a cap mark; selection is on with nothing chosen,
        // so every row has a toggle.
        ClaimListModel model(m_store.get(), {.showsPayee = true});
        model.setClaims({capped, plain});
        model.setSelection(QSet<QUuid>{});
        view->setClaimModel(&model);
        stage.showActive();
        QSignalSpy toggled(view, &ClaimListView::toggleRequested);
        QSignalSpy opened(view, &ClaimListView::openClaimRequested);

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), u"报销记录"_s);
        QCOMPARE(list->childCount(), 2);
        QAccessibleInterface *row = list->child(0);
        QVERIFY(row);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QVERIFY(row->text(QAccessible::Name).startsWith(u"Mei Chan"_s));
        QCOMPARE(list->indexOfChild(row), 0);
        QCOMPARE(row->parent(), list);
        QCOMPARE(row->childCount(), 2);

        QAccessibleInterface *toggle = row->child(0);
        QCOMPARE(toggle->role(), QAccessible::CheckBox);
        QCOMPARE(toggle->text(QAccessible::Name), u"选择 Taxi"_s);
        QVERIFY(toggle->state().checkable);
        QVERIFY(!toggle->state().checked);
        QVERIFY(row->rect().contains(toggle->rect()));
        // Hit-testing at the toggle's centre must return the toggle itself and not the row.
        QCOMPARE(row->childAt(toggle->rect().center().x(), toggle->rect().center().y()), toggle);
        QAccessibleActionInterface *press = toggle->actionInterface();
        QVERIFY(press);
        // The toggle action asks for a toggle of its own row's claim and opens nothing.
        press->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(toggled.at(0).at(0).toUuid(), capped.id);
        QCOMPARE(opened.count(), 0);

        QAccessibleInterface *mark = row->child(1);
        QCOMPARE(mark->role(), QAccessible::Graphic);
        QCOMPARE(mark->text(QAccessible::Name), u"超出额度"_s);
        QCOMPARE(mark->text(QAccessible::Description), u"超出个人额度，按额度核定"_s);
        // The second row is not capped: only its toggle.
        QCOMPARE(list->child(1)->childCount(), 1);

        // Once selected, the toggle says so.
        model.setSelection(QSet<QUuid>{capped.id});
        // Row and toggle are read again through the list after the selection changes, so the
        // checks see the new state rather than an interface obtained before it.
        row = list->child(0);
        QCOMPARE(row->child(0)->text(QAccessible::Name), u"取消选择 Taxi"_s);
        QVERIFY(row->child(0)->state().checked);
        // A disabled toggle cannot be pressed.
        model.setSelectionDisabled({capped.id});
        QVERIFY(list->child(0)->child(0)->state().disabled);
        // A disabled toggle offers no actions, so assistive tools cannot press it.
        QVERIFY(list->child(0)->child(0)->actionInterface()->actionNames().isEmpty());

        // Pressing the row opens its claim.
        list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toUuid(), plain.id);

        // Without selection the rows have no toggle.
        model.setSelection(std::nullopt);
        QCOMPARE(list->child(1)->childCount(), 0);
    }

    // lines tells, for each of three rows, whether a divider is drawn under it; betweenRows leaves
    // the last row without one.
    void dividers_data()
    {
        QTest::addColumn<int>("dividers");
        QTest::addColumn<QList<bool>>("lines"); // under each of three rows
        QTest::newRow("none") << int(ClaimRowDelegate::Dividers::none)
                              << QList<bool>{false, false, false};
        QTest::newRow("between rows")
            << int(ClaimRowDelegate::Dividers::betweenRows) << QList<bool>{true, true, false};
        QTest::newRow("after every row")
            << int(ClaimRowDelegate::Dividers::afterEveryRow) << QList<bool>{true, true, true};
    }

    void dividers()
    {
        QFETCH(int, dividers);
        QFETCH(QList<bool>, lines);
        UiTest::Stage stage;
        stage.resize(760, 400);
        auto *view = new ClaimListView(&stage);
        view->setGeometry(0, 0, 760, 400);
        view->rowDelegate()->setDividers(ClaimRowDelegate::Dividers(dividers));
        ClaimListModel model(m_store.get(), {});
        model.setClaims({claimIn(m_plain, ClaimStatus::submitted),
                         claimIn(m_plain, ClaimStatus::draft),
                         claimIn(m_plain, ClaimStatus::approved)});
        view->setClaimModel(&model);
        stage.showActive();
        const QImage shot = stage.grab().toImage();
        for (int row = 0; row < 3; ++row) {
            const QRect rect = view->visualRect(model.index(row));
            // x = 300 on the row's bottom pixel line, mapped into stage coordinates, because the
            // shot is of the whole stage.
            const QPoint bottom = view->viewport()->mapTo(&stage, QPoint(300, rect.bottom()));
            // The gap above the line is plain background.
            const QColor line = shot.pixelColor(bottom * shot.devicePixelRatio());
            const QColor gap = shot.pixelColor((bottom - QPoint(0, 1)) * shot.devicePixelRatio());
            // The pixel under the row differs from the plain gap above it only where a divider is
            // drawn.
            QCOMPARE(line != gap, lines.at(row));
        }
    }

    // At width 700, compact rows are no taller than full ones, and a note adds height but stops at
    // two lines.
    void compactRowsAreShorterAndNotesWrapToTwoLines()
    {
        const Claim claim = claimIn(m_plain, ClaimStatus::submitted);
        ClaimListModel full(m_store.get(), {.showsBudget = true});
        full.setClaims({claim});
        ClaimListModel compact(m_store.get(), {.compact = true});
        compact.setClaims({claim});
        QVERIFY(ClaimRowDelegate::rowHeight(compact.contentAt(0), 700) <=
                ClaimRowDelegate::rowHeight(full.contentAt(0), 700));

        ClaimListModel noted(m_store.get(), {.showsBudget = true});
        noted.setClaims({claim});
        noted.setNotes({{claim.id, QString(u"Please check this claim again. "_s).repeated(20)}});
        const int twoLines = ClaimRowDelegate::rowHeight(noted.contentAt(0), 700);
        // Four times as much text as the note before, yet the height stays the same, so the note
        // is clipped at two lines.
        noted.setNotes({{claim.id, QString(u"Please check this claim again. "_s).repeated(80)}});
        QCOMPARE(ClaimRowDelegate::rowHeight(noted.contentAt(0), 700), twoLines);
        QVERIFY(twoLines > ClaimRowDelegate::rowHeight(full.contentAt(0), 700));
    }

    void modelHeightsMatchTheMadeRows_data()
    {
        QTest::addColumn<bool>("showsPayee");
        QTest::addColumn<bool>("showsBudget");
        QTest::addColumn<bool>("showsDocumentDate");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("codes");
        QTest::addColumn<bool>("selection");
        QTest::newRow("member rows") << false << false << true << false << false << false;
        QTest::newRow("no meta line") << false << false << false << false << false << false;
        QTest::newRow("budget labels only") << false << true << false << false << false << false;
        QTest::newRow("payee rows with cap marks")
            << true << true << true << false << false << false;
        QTest::newRow("compact") << false << false << true << true << false << false;
        QTest::newRow("codes and toggles") << true << false << true << false << true << true;
    }
    // Claims vary so that every part of a row is covered: budgets with and without a group, all
    // five statuses, caps, missing categories, and notes of several kinds.
    void modelHeightsMatchTheMadeRows()
    {
        // Lists fit their height from the model's heights, which skip the
        // rows' texts; they must be what the delegate finds for the rows.
        QFETCH(bool, showsPayee);
        QFETCH(bool, showsBudget);
        QFETCH(bool, showsDocumentDate);
        QFETCH(bool, compact);
        QFETCH(bool, codes);
        QFETCH(bool, selection);
        QList<Claim> claims;
        QHash<QUuid, QString> notes;
        const QStringList noteTexts{QString(), u"审核意见：请补充材料，收据不清楚"_s, u"   "_s,
                                    u"审核意见："_s + QString(u"Receipt unclear. "_s).repeated(3)};
        for (int i = 0; i < 20; ++i) {
            // i % 3 == 0 puts a claim in m_batch; every fourth claim is 9000 capped at 50, and
            // every sixth has no category.
            Claim claim = claimIn(i % 3 ? m_plain : m_batch, allClaimStatuses().at(i % 5),
                                  i % 4 == 0 ? "9000" : "100");
            if (i % 4 == 0)
                claim.allowedAmount = dec("50");
            claim.category = i % 6 == 0 ? std::optional<QString>() : u"Taxi"_s;
            claims.append(claim);
            // i % 7 % 4 picks the note: i = 7 gives 0, no note; i = 9 gives 2, a note of spaces
            // only, which is still inserted because it is not empty; i = 3 gives the long note.
            if (const QString &note = noteTexts.at(i % 7 % 4); !note.isEmpty())
                notes.insert(claim.id, note);
        }
        ClaimListModel model(m_store.get(), {.showsPayee = showsPayee,
                                             .showsBudget = showsBudget,
                                             .compact = compact,
                                             .showsDocumentDate = showsDocumentDate});
        model.setClaims(claims, notes);
        // One row gets a report code, and with selection on, one row is selected and another
        // unselectable, so toggles of each kind are measured.
        if (codes)
            model.setReportCodes({{claims.at(1).id, {u"1.1"_s, std::nullopt, false}}});
        if (selection) {
            model.setSelection(QSet<QUuid>{claims.at(2).id});
            model.setUnselectable({claims.at(3).id});
        }
        // Across widths where the notes go from two lines to one.
        for (int width = 400; width <= 1000; width += 5) {
            for (int row = 0; row < model.rowCount(); ++row)
                QCOMPARE(model.rowHeight(row, width),
                         ClaimRowDelegate::rowHeight(model.contentAt(row), width));
        }
    }

    void claimNumberIsCopiedAndConfirmedForAMoment()
    {
        // The clipboard starts with other text, so finding the claim number there afterwards
        // proves the click copied it.
        QGuiApplication::clipboard()->setText(u"earlier"_s);
        UiTest::Stage stage;
        auto *label = new ClaimNumberLabel(u"VR2503-0007"_s, &stage);
        label->move(10, 10);
        stage.showActive();
        QCOMPARE(label->chip()->symbolName(), u"doc.on.doc"_s);
        QCOMPARE(UiTest::accessibleNameOf(label->chip()), u"复制单据编号 VR2503-0007"_s);
        QTest::mouseClick(label->chip(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"VR2503-0007"_s);
        QVERIFY(label->isCopied());
        QCOMPARE(label->chip()->symbolName(), u"checkmark"_s);
        QCOMPARE(label->chip()->toolTip(), u"已复制"_s);
        // QTRY polls until the copied state ends on its own, failing after 3000 ms; the tooltip
        // then returns to its copy prompt.
        QTRY_VERIFY_WITH_TIMEOUT(!label->isCopied(), 3000);
        QCOMPARE(label->chip()->toolTip(), u"点击复制单据编号"_s);
    }

    // A foreign-currency claim gains rate and submission rows and, when capped both ways, two
    // warnings; a plain HKD draft gets neither.
    void summaryPanelTextsFollowTheClaim()
    {
        Claim claim = claimIn(m_plain, ClaimStatus::approved);
        claim.currency = u"USD"_s;
        claim.rate = dec("7.8");
        claim.allowedAmount = dec("500");
        claim.overBudgetTotal = true;
        claim.submittedAt = Date(840000000);
        ClaimEvent resubmitted;
        resubmitted.action = u"补件后重新提交"_s;
        resubmitted.date = Date(845000000);
        // One history event, which gives the field rows their most-recent-submission entry after
        // the submission time.
        claim.history = QList<ClaimEvent>{resubmitted};
        const auto rows = claimFieldRows(claim);
        QStringList labels;
        for (const auto &[label, value] : rows)
            labels.append(label);
        QCOMPARE(labels, (QStringList{u"类别"_s, u"单据日期"_s, u"提交时间"_s, u"最近提交"_s,
                                      u"单据金额"_s, u"汇率"_s}));
        // The document amount is shown in the claim's own currency, 100 in USD, with the rate on
        // the next row.
        QCOMPARE(rows.at(4).second, u"USD 100"_s);
        QCOMPARE(rows.at(5).second, u"7.8"_s);
        const QStringList warnings = claimCapWarnings(claim);
        QCOMPARE(warnings.size(), 2);
        QCOMPARE(warnings.at(0), u"提交时超出本预算总额"_s);
        // The over-total warning comes first, then the personal-cap warning built from
        // amountSummaryText.
        QCOMPARE(warnings.at(1), amountSummaryText(claim) + u"，超出个人额度的部分不予报销"_s);

        Claim hkd = claimIn(m_plain, ClaimStatus::draft);
        QStringList hkdLabels;
        for (const auto &[label, value] : claimFieldRows(hkd))
            hkdLabels.append(label);
        QCOMPARE(hkdLabels, (QStringList{u"类别"_s, u"单据日期"_s, u"单据金额"_s}));
        QVERIFY(claimCapWarnings(hkd).isEmpty());
    }

    // Cleared values mostly show a dash, and the number's label follows the number that is set.
    void payeeRowsNameTheNumberAndDashEmptyValues()
    {
        PayeeProfile staff = m_member;
        staff.studentNumber = u"123456"_s;
        staff.lastName.clear();
        staff.phone.clear();
        staff.fpsName.clear();
        const auto rows = payeeDetailRows(staff);
        QCOMPARE(rows.at(1), (std::pair{u"姓（英文）"_s, u"—"_s}));
        QCOMPARE(rows.at(2), (std::pair{u"教职工编号"_s, u"123456"_s}));
        QCOMPARE(rows.at(3), (std::pair{u"FPS 手机号码"_s, u"—"_s}));
        QCOMPARE(rows.at(4), (std::pair{u"FPS 收款姓名"_s, u"—"_s}));
        PayeeProfile student = m_member;
        student.firstName.clear();
        const auto studentRows = payeeDetailRows(student);
        // A cleared first name is shown as an empty string, not as a dash.
        QCOMPARE(studentRows.at(0), (std::pair{u"名（英文）"_s, QString()}));
        QCOMPARE(studentRows.at(2).first, u"学生编号"_s);
        QCOMPARE(studentRows.at(3).second, u"+852 91234567"_s);
    }

    // Rows look payees up by account id: the profile is the one the list of
    // people gives first, whatever the members' order, repeats and shared ids.
    void profilesByAccountAreTheListsFirsts_data()
    {
        QTest::addColumn<bool>("sharedAccount");
        QTest::newRow("one username per account") << false;
        QTest::newRow("two usernames share an account") << true;
    }
    // Writes members with a repeated account and with the user's own account under an older
    // profile, then requires profilesByAccount to keep, for each account, the first profile
    // allProfiles gives.
    void profilesByAccountAreTheListsFirsts()
    {
        QFETCH(bool, sharedAccount);
        PayeeProfile zoe = Fixtures::person(u"zoe"_s);
        zoe.firstName = u"Zoe"_s;
        PayeeProfile ann = Fixtures::person(u"ann"_s);
        ann.firstName = u"Ann"_s;
        if (sharedAccount)
            ann.accountID = zoe.accountID;
        PayeeProfile zoeRenamed = zoe;
        zoeRenamed.lastName = u"Later"_s;
        // The user is listed among the members too, with an older profile.
        PayeeProfile meBefore = m_member;
        meBefore.lastName = u"Before"_s;
        // zoe and zoeRenamed share one account, as does meBefore with m_member.
        WorkspaceRecordWriter(*m_store).setMembers({zoe, meBefore, ann, zoeRenamed});

        QHash<QUuid, PayeeProfile> expected;
        for (const PayeeProfile &person : m_store->allProfiles()) {
            if (!expected.contains(person.accountID))
                expected.insert(person.accountID, person);
        }
        QCOMPARE(m_store->profilesByAccount(), expected);
        // The user's current last name wins over the older member profile, so allProfiles lists
        // the store's own profile before the members.
        QCOMPARE(expected.value(m_member.accountID).lastName, m_member.lastName);
        // With a shared account the Ann profile wins, which holds only if allProfiles lists it
        // before zoe, whatever order the members were written in.
        QCOMPARE(expected.value(zoe.accountID).firstName, sharedAccount ? u"Ann"_s : u"Zoe"_s);
    }

    // Saves pictures of rows in every status, for both schemes and for member and payee lists; it
    // runs only when a shots folder is set.
    void rowsScreenshot()
    {
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");
        QList<Claim> claims;
        const ClaimStatus statuses[] = {ClaimStatus::draft, ClaimStatus::submitted,
                                        ClaimStatus::changesRequested, ClaimStatus::approved,
                                        ClaimStatus::rejected};
        for (const ClaimStatus status : statuses) {
            // The approved claim goes in the grouped budget and is capped at 200, below the 245.5
            // it claims, so its amount shows the cap.
            Claim claim =
                claimIn(status == ClaimStatus::approved ? m_batch : m_plain, status, "245.5");
            claim.submittedAt = Date(840000000);
            if (status == ClaimStatus::approved)
                claim.allowedAmount = dec("200");
            claims.append(claim);
        }
        for (const Appearance::Scheme scheme :
             {Appearance::Scheme::light, Appearance::Scheme::dark}) {
            Appearance::setOverride(scheme);
            // The payee list also shows one selected row and a note, so those parts appear in its
            // pictures.
            for (const bool payees : {false, true}) {
                UiTest::Stage stage;
                stage.resize(760, 420);
                auto *view = new ClaimListView(&stage);
                view->setGeometry(0, 0, 760, 420);
                ClaimListModel model(
                    m_store.get(),
                    {.showsPayee = payees, .showsSubmission = true, .showsBudget = true});
                model.setClaims(claims);
                if (payees) {
                    model.setSelection(QSet<QUuid>{claims.first().id});
                    model.setNotes({{claims.at(2).id, u"Possible duplicate of another claim."_s}});
                }
                view->setClaimModel(&model);
                stage.showActive();
                // All five claims must be rows before the shot is taken.
                QVERIFY(view->model()->rowCount() == 5);
                UiTest::saveShot(UiTest::grab(&stage),
                                 u"claim-rows-%1-%2"_s.arg(
                                     payees ? u"payees"_s : u"member"_s,
                                     scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s));
            }
        }
    }
};

QTEST_MAIN(TestClaimRows)
#include "tst_ClaimRows.moc"
