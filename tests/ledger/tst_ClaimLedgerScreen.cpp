/*
 * Checks the claim ledger: its all-claims view, its member list, the member and member-budget
 * pages, how rows answer keyboard and pointer, jumps into and out of the ledger, and allowance
 * caps. Most tests build LedgerFixture, a local store filled through WorkspaceRecordWriter, and
 * construct the widgets directly on it; others use the guest demonstration store or a signed-in
 * fake backend. Reduced motion is on for the whole run, and the saved ledger scope is removed
 * before and after each test so one test's scope never reaches the next.
 */
#include "../app/AppTestSupport.h"
#include "../ui/UiTestSupport.h"
#include "app/ContentView.h"
#include "app/VestranoApp.h"
#include "budgets/BudgetDetailScreen.h"
#include "budgets/BudgetsScreen.h"
#include "claims/ClaimAllowance.h"
#include "claims/MyClaimsHome.h"
#include "ledger/AllClaimsModel.h"
#include "ledger/AllClaimsView.h"
#include "ledger/ClaimLedgerScreen.h"
#include "ledger/LedgerFilterControls.h"
#include "ledger/LedgerWidgets.h"
#include "ledger/MemberLedgerList.h"
#include "ledger/MemberLedgerPage.h"
#include "ledger/MemberSpendingChart.h"
#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "payouts/PayoutSheet.h"
#include "session/GuestWorkspace.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/Appearance.h"
#include "ui/ContentUnavailableView.h"
#include "ui/FilterDropdown.h"
#include "ui/PageHeading.h"
#include "ui/Palette.h"
#include "ui/ScrollablePage.h"
#include "ui/SectionTabs.h"
#include "ui/StatusTile.h"
#include "ui/TextLink.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Parses a literal amount such as "250.5" into a Decimal, so the tests can write money as text.
Decimal dec(const char *text)
{
    return Decimal::fromString(QByteArray(text)).value();
}

// A small workspace: the user administers two budgets (one in a group) and
// not a third; three members with claims of every status.
struct LedgerFixture {
    // The store every widget in a test reads; the constructor fills it, and later writes through
    // WorkspaceRecordWriter reach widgets built on it.
    std::unique_ptr<WorkspaceStore> store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    PayeeProfile me = Fixtures::person(u"me"_s);
    PayeeProfile amy = Fixtures::person(u"amy"_s);
    PayeeProfile bob = Fixtures::person(u"bob"_s);
    PayeeProfile cat = Fixtures::person(u"cat"_s);
    Budget solo = Fixtures::budget(u"Travel"_s);
    Budget batch = Fixtures::budget(u"Lab · March"_s);
    Budget foreign = Fixtures::budget(u"Elsewhere"_s);

    LedgerFixture()
    {
        amy.firstName = u"amy"_s;
        amy.lastName = u"chan"_s;
        bob.firstName = u"bob"_s;
        bob.lastName = u"lee"_s;
        cat.firstName = u"cat"_s;
        cat.lastName = u"wong"_s;
        // me administers solo and batch; nobody administers foreign, so its claims never show in
        // the ledger.
        for (Budget *budget : {&solo, &batch})
            budget->administratorIDs = {me.accountID};
        solo.memberIDs = {amy.accountID, bob.accountID};
        batch.memberIDs = {amy.accountID, cat.accountID};
        foreign.memberIDs = {amy.accountID};
        BudgetGroup group;
        group.name = u"Lab"_s;
        // The group holds batch alone, so solo stays a budget outside any group.
        group.budgetIDs = {batch.id};
        WorkspaceRecordWriter(*store).setProfile(me);
        WorkspaceRecordWriter(*store).setMembers({amy, bob, cat});
        WorkspaceRecordWriter(*store).setBudgets({solo, batch, foreign});
        WorkspaceRecordWriter(*store).setGroups({group});
        // Shown to me are four: 100 submitted, 250.5 approved, 80 rejected and 40 sent back,
        // totalling 470.50; the 999 draft and the 5000 in foreign are not.
        WorkspaceRecordWriter(*store).setClaims({
            claim(amy, solo, ClaimStatus::submitted, "100", u"Taxi"_s),
            claim(amy, batch, ClaimStatus::approved, "250.5", u"Books"_s),
            claim(bob, solo, ClaimStatus::rejected, "80", u"Lunch"_s),
            claim(bob, solo, ClaimStatus::changesRequested, "40", u"Bus"_s),
            claim(cat, batch, ClaimStatus::draft, "999", u"Draft"_s),
            claim(amy, foreign, ClaimStatus::approved, "5000", u"Hidden"_s),
        });
    }

    // Each claim is submitted 1000 seconds after the one before, so creation order is submission
    // order.
    Claim claim(const PayeeProfile &payee, const Budget &budget, ClaimStatus status,
                const char *amount, const QString &title)
    {
        Claim c = Fixtures::claim(payee, budget.id, status);
        c.amount = dec(amount);
        c.title = title;
        c.submittedAt = Date(800000000 + claimsMade++ * 1000);
        return c;
    }
    // Counts claims made so far; it is initialised before the constructor body runs, so the first
    // claim gets no offset.
    int claimsMade = 0;
};

// Types `text` into the field as a user would; an empty text presses the
// field's clear button.
void type(ClaimSearchField *field, const QString &text)
{
    if (text.isEmpty()) {
        static_cast<QAbstractButton *>(field->clearButton())->click();
        return;
    }
    // Cleared first, so the typed text replaces any earlier search instead of adding to it.
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

} // namespace

class TestClaimLedgerScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void allClaimsFilterCountsAndSummary();
    void clearFiltersKeepsTheSort();
    void emptyStates();
    void memberModeHidesPayees();
    void personClearedWhenTheScopeLosesThem();
    void modelsPassTheTester();
    void memberListFiguresAndOrder();
    void rowsTellWhatTheyShow();
    void rowsOpenWithReturn_data();
    void rowsOpenWithReturn();
    void rowsRingKeyboardFocusOnly_data();
    void rowsRingKeyboardFocusOnly();
    void aPressLetGoElsewhereLeavesTheKeyboardsRow_data();
    void aPressLetGoElsewhereLeavesTheKeyboardsRow();
    void rowsWearTheSurfaceTints_data();
    void rowsWearTheSurfaceTints();
    void memberLedgerOpensFromTheSpendingChartByKeyboard();
    void keyboardCrossesTheJumpToAMemberAndBack();
    void keyboardStaysOnTheLedgerWhenDrillingDown();
    void noAdministeredBudgetShowsTheEmptyState();
    void scopeNarrowsBothModes();
    void jumpFromAnotherPageReturnsThere();
    void jumpWhileCurrentReturnsToTheRoot();
    void unknownMemberShowsNotFound();
    void budgetLedgerBackKeepsTheTab();
    void allowancesCountGroupCaps_data();
    void allowancesCountGroupCaps();
    void guestGroupCapShowsOnTheMemberPage();
    void payoutsTabOpensThePayoutSheet();
    void memberOpenedFromTheLedgerFades();
    void cloudWorkspaceListsTheBackendsClaims();
    void screenshots_data();
    void screenshots();
};

// Page changes and fades then take effect at once; memberOpenedFromTheLedgerFades turns motion
// back on for itself only.
void TestClaimLedgerScreen::initTestCase()
{
    Animations::setReducedMotion(true);
}

void TestClaimLedgerScreen::init()
{
    // The scope is kept in settings, so a leftover value would narrow the next screen built.
    QSettings().remove(ClaimLedgerScreen::scopeKey);
}

void TestClaimLedgerScreen::cleanup()
{
    Appearance::setOverride(std::nullopt);
    QSettings().remove(ClaimLedgerScreen::scopeKey);
}

void TestClaimLedgerScreen::allClaimsFilterCountsAndSummary()
{
    LedgerFixture f;
    // No budget set and no member: every budget the user administers, with a payee menu.
    AllClaimsView view(f.store.get(), std::nullopt, std::nullopt);
    // Drafts and budgets the user does not administer never appear.
    QCOMPARE(view.shownClaims().size(), 4);
    QCOMPARE(view.statusTabTitles(), (QStringList{u"全部 4"_s, u"审核中 1"_s, u"待补件 1"_s,
                                                  u"已通过 1"_s, u"未通过 1"_s}));
    QCOMPARE(view.summaryText(), u"4 张，合计 HK$470.50"_s);
    QVERIFY(!view.clearLink()->isVisibleTo(&view));

    type(view.searchField(), u"amy"_s);
    QCOMPARE(view.shownClaims().size(), 2);
    // A status with no matching claim shows its title without a count.
    QCOMPARE(view.statusTabTitles(),
             (QStringList{u"全部 2"_s, u"审核中 1"_s, u"待补件"_s, u"已通过 1"_s, u"未通过"_s}));
    QVERIFY(view.clearLink()->isVisibleTo(&view));

    // The search also matches the formatted amount, so "HK$250" finds the 250.50 claim alone.
    type(view.searchField(), u"HK$250"_s);
    QCOMPARE(view.shownClaims().size(), 1);
    QCOMPARE(view.shownClaims().first().title, u"Books"_s);

    type(view.searchField(), QString());
    // The fifth tab is the rejected filter; one claim is rejected.
    view.statusTabs()->tabs().at(4)->click();
    QCOMPARE(view.status(), LedgerStatusFilter::rejected);
    QCOMPARE(view.shownClaims().size(), 1);
    // The status tab's own titles still count every matching claim.
    QCOMPARE(view.statusTabTitles().first(), u"全部 4"_s);
}

void TestClaimLedgerScreen::clearFiltersKeepsTheSort()
{
    // The starting query ends "now": one instant for the view and the test.
    TestSupport::PinnedClock clock;
    LedgerFixture f;
    AllClaimsView view(f.store.get(), std::nullopt, std::nullopt);
    // The fifth sort choice is amountHighest; the 250.50 Books claim leads.
    view.sortMenu()->choose(4);
    QCOMPARE(view.sort(), ClaimLedgerSort::amountHighest);
    QVERIFY(!view.clearLink()->isVisibleTo(&view));
    QCOMPARE(view.shownClaims().first().title, u"Books"_s);
    type(view.searchField(), u"zzz"_s);
    QCOMPARE(view.emptyState()->title(), u"没有符合条件的报销单"_s);
    QCOMPARE(view.summaryText(), u"0 张，合计 HK$0.00"_s);
    // Clearing brings back the starting query with an empty search, yet keeps the chosen sort.
    view.clearLink()->click();
    QCOMPARE(view.query(), ClaimQuery::starting(ClaimDateBasis::submission));
    QCOMPARE(view.query().search, QString());
    QCOMPARE(view.searchField()->text(), QString());
    QCOMPARE(view.sort(), ClaimLedgerSort::amountHighest);
    QCOMPARE(view.shownClaims().size(), 4);
}

void TestClaimLedgerScreen::emptyStates()
{
    LedgerFixture f;
    // An empty budget set, unlike no set, admits no budget at all, so the first-use empty state
    // shows rather than the no-match one.
    AllClaimsView view(f.store.get(), QSet<QUuid>{}, std::nullopt);
    QVERIFY(view.emptyState()->isVisibleTo(&view));
    QCOMPARE(view.emptyState()->title(), u"还没有报销单"_s);
    QCOMPARE(view.emptyState()->description(), u"成员提交的报销单会出现在这里。"_s);
    QCOMPARE(view.summaryText(), u"0 张，合计 HK$0.00"_s);
}

void TestClaimLedgerScreen::memberModeHidesPayees()
{
    LedgerFixture f;
    // A member given with spaces, a newline and a capital still matches amy; member mode drops the
    // payee menu.
    AllClaimsView view(f.store.get(), std::nullopt, u" Amy\n"_s);
    QCOMPARE(view.personMenu(), nullptr);
    QCOMPARE(view.shownClaims().size(), 2);
}

void TestClaimLedgerScreen::personClearedWhenTheScopeLosesThem()
{
    LedgerFixture f;
    AllClaimsView view(f.store.get(), std::nullopt, std::nullopt);
    ClaimQuery query = view.query();
    query.person = u"bob"_s;
    // bob has two claims shown: the rejected 80 and the sent-back 40.
    view.setQuery(query);
    QCOMPARE(view.shownClaims().size(), 2);
    // Narrowing to solo keeps bob, who has claims there.
    view.setBudgetIDs(QSet<QUuid>{f.solo.id});
    QCOMPARE(view.query().person, u"bob"_s);
    // batch has no claim of bob, so the person filter is dropped; what remains is the approved
    // Books claim, as the draft is never shown.
    view.setBudgetIDs(QSet<QUuid>{f.batch.id});
    QCOMPARE(view.query().person, QString());
    QCOMPARE(view.shownClaims().size(), 1);
}

void TestClaimLedgerScreen::modelsPassTheTester()
{
    LedgerFixture f;
    AllClaimsView view(f.store.get(), std::nullopt, std::nullopt);
    // The testers watch every signal the two models send while the search changes and the claims
    // are all removed.
    QAbstractItemModelTester claims(view.list()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    MemberLedgerList list(f.store.get(), std::nullopt);
    QAbstractItemModelTester members(list.list()->model(),
                                     QAbstractItemModelTester::FailureReportingMode::QtTest);
    type(view.searchField(), u"b"_s);
    list.setSearch(u"b"_s);
    // Emptying the store's claims forces both models to reset or remove rows under the testers'
    // eyes.
    WorkspaceRecordWriter(*f.store).setClaims({});
}

void TestClaimLedgerScreen::memberListFiguresAndOrder()
{
    LedgerFixture f;
    MemberLedgerList list(f.store.get(), std::nullopt);
    const auto &entries = list.entries();
    QCOMPARE(entries.size(), 3);
    // amy 100 + 250.5; bob only the sent-back 40 (rejected counts nothing);
    // cat's draft counts nothing.
    QCOMPARE(entries[0].member.username, u"amy"_s);
    QCOMPARE(entries[0].used, dec("350.5"));
    QCOMPARE(entries[0].count, 2);
    QCOMPARE(entries[1].member.username, u"bob"_s);
    QCOMPARE(entries[2].member.username, u"cat"_s);
    QCOMPARE(list.list()->model()->index(2, 0).data(MemberLedgerModel::CountTextRole).toString(),
             u"暂无报销单"_s);
    // Sorting by name still puts amy first.
    list.setSort(MemberLedgerSort::name);
    QCOMPARE(list.entries()[0].member.username, u"amy"_s);
    // The search ignores case and reads last names: "WON" finds cat wong alone.
    list.setSearch(u"WON"_s);
    QCOMPARE(list.entries().size(), 1);
    // A search of spaces alone counts as none, so all three members return.
    list.setSearch(u"   "_s);
    QCOMPARE(list.entries().size(), 3);
    list.setSearch(u"nobody"_s);
    QCOMPARE(list.emptyState()->title(), u"没有匹配的成员"_s);
}

// What assistive technology reads of a ledger row besides its name: a
// member's username, amount used and claim count; a claim's status where its
// tile shows it, its group and budget, and why it is marked capped. The tab
// rows are named.
void TestClaimLedgerScreen::rowsTellWhatTheyShow()
{
    LedgerFixture f;
    QList<Claim> claims = f.store->claims();
    // amy's taxi, allowed less than it asked; her books, in the grouped batch.
    claims[0].allowedAmount = dec("60");
    const QUuid taxi = claims[0].id;
    const QUuid books = claims[1].id;
    WorkspaceRecordWriter(*f.store).setClaims(claims);

    MemberLedgerList members(f.store.get(), std::nullopt);
    const QModelIndex amy = members.list()->model()->index(0, 0);
    QCOMPARE(amy.data(Qt::AccessibleTextRole).toString(), fullName(f.amy));
    // amy's used figure is 60 plus 250.5, that is 310.5, not the 350.5 asked.
    QCOMPARE(amy.data(Qt::AccessibleDescriptionRole).toString(),
             u"@amy，"_s + formatHKD(dec("310.5")) + u"，2 张报销单"_s);
    // A member with no claims reads a zero amount and the no-claims text.
    QCOMPARE(members.list()->model()->index(2, 0).data(Qt::AccessibleDescriptionRole).toString(),
             u"@cat，"_s + formatHKD(Decimal()) + u"，暂无报销单"_s);

    // Each claim's row as (name, description), by claim id.
    const auto told = [](const AllClaimsView &view) {
        QHash<QUuid, QStringList> rows;
        const QAbstractItemModel *model = view.list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex at = model->index(row, 0);
            rows.insert(at.data(AllClaimsModel::ClaimIDRole).toUuid(),
                        {at.data(Qt::AccessibleTextRole).toString(),
                         at.data(Qt::AccessibleDescriptionRole).toString()});
        }
        return rows;
    };
    const QString category = resolvedCategory(claims[0]);
    AllClaimsView all(f.store.get(), std::nullopt, std::nullopt);
    // The grouped batch is described by group and budget; the capped taxi shows its allowed 60 and
    // the reason for the cut.
    QCOMPARE(told(all).value(books),
             (QStringList{fullName(f.amy) + u" "_s + category + u" "_s + formatHKD(dec("250.5")),
                          u"Lab，March"_s}));
    QCOMPARE(told(all).value(taxi),
             (QStringList{fullName(f.amy) + u" "_s + category + u" "_s + formatHKD(dec("60")),
                          u"Travel，超出个人额度，按额度核定"_s}));
    // In member mode each description starts with the status label the tile shows, capped or not.
    AllClaimsView own(f.store.get(), std::nullopt, u"amy"_s);
    QCOMPARE(told(own).value(books).value(1),
             claimTileContent(ClaimStatus::approved, false).label + u"，Lab，March"_s);
    QCOMPARE(told(own).value(taxi).value(1),
             claimTileContent(ClaimStatus::submitted, true).label + u"，Travel"_s);

    // The view tabs and the status tabs are findable by their accessible names.
    ClaimLedgerScreen screen(f.store.get());
    QVERIFY(UiTest::findByAccessibleName<SectionTabs>(&screen, u"查看方式"_s));
    QVERIFY(UiTest::findByAccessibleName<SectionTabs>(&all, u"报销单状态"_s));
}

// A ledger row that a click opens opens with Return (or Enter) on the
// keyboard's current row too.
void TestClaimLedgerScreen::rowsOpenWithReturn_data()
{
    QTest::addColumn<bool>("members");
    QTest::addColumn<int>("key");
    QTest::newRow("claim, Return") << false << int(Qt::Key_Return);
    QTest::newRow("claim, Enter") << false << int(Qt::Key_Enter);
    QTest::newRow("member, Return") << true << int(Qt::Key_Return);
}

void TestClaimLedgerScreen::rowsOpenWithReturn()
{
    QFETCH(bool, members);
    QFETCH(int, key);
    LedgerFixture f;
    UiTest::Stage stage;
    stage.resize(900, 700);
    QWidget *root = nullptr;
    LedgerCardList *rows = nullptr;
    QStringList opened;
    if (members) {
        auto *list = new MemberLedgerList(f.store.get(), std::nullopt, &stage);
        connect(list, &MemberLedgerList::openMember, &stage,
                [&opened](const QString &username) { opened.append(username); });
        root = list;
        rows = list->list();
    } else {
        auto *view = new AllClaimsView(f.store.get(), std::nullopt, std::nullopt, &stage);
        connect(view, &AllClaimsView::openClaimRequested, &stage,
                [&opened](const QUuid &id) { opened.append(id.toString()); });
        root = view;
        rows = view->list();
    }
    root->setGeometry(0, 0, 900, 700);
    stage.showActive();
    // A focus gained by Tab gives the list a current row at once.
    rows->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(rows->hasFocus());
    QVERIFY(rows->currentIndex().isValid());
    // Down moves to the second row, so the key must open that row and not the first.
    QTest::keyClick(rows, Qt::Key_Down);
    const QModelIndex current = rows->currentIndex();
    QCOMPARE(current.row(), 1);
    QTest::keyClick(rows, Qt::Key(key));
    // Opened once: the key is handled a single time, not once per press and release.
    QCOMPARE(opened.size(), 1);
    if (members)
        QCOMPARE(opened.first(), current.data(MemberLedgerModel::UsernameRole).toString());
    else
        QCOMPARE(opened.first(), current.data(AllClaimsModel::ClaimIDRole).toUuid().toString());
}

void TestClaimLedgerScreen::rowsRingKeyboardFocusOnly_data()
{
    QTest::addColumn<bool>("members");
    QTest::newRow("claim rows") << false;
    QTest::newRow("member rows") << true;
}

// A row clicked with the mouse shows no ring; the keyboard's row does.
void TestClaimLedgerScreen::rowsRingKeyboardFocusOnly()
{
    QFETCH(bool, members);
    LedgerFixture f;
    UiTest::Stage stage;
    stage.resize(900, 700);
    QWidget *root = nullptr;
    LedgerCardList *rows = nullptr;
    if (members) {
        auto *list = new MemberLedgerList(f.store.get(), std::nullopt, &stage);
        root = list;
        rows = list->list();
    } else {
        auto *view = new AllClaimsView(f.store.get(), std::nullopt, std::nullopt, &stage);
        root = view;
        rows = view->list();
    }
    root->setGeometry(0, 0, 900, 700);
    stage.showActive();
    // The ring runs along the row's top edge, inset by two points.
    const auto ringed = [rows](int row) {
        const QRect rect = rows->visualRect(rows->model()->index(row, 0));
        const QColor pixel =
            rows->viewport()->grab().toImage().pixelColor(rect.center().x(), rect.top() + 2);
        const QColor accent = Palette::accent();
        return std::abs(pixel.red() - accent.red()) < 40 &&
               std::abs(pixel.green() - accent.green()) < 40 &&
               std::abs(pixel.blue() - accent.blue()) < 40;
    };
    const QRect first = rows->visualRect(rows->model()->index(0, 0));
    // A mouse click focuses the list and makes the first row current, yet shows no ring.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, first.center());
    QTRY_VERIFY(rows->hasFocus());
    QCOMPARE(rows->currentIndex().row(), 0);
    QVERIFY(!rows->showsFocusRing());
    QVERIFY(!ringed(0));
    // The first keyboard move turns the ring on, now around the second row only.
    QTest::keyClick(rows, Qt::Key_Down);
    QCOMPARE(rows->currentIndex().row(), 1);
    QVERIFY(rows->showsFocusRing());
    QVERIFY(ringed(1));
    QVERIFY(!ringed(0));
}

void TestClaimLedgerScreen::aPressLetGoElsewhereLeavesTheKeyboardsRow_data()
{
    QTest::addColumn<int>("releaseRow");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("opens");
    // Pressing row 1 and letting go over row 2 opens nothing and leaves row 0 current; letting go
    // over row 1 opens it and makes it current.
    QTest::newRow("let go over another row") << 2 << 0 << 0;
    QTest::newRow("let go over the row pressed") << 1 << 1 << 1;
}

// A row is a button: a press dragged onto another row and let go there
// opens nothing and leaves the keyboard's row where it was; a click that
// counts opens its row and the keyboard goes on from there.
void TestClaimLedgerScreen::aPressLetGoElsewhereLeavesTheKeyboardsRow()
{
    QFETCH(int, releaseRow);
    QFETCH(int, current);
    QFETCH(int, opens);
    LedgerFixture f;
    UiTest::Stage stage;
    stage.resize(900, 700);
    auto *view = new AllClaimsView(f.store.get(), std::nullopt, std::nullopt, &stage);
    view->setGeometry(0, 0, 900, 700);
    stage.showActive();
    LedgerCardList *rows = view->list();
    QVERIFY(rows->model()->rowCount() >= 3);
    rows->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(rows->hasFocus());
    QCOMPARE(rows->currentIndex().row(), 0);
    QSignalSpy opened(rows, &LedgerCardList::rowOpened);
    const auto centre = [rows](int row) {
        return rows->visualRect(rows->model()->index(row, 0)).center();
    };
    // The pointer enters the row before pressing, as a real pointer would.
    QTest::mouseMove(rows->viewport(), centre(1));
    QTest::mousePress(rows->viewport(), Qt::LeftButton, {}, centre(1));
    QTest::mouseMove(rows->viewport(), centre(releaseRow));
    QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, centre(releaseRow));
    QCOMPARE(opened.size(), opens);
    QCOMPARE(rows->currentIndex().row(), current);
}

void TestClaimLedgerScreen::rowsWearTheSurfaceTints_data()
{
    QTest::addColumn<bool>("members");
    QTest::addColumn<int>("touch");
    // One row per list kind and per surface touch; the touch is stored as an int for the data
    // table.
    for (bool members : {false, true})
        for (UiTest::SurfaceTouch touch : UiTest::allSurfaceTouches())
            QTest::newRow(qPrintable((members ? u"member row, "_s : u"claim row, "_s) +
                                     UiTest::surfaceTouchName(touch)))
                << members << int(touch);
}

// Claim rows and member rows are clickable surfaces: the soft tint under the
// pointer, the strong one while held down (also dragged off), none idle or
// disabled.
void TestClaimLedgerScreen::rowsWearTheSurfaceTints()
{
    QFETCH(bool, members);
    QFETCH(int, touch);
    const auto how = UiTest::SurfaceTouch(touch);
    LedgerFixture f;
    UiTest::Stage stage;
    stage.resize(900, 700);
    QWidget *root =
        members ? static_cast<QWidget *>(new MemberLedgerList(f.store.get(), std::nullopt, &stage))
                : new AllClaimsView(f.store.get(), std::nullopt, std::nullopt, &stage);
    LedgerCardList *rows = members ? static_cast<MemberLedgerList *>(root)->list()
                                   : static_cast<AllClaimsView *>(root)->list();
    root->setGeometry(0, 0, 900, 700);
    stage.showActive();
    QWidget *viewport = rows->viewport();
    const QRect first = rows->visualRect(rows->model()->index(0, 0));
    // Inside the row's rounded shape, above its texts.
    const QPoint spot(first.center().x(), first.top() + 4);
    // A point below the viewport, where a press can be dragged off the row.
    const QPoint away(first.center().x(), viewport->height() + 60);
    // The pointer is moved off first, so the idle sample carries no hover tint.
    UiTest::unhover(&stage);
    const QColor idle = UiTest::pixelOf(viewport, spot);
    // Disabled only after sampling, so a disabled row must look the same as the idle one.
    if (how == UiTest::SurfaceTouch::disabled)
        rows->setEnabled(false);
    UiTest::touchSurface(viewport, spot, away, how);
    QVERIFY(UiTest::showsTint(viewport, spot, idle, UiTest::surfaceTintFor(how)));
    // Releases the press or the hover, so no surface state carries over to the next row.
    UiTest::letGoSurface(viewport, spot, away, how);
}

// By keyboard alone: from a budget's spending chart to a member's ledger.
// Tab reaches the chart's members, Space selects one, Right moves to its
// open button and Return opens its ledger.
void TestClaimLedgerScreen::memberLedgerOpensFromTheSpendingChartByKeyboard()
{
    LedgerFixture f;
    UiTest::Stage stage;
    stage.resize(1000, 900);
    auto *detail = new BudgetDetailScreen(
        f.store.get(), f.solo.id, u"预算管理"_s, [] {}, &stage);
    detail->setGeometry(0, 0, 1000, 900);
    stage.showActive();
    auto *chart = detail->findChild<MemberSpendingChart *>();
    QVERIFY(chart);
    QTRY_COMPARE(chart->summary().members.size(), 2);
    bool reached = false;
    // Tabs through at most 200 controls until the chart's list has focus; with no focus yet, Tab
    // goes to the stage.
    for (int i = 0; i < 200 && !reached; ++i) {
        QWidget *focused = QApplication::focusWidget();
        reached = focused == chart->list();
        if (!reached)
            QTest::keyClick(focused ? focused : &stage, Qt::Key_Tab);
    }
    QVERIFY(reached);
    // amy first (100 under review), then bob (40 sent back).
    QTest::keyClick(chart->list(), Qt::Key_Space);
    QCOMPARE(chart->selectedID(), u"amy"_s);
    QVERIFY(chart->list()->showsFocusRing());
    // Down moves to bob, Right to the open button of bob's row, and Return asks the store to show
    // bob's ledger.
    QTest::keyClick(chart->list(), Qt::Key_Down);
    QTest::keyClick(chart->list(), Qt::Key_Right);
    QVERIFY(chart->list()->isOpenFocused());
    QTest::keyClick(chart->list(), Qt::Key_Return);
    QCOMPARE(f.store->navigation().ledgerMemberRequest(), std::optional(u"bob"_s));
    QCOMPARE(f.store->navigation().navigationRequest(), std::optional(WorkspacePage::claimLedger));

    // A new ledger screen takes up the pending request when shown and opens bob.
    ClaimLedgerScreen screen(f.store.get());
    screen.show();
    QVERIFY(screen.destination());
    QCOMPARE(screen.destination()->username, u"bob"_s);
}

// In the window: "查看 …" on a budget's spending chart leaves the keyboard
// on the member page's first control, not on the sidebar; that page's back
// button hands it back to the same member's "查看 …".
void TestClaimLedgerScreen::keyboardCrossesTheJumpToAMemberAndBack()
{
    auto store = AppTest::guestStore();
    std::optional<QUuid> budgetID;
    const QUuid me = store->profile().accountID;
    // Picks a budget the guest user administers, outside any group, with spending by at least one
    // member, so the chart has rows.
    for (const Budget &budget : store->budgets()) {
        if (budget.administratorIDs.contains(me) && !store->groupContainingBudget(budget.id) &&
            !SpendingSummary::build(store->claims(), {budget.id}).members.isEmpty()) {
            budgetID = budget.id;
            break;
        }
    }
    QVERIFY(budgetID);
    AppWindow window;
    auto *view = new ContentView(store.get(), [] {});
    window.setContent(view);
    window.resize(1180, 820);
    // The pointer is parked far outside the window so hover never changes what the keyboard checks
    // see.
    QCursor::setPos(QPoint(-1000, -1000));
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // A return request naming the budget, then a move to the budgets page, makes the window open
    // that budget's detail.
    LedgerOrigin arrival;
    arrival.page = WorkspacePage::budgets;
    arrival.openID = budgetID;
    store->navigation().setReturnRequest(arrival);
    store->navigation().setNavigationRequest(WorkspacePage::budgets);
    MemberSpendingChart *chart = nullptr;
    QTRY_VERIFY((chart = view->detail()->findChild<MemberSpendingChart *>()) &&
                chart->isVisible() && !chart->summary().members.isEmpty());
    // The first member is remembered, so the return can be checked against the same row.
    const QString member = chart->summary().members.first().id;

    chart->list()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(chart->list()->hasFocus());
    QTest::keyClick(chart->list(), Qt::Key_Right);
    QVERIFY(chart->list()->isOpenFocused());
    QTest::keyClick(chart->list(), Qt::Key_Return);
    QTRY_COMPARE(view->detail()->page(), WorkspacePage::claimLedger);
    auto *ledger = view->detail()->findChild<ClaimLedgerScreen *>();
    QVERIFY(ledger);
    QTRY_VERIFY(ledger->destinationPage());
    auto *heading = ledger->destinationPage()->findChild<PageHeading *>();
    // After the jump the keyboard lands on the member page's back link, with its focus shown.
    QTRY_COMPARE(QApplication::focusWidget(), heading->backLink());
    QTRY_VERIFY(heading->backLink()->hasVisibleFocus());

    // Space on the back link returns to the budget, with focus on the same member's open button.
    QTest::keyClick(heading->backLink(), Qt::Key_Space);
    QTRY_COMPARE(view->detail()->page(), WorkspacePage::budgets);
    QTRY_VERIFY((chart = view->detail()->findChild<MemberSpendingChart *>()) &&
                QApplication::focusWidget() == chart->list());
    QVERIFY(chart->list()->isOpenFocused());
    QVERIFY(chart->list()->showsFocusRing());
    QCOMPARE(chart->list()->currentIndex().data(MemberSpendingModel::MemberIDRole).toString(),
             member);
}

// Inside the ledger: a member opened from the list gives the keyboard to the
// member page's first control, and back returns it to the member's row.
void TestClaimLedgerScreen::keyboardStaysOnTheLedgerWhenDrillingDown()
{
    LedgerFixture f;
    UiTest::Stage stage;
    stage.resize(1000, 800);
    auto *screen = new ClaimLedgerScreen(f.store.get(), &stage);
    screen->setGeometry(stage.rect());
    stage.showActive();
    LedgerCardList *rows = screen->memberList()->list();
    rows->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(rows->hasFocus());
    // Down then Return opens the second member's page.
    QTest::keyClick(rows, Qt::Key_Down);
    QTest::keyClick(rows, Qt::Key_Return);
    QTRY_VERIFY(screen->destination());
    auto *heading = screen->destinationPage()->findChild<PageHeading *>();
    QTRY_COMPARE(QApplication::focusWidget(), heading->backLink());
    QVERIFY(heading->backLink()->hasVisibleFocus());
    QTest::keyClick(heading->backLink(), Qt::Key_Return);
    QTRY_COMPARE(screen->destination(), std::nullopt);
    // Back returns focus to the list, with the second row still current and ringed.
    QTRY_COMPARE(QApplication::focusWidget(), rows);
    QCOMPARE(rows->currentIndex().row(), 1);
    QVERIFY(rows->showsFocusRing());
}

void TestClaimLedgerScreen::noAdministeredBudgetShowsTheEmptyState()
{
    LedgerFixture f;
    QList<Budget> budgets = f.store->budgets();
    for (Budget &budget : budgets)
        budget.administratorIDs.clear();
    WorkspaceRecordWriter(*f.store).setBudgets(budgets);
    ClaimLedgerScreen screen(f.store.get());
    // With nothing administered there are neither view tabs nor a scope picker, just one empty
    // state.
    QCOMPARE(screen.viewTabs(), nullptr);
    QCOMPARE(screen.scopePicker(), nullptr);
    const auto empty = screen.findChildren<ManagedBudgetsEmptyState *>();
    QCOMPARE(empty.size(), 1);
    QCOMPARE(empty.first()->findChild<ContentUnavailableView *>()->title(), u"暂无我管理的预算"_s);
    // The create buttons are there exactly for those who may create budgets.
    QCOMPARE(UiTest::findByAccessibleName<QAbstractButton>(&screen, u"新建预算"_s) != nullptr,
             f.store->canManageTeam());
}

void TestClaimLedgerScreen::scopeNarrowsBothModes()
{
    LedgerFixture f;
    // The saved id is written in capitals and still resolves to batch.
    QSettings().setValue(ClaimLedgerScreen::scopeKey,
                         u"budget:"_s + f.batch.id.toString(QUuid::WithoutBraces).toUpper());
    ClaimLedgerScreen screen(f.store.get());
    // batch covers amy and cat, and of their claims only amy's approved Books shows.
    QCOMPARE(screen.memberList()->entries().size(), 2);
    screen.viewTabs()->tabs().at(1)->click();
    QCOMPARE(screen.view(), LedgerView::claims);
    QCOMPARE(screen.claimsView()->shownClaims().size(), 1);

    // The same scope after the rights were lost shows everything.
    QList<Budget> budgets = f.store->budgets();
    // The second budget is batch; the fixture writes its budgets in that order.
    budgets[1].administratorIDs.clear();
    WorkspaceRecordWriter(*f.store).setBudgets(budgets);
    ClaimLedgerScreen again(f.store.get());
    QCOMPARE(again.memberList()->entries().size(), 2);
    QCOMPARE(again.scope().kind(), BudgetScope::Kind::budget);
}

void TestClaimLedgerScreen::jumpFromAnotherPageReturnsThere()
{
    LedgerFixture f;
    f.store->navigation().setCurrentPage(WorkspacePage::budgets);
    f.store->navigation().setOpenDestination(WorkspacePage::budgets, f.solo.id);
    // The username is given in capitals; the screen still opens amy.
    f.store->navigation().openMemberLedger(u"AMY"_s, std::nullopt, false);
    ClaimLedgerScreen screen(f.store.get());
    screen.show();
    // Showing the screen consumes the request and the origin, so neither can open the member
    // twice.
    QCOMPARE(f.store->navigation().ledgerMemberRequest(), std::nullopt);
    QCOMPARE(f.store->navigation().ledgerOrigin(), std::nullopt);
    QVERIFY(screen.destination());
    QCOMPARE(screen.destination()->username, u"amy"_s);
    QCOMPARE(screen.memberTab(), MemberLedgerTab::allowances);
    auto *page = qobject_cast<MemberLedgerPage *>(screen.destinationPage());
    QVERIFY(page);
    auto *heading = page->findChild<PageHeading *>();
    // The back link is titled after the page the jump came from.
    QCOMPARE(heading->arguments().backTitle, u"预算管理"_s);

    // Cleared first, so the request read below can only come from the back click.
    f.store->navigation().setNavigationRequest(std::nullopt);
    heading->backLink()->click();
    // Back asks to return to budgets with the same budget open.
    QVERIFY(f.store->navigation().returnRequest());
    QCOMPARE(f.store->navigation().returnRequest()->page, WorkspacePage::budgets);
    QCOMPARE(f.store->navigation().returnRequest()->openID, f.solo.id);
    QCOMPARE(f.store->navigation().navigationRequest(), WorkspacePage::budgets);
}

void TestClaimLedgerScreen::jumpWhileCurrentReturnsToTheRoot()
{
    LedgerFixture f;
    f.store->navigation().setCurrentPage(WorkspacePage::claimLedger);
    ClaimLedgerScreen screen(f.store.get());
    screen.show();
    screen.setView(LedgerView::claims);
    // With the ledger already current, the request is consumed at once, with no new show.
    f.store->navigation().openMemberLedger(u"bob"_s, QUuid::createUuid(), true);
    QCOMPARE(f.store->navigation().ledgerMemberRequest(), std::nullopt);
    QCOMPARE(screen.destination()->username, u"bob"_s);
    auto *heading = screen.destinationPage()->findChild<PageHeading *>();
    QCOMPARE(heading->arguments().backTitle, u"报销明细"_s);
    // Back stays inside the ledger: the claims view remains, and no return request is made.
    heading->backLink()->click();
    QCOMPARE(screen.destination(), std::nullopt);
    QCOMPARE(screen.view(), LedgerView::claims);
    QCOMPARE(f.store->navigation().returnRequest(), std::nullopt);

    // The same member requested again opens on the allowances tab.
    screen.openMember(u"bob"_s);
    // The second tab is the claims tab.
    qobject_cast<MemberLedgerPage *>(screen.destinationPage())->tabs()->tabs().at(1)->click();
    QCOMPARE(screen.memberTab(), MemberLedgerTab::claims);
    // Opening the same member again resets the page to allowances.
    f.store->navigation().openMemberLedger(u"bob"_s, std::nullopt, false);
    QCOMPARE(screen.memberTab(), MemberLedgerTab::allowances);
    QCOMPARE(qobject_cast<MemberLedgerPage *>(screen.destinationPage())->tab(),
             MemberLedgerTab::allowances);
}

void TestClaimLedgerScreen::unknownMemberShowsNotFound()
{
    LedgerFixture f;
    f.store->navigation().setCurrentPage(WorkspacePage::approvals);
    // An unknown member gives a not-found page inside the ledger.
    f.store->navigation().openMemberLedger(u"ghost"_s, std::nullopt, false);
    ClaimLedgerScreen screen(f.store.get());
    screen.show();
    QVERIFY(!screen.destinationPage()->findChildren<ContentUnavailableView *>().isEmpty());
    auto *heading = screen.destinationPage()->findChild<PageHeading *>();
    // The unknown member's back link is titled after the ledger, not after approvals, and makes no
    // return request.
    QCOMPARE(heading->arguments().backTitle, u"报销明细"_s);
    heading->backLink()->click();
    QCOMPARE(screen.destination(), std::nullopt);
    QCOMPARE(f.store->navigation().returnRequest(), std::nullopt);
    // A member opened from the list there returns to the list.
    screen.openMember(u"amy"_s);
    QCOMPARE(screen.origin(), std::nullopt);
}

void TestClaimLedgerScreen::budgetLedgerBackKeepsTheTab()
{
    LedgerFixture f;
    ClaimLedgerScreen screen(f.store.get());
    screen.show();
    screen.openMember(u"amy"_s);
    auto *page = qobject_cast<MemberLedgerPage *>(screen.destinationPage());
    // The third tab is payouts, which must survive a trip into a budget's ledger and back.
    page->tabs()->tabs().at(2)->click();
    screen.openMemberBudget(f.solo.id);
    QVERIFY(qobject_cast<MemberBudgetLedger *>(screen.destinationPage()));
    screen.showMemberPage();
    QCOMPARE(qobject_cast<MemberLedgerPage *>(screen.destinationPage())->tab(),
             MemberLedgerTab::payouts);
    // A budget the user does not administer falls back to the member page.
    screen.openMemberBudget(f.foreign.id);
    QVERIFY(qobject_cast<MemberLedgerPage *>(screen.destinationPage()));
    screen.memberPageBack();
    // Leaving the member page forgets its tab, so the next member opens on allowances.
    QCOMPARE(screen.memberTab(), MemberLedgerTab::allowances);
}

// A member's allowance in a batch of a group counts the group's cap through
// the same figures as the member's own pages: a cap set only on the group is
// never shown as "不限额".
void TestClaimLedgerScreen::allowancesCountGroupCaps_data()
{
    // Each row gives a batch cap and a group cap; the "both" row expects a budget bar of 500 and a
    // group bar of 3000.
    QTest::addColumn<int>("budgetCap"); // -1: unlimited in the batch
    QTest::addColumn<int>("groupCap");  // -1: the group sets none
    QTest::newRow("budget cap") << 500 << -1;
    QTest::newRow("group cap") << -1 << 3000;
    QTest::newRow("both") << 500 << 3000;
    QTest::newRow("none") << -1 << -1;
}

void TestClaimLedgerScreen::allowancesCountGroupCaps()
{
    QFETCH(int, budgetCap);
    QFETCH(int, groupCap);
    LedgerFixture f;
    QList<Budget> budgets = f.store->budgets();
    // The unlimited case still needs an amount, so zero is given and isUnlimited set.
    MemberLimit own = Fixtures::memberLimit(u"amy"_s, std::max(budgetCap, 0));
    if (budgetCap < 0)
        own.isUnlimited = true;
    budgets[1].memberLimits = {own};
    WorkspaceRecordWriter(*f.store).setBudgets(budgets);
    QList<BudgetGroup> groups = f.store->groups();
    if (groupCap >= 0)
        groups[0].memberLimits = {Fixtures::memberLimit(u"amy"_s, groupCap)};
    WorkspaceRecordWriter(*f.store).setGroups(groups);

    MemberBudgetLedger ledger(f.store.get(), f.amy, budgets[1]);
    QVERIFY(ledger.allowances());
    QList<std::pair<bool, std::optional<Decimal>>> bars;
    QStringList statuses;
    for (ClaimAllowanceSummary *bar : ledger.allowances()->bars()->bars()) {
        bars.append({bar->arguments().isGroup, bar->arguments().limit});
        statuses.append(bar->statusText().text);
    }
    // The batch's own bar comes first, then the group's; with neither cap there is one unlimited
    // batch bar.
    QList<std::pair<bool, std::optional<Decimal>>> expected;
    if (budgetCap >= 0)
        expected.append({false, Decimal(budgetCap)});
    if (groupCap >= 0)
        expected.append({true, Decimal(groupCap)});
    if (expected.isEmpty())
        expected.append({false, std::nullopt});
    QCOMPARE(bars, expected);
    QCOMPARE(statuses.contains(u"不限额"_s), budgetCap < 0 && groupCap < 0);

    // The member page's group card carries the group's cap, else the
    // batch's own, as on the member's home.
    MemberLedgerPage page(f.store.get(), f.amy, MemberLedgerTab::allowances, u"报销明细"_s);
    const auto cards = page.allowancesTab()->findChildren<MyBudgetGroupCard *>();
    QCOMPARE(cards.size(), 1);
    // The card shows the group cap when there is one, else the batch's, else none: "budget cap"
    // gives 500 and "both" 3000.
    const std::optional<Decimal> cap = groupCap >= 0    ? std::optional(Decimal(groupCap))
                                       : budgetCap >= 0 ? std::optional(Decimal(budgetCap))
                                                        : std::nullopt;
    QCOMPARE(cards.first()->card().limit, cap);
}

// The demonstration workspace caps each member of its equipment group at
// HK$3,000 across its batches; a member's page shows that cap.
void TestClaimLedgerScreen::guestGroupCapShowsOnTheMemberPage()
{
    WorkspaceStore store(std::nullopt, true);
    fillGuestStore(store);
    std::optional<BudgetGroup> equipment;
    // The demonstration group is found by a part of its name; its first limited member is the one
    // checked.
    for (const BudgetGroup &group : store.groups())
        if (group.name.contains(u"Equipment"_s))
            equipment = group;
    QVERIFY(equipment);
    QVERIFY(!equipment->memberLimits.isEmpty());
    const QString username = equipment->memberLimits.first().username;
    std::optional<PayeeProfile> member;
    for (const PayeeProfile &person : store.allProfiles())
        if (person.username == username)
            member = person;
    QVERIFY(member);
    MemberLedgerPage page(&store, *member, MemberLedgerTab::allowances, u"报销明细"_s);
    MyBudgetGroupCard *card = nullptr;
    for (auto *shown : page.allowancesTab()->findChildren<MyBudgetGroupCard *>())
        if (shown->card().group.id == equipment->id)
            card = shown;
    QVERIFY(card);
    QCOMPARE(card->card().limit, std::optional(Decimal(3000)));
    // Every batch of the group that includes the member must show a group bar at 3000 and no
    // unlimited text.
    for (const QUuid &id : equipment->budgetIDs) {
        for (const Budget &batch : store.budgets()) {
            if (batch.id != id || !batch.memberIDs.contains(member->accountID))
                continue;
            MemberBudgetLedger ledger(&store, *member, batch);
            bool groupBar = false;
            for (ClaimAllowanceSummary *bar : ledger.allowances()->bars()->bars()) {
                QVERIFY2(bar->statusText().text != u"不限额"_s, qPrintable(batch.name));
                groupBar = groupBar ||
                           (bar->arguments().isGroup && bar->arguments().limit == Decimal(3000));
            }
            QVERIFY2(groupBar, qPrintable(batch.name));
        }
    }
}

// The payouts tab lists the member's batches; choosing one opens the payout
// sheet for that batch and member, and cancelling records nothing.
void TestClaimLedgerScreen::payoutsTabOpensThePayoutSheet()
{
    LedgerFixture f;
    QList<Budget> budgets = f.store->budgets();
    // solo is marked as handed to payouts, so the payouts tab lists it.
    budgets[0].transferredToPayoutAt = Date(800000000);
    WorkspaceRecordWriter(*f.store).setBudgets(budgets);
    QList<Claim> claims = f.store->claims();
    // A new approved 60 sits beside amy's submitted 100 in solo; only the approved amount is due.
    claims.append(f.claim(f.amy, f.solo, ClaimStatus::approved, "60", u"Hotel"_s));
    WorkspaceRecordWriter(*f.store).setClaims(claims);
    UiTest::Stage window;
    window.resize(1000, 800);
    window.showActive();
    auto *page = new MemberLedgerPage(f.store.get(), f.amy, MemberLedgerTab::payouts, u"报销明细"_s,
                                      &window);
    page->resize(1000, 800);
    page->show();
    QAbstractButton *batch = nullptr;
    QTRY_VERIFY((batch = UiTest::findVisibleByAccessibleName<QAbstractButton>(page->payoutsTab(),
                                                                              f.solo.name)));
    QTest::mouseClick(batch, Qt::LeftButton);
    QTRY_VERIFY(page->payoutSheet() && page->payoutSheet()->isVisible());
    // A guarded pointer, since the sheet may be deleted once rejected.
    QPointer<PayoutSheet> sheet = page->payoutSheet();
    QCOMPARE(sheet->due(), dec("60"));
    sheet->reject();
    QTRY_VERIFY(!sheet || !sheet->isVisible());
    // Cancelling recorded no payout on the budget.
    QVERIFY(f.store->budgets()[0].payouts.isEmpty());
}

// A member opened from the list fades in; a jump's first sight does not.
void TestClaimLedgerScreen::memberOpenedFromTheLedgerFades()
{
    Animations::setReducedMotion(false);
    LedgerFixture f;
    f.store->navigation().setCurrentPage(WorkspacePage::budgets);
    f.store->navigation().openMemberLedger(u"amy"_s, std::nullopt, false);
    ClaimLedgerScreen screen(f.store.get());
    screen.resize(800, 600);
    screen.show();
    // The jump's first sight has no effect attached: it appears without a fade.
    QVERIFY(screen.pages()->detailPage()->graphicsEffect() == nullptr);
    screen.memberPageBack();
    screen.openMember(u"bob"_s);
    // A member opened from within the ledger carries an effect, the fade.
    QVERIFY(screen.pages()->detailPage()->graphicsEffect() != nullptr);
    Animations::setReducedMotion(true);
}

void TestClaimLedgerScreen::cloudWorkspaceListsTheBackendsClaims()
{
    FakeBackend backend;
    const auto admin = backend.addUser(u"amy"_s, u"password-1"_s);
    const auto member = backend.addUser(u"bob"_s, u"password-2"_s);
    Budget budget = Fixtures::budget(u"Cloud budget"_s);
    budget.administratorIDs = {admin.accountID};
    budget.memberIDs = {member.accountID};
    PayeeProfile bob = Fixtures::person(u"bob"_s, member.accountID);
    Claim claim = Fixtures::claim(bob, budget.id, ClaimStatus::submitted);
    claim.submittedAt = Date(800000000);
    backend.setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
    backend.setCollection(u"claims"_s, Fixtures::jsonArray(QList<Claim>{claim}));
    auto session =
        TestSupport::openSignedInWorkspace(backend, u"amy"_s, TestSupport::SignInRequests::clear);
    QVERIFY(session.store);
    ClaimLedgerScreen screen(session.store.get());
    QCOMPARE(screen.memberList()->entries().size(), 1);
    // The claim keeps the amount Fixtures::claim gives it, expected here to be 123.4.
    QCOMPARE(screen.memberList()->entries().first().used, dec("123.4"));
    screen.setView(LedgerView::claims);
    QCOMPARE(screen.claimsView()->shownClaims().size(), 1);
    // The backend has no recorded request at this point: building the ledger and switching its
    // view sent none.
    QVERIFY(backend.requests().isEmpty());
    if (!TestSupport::shotsFolder().isEmpty()) {
        screen.resize(1000, 640);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        UiTest::saveShot(UiTest::grab(&screen), u"ClaimLedger-cloud-claims"_s);
    }
}

void TestClaimLedgerScreen::screenshots_data()
{
    QTest::addColumn<Appearance::Scheme>("scheme");
    QTest::newRow("light") << Appearance::Scheme::light;
    QTest::newRow("dark") << Appearance::Scheme::dark;
}

void TestClaimLedgerScreen::screenshots()
{
    if (TestSupport::shotsFolder().isEmpty())
        QSKIP("VESTRANO_TEST_SHOTS is not set");
    QFETCH(Appearance::Scheme, scheme);
    Appearance::setOverride(scheme);
    const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
    // A guest workspace at a new file path, filled with the demonstration data.
    WorkspaceStore store(newGuestWorkspaceFilePath(), true);
    fillGuestStore(store);
    UiTest::Stage stage;
    stage.resize(1100, 900);
    auto *screen = new ClaimLedgerScreen(&store, &stage);
    screen->setGeometry(stage.rect());
    stage.showActive();
    QVERIFY(screen->memberList());
    QVERIFY(!screen->memberList()->entries().isEmpty());
    UiTest::saveShot(UiTest::grab(&stage), u"ClaimLedger-members-"_s + suffix);
    screen->setView(LedgerView::claims);
    QVERIFY(!screen->claimsView()->shownClaims().isEmpty());
    UiTest::layOut();
    UiTest::saveShot(UiTest::grab(&stage), u"ClaimLedger-claims-"_s + suffix);
    // Opens the payee of the first shown claim, so a member with claims is always pictured.
    screen->openMember(screen->claimsView()->shownClaims().first().payee.username);
    QTRY_VERIFY(qobject_cast<MemberLedgerPage *>(screen->destinationPage()));
    UiTest::layOut();
    UiTest::saveShot(UiTest::grab(&stage), u"ClaimLedger-member-"_s + suffix);
    auto *page = qobject_cast<MemberLedgerPage *>(screen->destinationPage());
    QVERIFY(page);
    page->tabs()->tabs().at(1)->click();
    UiTest::layOut();
    UiTest::saveShot(UiTest::grab(&stage), u"ClaimLedger-member-claims-"_s + suffix);
}

// Widgets are drawn and grabbed, so a full GUI application is needed.
QTEST_MAIN(TestClaimLedgerScreen)
#include "tst_ClaimLedgerScreen.moc"
