/*
 * Qt Test suite for the member spending widgets: donut hit testing, hover and selection state, the
 * two buttons in each list row, the accessibility tree, how a new summary affects state, the
 * budget usage bar's status text, and the member limits panel, with optional screenshots at the
 * end. Each test builds a SpendingSummary from fixture claims tied to one shared budget ID. It
 * hands the summary to MemberSpendingChart, BudgetUsageBar or MemberLimitsPanel, drives the widget
 * through QTest input, accessibility actions or direct setters, and checks the state the widget
 * reports. initTestCase turns reduced motion on once before all tests. cleanup clears the
 * appearance override that screenshots sets, so a forced scheme does not carry into later rows.
 */
#include "../ui/UiTestSupport.h"
#include "claims/ClaimAllowance.h"
#include "ledger/MemberSpendingChart.h"
#include "ledger/SpendingPanels.h"
#include "model/Formatters.h"
#include "session/GuestWorkspace.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/Appearance.h"
#include "ui/Headings.h"
#include "ui/InteractiveSurface.h"
#include "ui/TextLink.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// One budget ID per run: every claim made by spend belongs to it, and each summary is built with
// {budgetID} as its scope, so these claims are always in scope.
const QUuid budgetID = QUuid::createUuid();

// Builds a claim of the given status (approved unless stated) for a fixture person, with a
// whole-number amount. The payee's name is reduced to the username alone with no last name, so any
// name the widgets show comes only from it.
Claim spend(const QString &username, int amount, ClaimStatus status = ClaimStatus::approved)
{
    Claim claim = Fixtures::claim(Fixtures::person(username), budgetID, status);
    claim.amount = Decimal(amount);
    claim.payee.firstName = username;
    claim.payee.lastName.clear();
    return claim;
}

// The point of the donut's ring at `fraction` of the way round, clockwise
// from twelve o'clock.
QPoint ringPoint(const SpendingDonut *donut, double fraction)
{
    // Radius is 85% of half the shorter side, which puts the point on the ring rather than in the
    // hole. For example, a 300x200 donut gives r = 85.
    const double r = std::min(donut->width(), donut->height()) / 2.0 * 0.85;
    // Screen y grows downward, so x adds sin and y subtracts cos to go clockwise from the top. For
    // example, fraction 0.25 gives angle π/2, the point (cx + r, cy), which is three o'clock.
    const double angle = fraction * 2 * std::numbers::pi;
    return QPoint(int(donut->width() / 2.0 + r * std::sin(angle)),
                  int(donut->height() / 2.0 - r * std::cos(angle)));
}

} // namespace

// Widget tests for the spending chart, usage bar and limits panel. Data-driven rows pass enums as
// int or bool columns and convert them back inside each test.
class TestSpendingCharts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setReducedMotion(true); }
    void cleanup() { Appearance::setOverride(std::nullopt); }
    void ringMapsAnglesToSlices();
    void hoverAndSelection();
    void othersFocus();
    void summaryChangeClearsAGoneSelection();
    void chartTellsAssistiveTechnology_data();
    void chartTellsAssistiveTechnology();
    void keyboardKeepsItsRowAcrossSummaries();
    void rowButtonsWearTheSurfaceTints_data();
    void rowButtonsWearTheSurfaceTints();
    void rowButtonsActOnlyWhereThePressWentDown_data();
    void rowButtonsActOnlyWhereThePressWentDown();
    void usageBarStatus_data();
    void usageBarStatus();
    void limitsPanel();
    void limitsPanelFiguresOfEveryMember();
    void screenshots_data();
    void screenshots();
};

// amy 100 and bob 50 give a total of 150. Going round the ring, amy covers values [0, 100) and bob
// covers [100, 150). valueAtAngle maps a full turn onto that total, so 2π·2/3 gives 100.
void TestSpendingCharts::ringMapsAnglesToSlices()
{
    MemberSpendingChart chart(
        SpendingSummary::build({spend(u"amy"_s, 100), spend(u"bob"_s, 50)}, {budgetID}), true);
    const SpendingDonut *donut = chart.donut();
    // Twelve o'clock is the start of the first slice; two thirds round is
    // exactly the boundary, which belongs to the second.
    QCOMPARE(donut->valueAtAngle(0), 0.0);
    QCOMPARE(
        sliceMemberID(donut->valueAtAngle(2 * std::numbers::pi * 2 / 3), chart.summary().members),
        u"bob"_s);
    // The widget centre is the donut's hole and the corner (0,0) lies outside the ring. Neither
    // point maps to a value, whereas a quarter turn on the ring does.
    QCOMPARE(donut->valueAt(QPointF(donut->width() / 2.0, donut->height() / 2.0)), std::nullopt);
    QCOMPARE(donut->valueAt(QPointF(0, 0)), std::nullopt);
    QVERIFY(donut->valueAt(ringPoint(donut, 0.25)));
}

// amy has 100 approved and bob has 50 still submitted. With nothing hovered or selected, the
// centre shows the "used" label and the full 150, and the show-all link stays hidden until
// something is selected.
void TestSpendingCharts::hoverAndSelection()
{
    MemberSpendingChart chart(
        SpendingSummary::build({spend(u"amy"_s, 100), spend(u"bob"_s, 50, ClaimStatus::submitted)},
                               {budgetID}),
        true);
    chart.resize(700, 320);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCOMPARE(chart.centerContent().first, u"已使用"_s);
    QCOMPARE(chart.centerContent().second, Decimal(150));
    QVERIFY(!chart.showAllLink()->isVisibleTo(&chart));

    // 0.9 of a turn is value 135, which falls in bob's range [100, 150). So the hover goes to bob,
    // the centre switches to his 50, and amy loses her highlight.
    QTest::mouseMove(chart.donut(), ringPoint(chart.donut(), 0.9));
    QCOMPARE(chart.hoveredID(), u"bob"_s);
    QCOMPARE(chart.centerContent().second, Decimal(50));
    QVERIFY(!chart.isHighlighted(u"amy"_s));
    // Moving the pointer into the hole clears the hover.
    QTest::mouseMove(chart.donut(),
                     QPoint(chart.donut()->width() / 2, chart.donut()->height() / 2));
    QCOMPARE(chart.hoveredID(), std::nullopt);

    // Toggling selects amy and brings up the show-all link. Hovering bob afterwards makes bob the
    // focus, so a hover wins over the selection.
    chart.toggleSelection(u"amy"_s);
    QCOMPARE(chart.selectedID(), u"amy"_s);
    QVERIFY(chart.showAllLink()->isVisibleTo(&chart));
    chart.setHoveredID(u"bob"_s);
    QCOMPARE(chart.focus(), u"bob"_s);
    chart.setHoveredID(std::nullopt);
    // Toggling the already selected ID again drops the selection.
    chart.toggleSelection(u"amy"_s);
    QCOMPARE(chart.selectedID(), std::nullopt);

    // A click at 0.1 of a turn is value 15, in amy's slice, and selects amy. A second click at 0.2
    // (value 30) is still in her slice and leaves her selected; it does not toggle her off.
    QTest::mouseClick(chart.donut(), Qt::LeftButton, {}, ringPoint(chart.donut(), 0.1));
    QCOMPARE(chart.selectedID(), u"amy"_s);
    QTest::mouseClick(chart.donut(), Qt::LeftButton, {}, ringPoint(chart.donut(), 0.2));
    QCOMPARE(chart.selectedID(), u"amy"_s);
    // The show-all link clears both the selected member and the selected angle.
    chart.showAllLink()->click();
    QCOMPARE(chart.selectedID(), std::nullopt);
    QCOMPARE(chart.selectedAngle(), std::nullopt);

    // Members are ranked by use, so amy is at index 0 and bob at 1. Bob's tooltip lists an
    // approved HK$0.00 together with his waiting amount. Amy has nothing waiting, and her tooltip
    // has no waiting part.
    const MemberSpending &bob = chart.summary().members.at(1);
    QCOMPARE(chart.rowTooltip(bob), u"Bob：已通过 HK$0.00，审核中/待补件 HK$50.00"_s);
    QCOMPARE(chart.rowTooltip(chart.summary().members.at(0)), u"Amy：已通过 HK$100.00"_s);
}

// One row for each pair of a button (open or member) and each surface touch kind. The touch is
// stored as an int and cast back in the test.
void TestSpendingCharts::rowButtonsWearTheSurfaceTints_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("touch");
    for (bool open : {false, true})
        for (UiTest::SurfaceTouch touch : UiTest::allSurfaceTouches())
            QTest::newRow(qPrintable((open ? u"open button, "_s : u"member button, "_s) +
                                     UiTest::surfaceTouchName(touch)))
                << open << int(touch);
}

// A row's member button and its open button are two clickable surfaces,
// each tinted on its own: soft under the pointer, strong while held down
// (also dragged off), none idle or disabled.
void TestSpendingCharts::rowButtonsWearTheSurfaceTints()
{
    QFETCH(bool, open);
    QFETCH(int, touch);
    const auto how = UiTest::SurfaceTouch(touch);
    MemberSpendingChart chart(
        SpendingSummary::build({spend(u"amy"_s, 100), spend(u"bob"_s, 50)}, {budgetID}), true);
    chart.resize(760, 320);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    MemberSpendingList *list = chart.list();
    QWidget *viewport = list->viewport();
    const QModelIndex first = list->model()->index(0, 0);
    // A bare spot of each button: left of the name, left of the arrow.
    const QRect button = open ? list->openRect(first) : list->memberRect(first);
    const QPoint spot(button.left() + 3, button.center().y());
    // A point outside the viewport where the pointer is parked, so the idle colours are sampled
    // before any touch.
    const QPoint away(-20, -20);
    const QRect other = open ? list->memberRect(first) : list->openRect(first);
    const QPoint otherSpot(other.left() + 3, other.center().y());
    UiTest::touchSurface(viewport, away, away, UiTest::SurfaceTouch::rest);
    const QColor idle = UiTest::pixelOf(viewport, spot);
    const QColor otherIdle = UiTest::pixelOf(viewport, otherSpot);
    // For the disabled row the whole list is disabled before the touch, so the touch should leave
    // no tint.
    if (how == UiTest::SurfaceTouch::disabled)
        list->setEnabled(false);
    // The other button is sampled too, to show that the tint stays on the touched button only.
    UiTest::touchSurface(viewport, spot, away, how);
    QVERIFY(UiTest::showsTint(viewport, spot, idle, UiTest::surfaceTintFor(how)));
    // The row's other button stays untinted.
    QVERIFY(UiTest::showsTint(viewport, otherSpot, otherIdle, 0));
    // Lets go of any held press so that no pressed state is left on the surface.
    UiTest::letGoSurface(viewport, spot, away, how);
}

// Each row presses on row 0's member or open button and releases on a button of releaseRow. The
// row also says whether the result should select the member, emit openMember, or do neither.
void TestSpendingCharts::rowButtonsActOnlyWhereThePressWentDown_data()
{
    QTest::addColumn<bool>("pressOpen");
    QTest::addColumn<bool>("releaseOpen");
    QTest::addColumn<int>("releaseRow");
    QTest::addColumn<bool>("selects");
    QTest::addColumn<bool>("opens");
    QTest::newRow("member button") << false << false << 0 << true << false;
    QTest::newRow("open button") << true << true << 0 << false << true;
    QTest::newRow("member button, let go over its open button")
        << false << true << 0 << false << false;
    QTest::newRow("open button, let go over its member button")
        << true << false << 0 << false << false;
    QTest::newRow("open button, let go over another row's") << true << true << 1 << false << false;
}

// Each of a row's buttons acts on a click that goes down and comes up on
// it; a press that slips onto the other button or another row does nothing.
void TestSpendingCharts::rowButtonsActOnlyWhereThePressWentDown()
{
    QFETCH(bool, pressOpen);
    QFETCH(bool, releaseOpen);
    QFETCH(int, releaseRow);
    QFETCH(bool, selects);
    QFETCH(bool, opens);
    MemberSpendingChart chart(
        SpendingSummary::build({spend(u"amy"_s, 100), spend(u"bob"_s, 50)}, {budgetID}), true);
    chart.resize(760, 320);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QSignalSpy opened(&chart, &MemberSpendingChart::openMember);
    MemberSpendingList *list = chart.list();
    QWidget *viewport = list->viewport();
    // Centre of the member or open button in the given row, in viewport coordinates.
    const auto pointOf = [list](int row, bool open) {
        const QModelIndex index = list->model()->index(row, 0);
        return (open ? list->openRect(index) : list->memberRect(index)).center();
    };
    // The pointer moves onto the button before pressing and onto the release point before
    // releasing, so hover follows the press the way a real pointer's would.
    QTest::mouseMove(viewport, pointOf(0, pressOpen));
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(0, pressOpen));
    QTest::mouseMove(viewport, pointOf(releaseRow, releaseOpen));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointOf(releaseRow, releaseOpen));
    QCOMPARE(chart.selectedID().has_value(), selects);
    QCOMPARE(opened.size(), opens ? 1 : 0);
    // Only row 0 is ever pressed, so any selection or opened ID must be that first member.
    if (selects)
        QCOMPARE(*chart.selectedID(), chart.summary().members.at(0).id);
    if (opens)
        QCOMPARE(opened.first().first().toString(), chart.summary().members.at(0).id);
}

// Walking the chart from the top: the donut is a chart of one element per
// sector, named by the member ("其他成员" for the others) with its part
// and amount as value; each member row holds the member's button (selected
// while chosen) and the button that opens the member's ledger.
void TestSpendingCharts::chartTellsAssistiveTechnology_data()
{
    // member is a row index in the ranked summary. sectors is how many donut sectors carry that
    // member's name.
    QTest::addColumn<int>("member");
    QTest::addColumn<int>("sectors");
    // m0 has 100 approved and 30 waiting, so two sectors are named after him. m3 has only approved
    // spending and one sector. m8 ranks ninth and is folded into the others sectors, so no sector
    // bears his name.
    QTest::newRow("approved and waiting") << 0 << 2;
    QTest::newRow("approved only") << 3 << 1;
    QTest::newRow("among the others") << 8 << 0;
}

void TestSpendingCharts::chartTellsAssistiveTechnology()
{
    QFETCH(int, member);
    QFETCH(int, sectors);
    QList<Claim> claims;
    // Nine members m0..m8 with approved amounts 100 down to 92. The extra 30 waiting for m0 keeps
    // him first, with 130 used.
    for (int i = 0; i < 9; ++i)
        claims.append(spend(u"m%1"_s.arg(i), 100 - i));
    claims.append(spend(u"m0"_s, 30, ClaimStatus::submitted));
    MemberSpendingChart chart(SpendingSummary::build(claims, {budgetID}), true);
    chart.resize(760, 320);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QSignalSpy opened(&chart, &MemberSpendingChart::openMember);
    const MemberSpending shown = chart.summary().members.at(member);
    const QList<SpendingSlice> slices = spendingSlices(chart.summary().members);

    QAccessibleInterface *donut = QAccessible::queryAccessibleInterface(chart.donut());
    QVERIFY(donut);
    QCOMPARE(donut->role(), QAccessible::Chart);
    QCOMPARE(donut->text(QAccessible::Name), u"成员报销占比"_s);
    // The donut exposes exactly one accessible child per slice, in slice order.
    QCOMPARE(donut->childCount(), int(slices.size()));
    int named = 0;
    for (int i = 0; i < slices.size(); ++i) {
        QAccessibleInterface *sector = donut->child(i);
        QVERIFY(sector);
        QCOMPARE(donut->indexOfChild(sector), i);
        QCOMPARE(sector->parent(), donut);
        QVERIFY(donut->rect().intersects(sector->rect()));
        const QString part = slices.at(i).isWaiting ? u"审核中/待补件 "_s : u"已通过 "_s;
        QCOMPARE(sector->text(QAccessible::Value), part + formatHKD(slices.at(i).amount));
        // Sectors of the others group are named as a group, never after one of the folded members.
        if (slices.at(i).memberID == othersMemberID) {
            QCOMPARE(sector->text(QAccessible::Name), u"其他成员"_s);
            continue;
        }
        // Every sector named after the shown member must be one of his slices and carry his
        // approved or waiting amount.
        if (sector->text(QAccessible::Name) == shown.name) {
            ++named;
            QCOMPARE(slices.at(i).memberID, shown.id);
            QCOMPARE(slices.at(i).amount, slices.at(i).isWaiting ? shown.waiting : shown.approved);
        }
    }
    QCOMPARE(named, sectors);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(chart.list());
    QCOMPARE(list->role(), QAccessible::List);
    // The list has nine rows, one per member, including the two that the donut folds into the
    // others group.
    QCOMPARE(list->childCount(), 9);
    QAccessibleInterface *row = list->child(member);
    QCOMPARE(row->role(), QAccessible::ListItem);
    QCOMPARE(row->childCount(), 2);
    QAccessibleInterface *select = row->child(0);
    QCOMPARE(select->role(), QAccessible::Button);
    QCOMPARE(select->text(QAccessible::Name), shown.name + u"，"_s + formatHKD(shown.used()));
    QCOMPARE(select->text(QAccessible::Description), chart.rowTooltip(shown));
    QVERIFY(!select->state().selected);
    // Pressing the member button through accessibility selects that member and sets its selected
    // state.
    select->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(chart.selectedID(), shown.id);
    QVERIFY(select->state().selected);
    // The next row's member button stays unselected. For member 8 the modulo wraps this to row 0.
    QVERIFY(!list->child((member + 1) % 9)->child(0)->state().selected);
    QAccessibleInterface *open = row->child(1);
    QCOMPARE(open->role(), QAccessible::Button);
    QCOMPARE(open->text(QAccessible::Name), u"查看 "_s + shown.name + u" 的报销明细"_s);
    // The open button lies inside its row and does not overlap the member button.
    QVERIFY(row->rect().contains(open->rect()));
    QVERIFY(!open->rect().intersects(select->rect()));
    open->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toString(), shown.id);
    // Pressed again, the member's button lets go of the selection.
    select->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(chart.selectedID(), std::nullopt);
    QVERIFY(!select->state().selected);
}

// A new summary with as many members (a refresh) keeps the keyboard on its
// row and its button.
void TestSpendingCharts::keyboardKeepsItsRowAcrossSummaries()
{
    // The keyboard walk goes like this: Down moves to row 1, Right moves onto that row's open
    // button, Space opens it, Left goes back to the member button, and Return selects it.
    MemberSpendingChart chart(
        SpendingSummary::build({spend(u"amy"_s, 100), spend(u"bob"_s, 50)}, {budgetID}), true);
    chart.resize(700, 320);
    chart.show();
    // The window must be active before the list can take keyboard focus.
    chart.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&chart));
    chart.list()->setFocus(Qt::TabFocusReason);
    QVERIFY(chart.list()->hasFocus());
    QCOMPARE(chart.list()->currentIndex().row(), 0);
    QTest::keyClick(chart.list(), Qt::Key_Down);
    QTest::keyClick(chart.list(), Qt::Key_Right);
    QCOMPARE(chart.list()->currentIndex().row(), 1);
    // Same two members and count, only bob's amount changes, so both the current row and the
    // focused open button stay put.
    chart.setSummary(
        SpendingSummary::build({spend(u"amy"_s, 100), spend(u"bob"_s, 60)}, {budgetID}));
    QCOMPARE(chart.list()->currentIndex().row(), 1);
    QVERIFY(chart.list()->isOpenFocused());
    QSignalSpy opened(&chart, &MemberSpendingChart::openMember);
    QTest::keyClick(chart.list(), Qt::Key_Space);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toString(), u"bob"_s);
    QTest::keyClick(chart.list(), Qt::Key_Left);
    QTest::keyClick(chart.list(), Qt::Key_Return);
    QCOMPARE(chart.selectedID(), u"bob"_s);
}

// Nine members with 100 down to 92. The top seven keep their own slices, and m7 (93) and m8 (92)
// form the others group: 2 people and 185.
void TestSpendingCharts::othersFocus()
{
    QList<Claim> claims;
    for (int i = 0; i < 9; ++i)
        claims.append(spend(u"m%1"_s.arg(i), 100 - i));
    MemberSpendingChart chart(SpendingSummary::build(claims, {budgetID}), false);
    chart.setHoveredID(othersMemberID);
    QCOMPARE(chart.centerContent().first, u"其他 2 人"_s);
    QCOMPARE(chart.centerContent().second, Decimal(93 + 92));
    // Hovering the others group highlights its members, leaves ranked members like m0
    // unhighlighted, and also highlights a username that is not in the summary at all.
    QVERIFY(chart.isHighlighted(u"m8"_s));
    QVERIFY(!chart.isHighlighted(u"m0"_s));
    QVERIFY(chart.isHighlighted(u"stranger"_s));
}

void TestSpendingCharts::summaryChangeClearsAGoneSelection()
{
    MemberSpendingChart chart(
        SpendingSummary::build({spend(u"amy"_s, 100), spend(u"bob"_s, 50)}, {budgetID}), true);
    chart.toggleSelection(u"bob"_s);
    chart.setHoveredID(u"amy"_s);
    // Members changed, total equal: nothing is cleared.
    chart.setSummary(
        SpendingSummary::build({spend(u"amy"_s, 100), spend(u"cat"_s, 50)}, {budgetID}));
    QCOMPARE(chart.selectedID(), u"bob"_s);
    QCOMPARE(chart.hoveredID(), u"amy"_s);
    // The total now changes from 150 to 120, which clears the selection and also the hover, even
    // though amy is still a member.
    chart.setSummary(SpendingSummary::build({spend(u"amy"_s, 120)}, {budgetID}));
    QCOMPARE(chart.selectedID(), std::nullopt);
    QCOMPARE(chart.hoveredID(), std::nullopt);

    // A selection of the others group survives a change of total. With no one folded, the centre
    // reports zero people and zero.
    chart.toggleSelection(othersMemberID);
    chart.setSummary(SpendingSummary::build({spend(u"amy"_s, 130)}, {budgetID}));
    QCOMPARE(chart.selectedID(), othersMemberID);
    QCOMPARE(chart.centerContent().first, u"其他 0 人"_s);
    QCOMPARE(chart.centerContent().second, Decimal(0));
}

void TestSpendingCharts::usageBarStatus_data()
{
    QTest::addColumn<int>("approved");
    QTest::addColumn<int>("waiting");
    // -1: no total.
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("status");
    // Used is approved plus waiting. 60+40 against 100 leaves exactly 0. 90+40 is 130, which is 30
    // over. A zero total with nothing used reads as 0 remaining, not as no total.
    QTest::newRow("no total") << 10 << 5 << -1 << u"未设总额"_s;
    QTest::newRow("exactly used up") << 60 << 40 << 100 << u"剩余 HK$0.00"_s;
    QTest::newRow("over") << 90 << 40 << 100 << u"超出 HK$30.00"_s;
    QTest::newRow("a zero total") << 0 << 0 << 0 << u"剩余 HK$0.00"_s;
}

void TestSpendingCharts::usageBarStatus()
{
    QFETCH(int, approved);
    QFETCH(int, waiting);
    QFETCH(int, total);
    QFETCH(QString, status);
    // A total of -1 becomes nullopt, which means no total is set.
    BudgetUsageBar bar(Decimal(approved), Decimal(waiting),
                       total < 0 ? std::nullopt : std::optional(Decimal(total)), false);
    QCOMPARE(bar.usedText(), formatHKD(Decimal(approved + waiting)));
    QCOMPARE(bar.statusText(), status);
    // The bar is given a size before the grab so that it actually paints.
    bar.resize(400, 120);
    // A zero limit paints without dividing by zero.
    QVERIFY(!UiTest::grab(&bar).isNull());
}

void TestSpendingCharts::limitsPanel()
{
    // A store with 30 spent by amy, whose profile is the only member.
    WorkspaceStore store(std::nullopt, true);
    PayeeProfile amy = Fixtures::person(u"amy"_s);
    WorkspaceRecordWriter(store).setMembers({amy});
    WorkspaceRecordWriter(store).setClaims({spend(u"amy"_s, 30)});
    const SpendingSummary summary = SpendingSummary::build(store.claims(), {budgetID});
    // With no limit lines the panel has no entries and stays hidden.
    MemberLimitsPanel none(&store, summary, {budgetID}, {});
    QCOMPARE(none.entryCount(), 0);
    QVERIFY(none.isHidden());

    // The current page is set to budgets so that following the link records budgets as the
    // ledger's origin.
    store.navigation().setCurrentPage(WorkspacePage::budgets);
    // amy gets a 100 cap. ghost has a cap but no profile and no spending.
    MemberLimitsPanel panel(&store, summary, {budgetID},
                            {{u"amy"_s, Decimal(100)}, {u"ghost"_s, Decimal(0)}});
    QCOMPARE(panel.entryCount(), 2);
    const QList<ClaimAllowanceSummary *> summaries = panel.summaries();
    QCOMPARE(summaries.size(), 2);
    // amy ranks first in the summary and takes the first palette colour, with 100 - 30 = 70 left.
    // ghost is not in the summary and takes the others colour.
    QCOMPARE(allowanceToneColor(AllowanceTone::emphasis, summaries[0]->arguments()),
             memberColorPalette()[0]);
    QCOMPARE(summaries[0]->statusText().text, u"剩余 HK$70.00"_s);
    QCOMPARE(allowanceToneColor(AllowanceTone::emphasis, summaries[1]->arguments()),
             othersMemberColor());
    // Where the link stands against its bar is checked on the budget pages
    // that show the panel (tst_BudgetScreens).
    QCOMPARE(panel.findChildren<InteractiveSurface *>().size(), 1);
    InteractiveSurface *link = panel.findChildren<InteractiveSurface *>().first();
    // The link asks navigation for amy's claim ledger.
    link->click();
    QCOMPARE(store.navigation().ledgerMemberRequest(), u"amy"_s);
    QCOMPARE(store.navigation().navigationRequest(), WorkspacePage::claimLedger);
    QCOMPARE(store.navigation().ledgerOrigin()->page, WorkspacePage::budgets);
}

void TestSpendingCharts::limitsPanelFiguresOfEveryMember()
{
    // More capped members than the panel builds before it is shown, with
    // claims of every status, in and out of the scope, and caps typed with
    // other case and spaces: each entry shows what the store counts for it.
    WorkspaceStore store(std::nullopt, true);
    QList<PayeeProfile> people;
    QList<Claim> claims;
    QList<MemberLimitLine> limits;
    const QList<ClaimStatus> statuses = {ClaimStatus::approved, ClaimStatus::submitted,
                                         ClaimStatus::changesRequested, ClaimStatus::rejected,
                                         ClaimStatus::draft};
    // Member i gets i+1 claims of 10, 20, … with statuses rotating through the five-entry list.
    // For example, member2's claims are changesRequested 10, rejected 20 and draft 30. Each member
    // also gets a 1000 approved claim on another budget, outside the scope. Every third cap (i =
    // 0, 3, 6) is uppercased and padded with spaces.
    for (int i = 0; i < 9; ++i) {
        const QString name = u"member"_s + QString::number(i);
        people.append(Fixtures::person(name));
        for (int c = 0; c <= i; ++c)
            claims.append(spend(name, 10 * (c + 1), statuses.at((i + c) % statuses.size())));
        Claim elsewhere = spend(name, 1000);
        elsewhere.budgetID = QUuid::createUuid();
        claims.append(elsewhere);
        limits.append({i % 3 == 0 ? u" "_s + name.toUpper() + u" "_s : name, Decimal(500)});
    }
    WorkspaceRecordWriter(store).setMembers(people);
    WorkspaceRecordWriter(store).setClaims(claims);
    const SpendingSummary summary = SpendingSummary::build(store.claims(), {budgetID});
    MemberLimitsPanel panel(&store, summary, {budgetID}, limits);
    panel.resize(600, 800);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(panel.entryCount(), limits.size());
    // QTRY waits because the panel can build its summaries only after it is shown.
    QTRY_COMPARE(panel.summaries().size(), limits.size());
    for (qsizetype i = 0; i < limits.size(); ++i) {
        const ClaimAllowanceSummaryArguments &shown = panel.summaries().at(i)->arguments();
        // Each entry must match the store's own approved and pending totals for the same typed
        // username.
        QCOMPARE(shown.used, store.approvedTotal({budgetID}, limits.at(i).username));
        QCOMPARE(shown.waiting, store.pendingSummary({budgetID}, limits.at(i).username).total);
    }
    // The last entry, member8, has statuses 3,4,0,1,2,3,4,0,1 for c = 0..8. That makes approved
    // claims of 30 and 80, 110 in all, so the case where spending is counted is really exercised.
    QVERIFY(panel.summaries().last()->arguments().used > Decimal(0));
    // A cap typed otherwise than the profile's username names no profile.
    QCOMPARE(panel.findChildren<InteractiveSurface *>().size(), 6);
}

void TestSpendingCharts::screenshots_data()
{
    QTest::addColumn<Appearance::Scheme>("scheme");
    QTest::newRow("light") << Appearance::Scheme::light;
    QTest::newRow("dark") << Appearance::Scheme::dark;
}

// Renders the usage bar, chart and limits panel over a filled guest workspace in the chosen
// scheme, plus an empty chart. It runs only when a shots folder is set.
void TestSpendingCharts::screenshots()
{
    if (TestSupport::shotsFolder().isEmpty())
        QSKIP("VESTRANO_TEST_SHOTS is not set");
    QFETCH(Appearance::Scheme, scheme);
    Appearance::setOverride(scheme);
    const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
    WorkspaceStore store(newGuestWorkspaceFilePath(), true);
    fillGuestStore(store);
    // The scope is every budget in the guest store.
    QSet<QUuid> ids;
    for (const Budget &budget : store.budgets())
        ids.insert(budget.id);
    QList<Claim> claims = store.claims();
    // Nine extra members with 20, 27, … 76. Those with i divisible by 3 are still submitted, the
    // rest approved.
    for (int i = 0; i < 9; ++i)
        claims.append(spend(u"extra%1"_s.arg(i), 20 + i * 7,
                            i % 3 ? ClaimStatus::approved : ClaimStatus::submitted));
    // Claims made by spend use this file's budget ID, so they are moved onto the store's first
    // budget to fall inside the scope.
    for (Claim &claim : claims) {
        if (claim.budgetID == budgetID)
            claim.budgetID = store.budgets().first().id;
    }
    const SpendingSummary summary = SpendingSummary::build(claims, ids);
    UiTest::Stage stage;
    stage.resize(900, 820);
    auto *layout = new QVBoxLayout(&stage);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(24);
    layout->addWidget(new BudgetUsageBar(store.approvedTotal(ids), store.pendingSummary(ids).total,
                                         Decimal(20000), false));
    auto *chart = new MemberSpendingChart(summary, true);
    layout->addWidget(chart);
    QList<MemberLimitLine> limits;
    // Caps of 500 for the top two ranked members.
    for (const MemberSpending &member : summary.members.mid(0, 2))
        limits.append({member.id, Decimal(500)});
    layout->addWidget(new MemberLimitsPanel(&store, summary, ids, limits));
    layout->addStretch();
    stage.showActive();
    // The first member is hovered for the shot, and the hover is cleared afterwards.
    chart->setHoveredID(summary.members.first().id);
    UiTest::saveShot(UiTest::grab(&stage), u"SpendingCharts-"_s + suffix);
    chart->setHoveredID(std::nullopt);
    // A chart over an empty summary, captured on its own.
    MemberSpendingChart empty(SpendingSummary{}, false);
    empty.resize(700, 260);
    UiTest::saveShot(UiTest::grab(&empty), u"SpendingChart-empty-"_s + suffix);
}

QTEST_MAIN(TestSpendingCharts)
#include "tst_SpendingCharts.moc"
