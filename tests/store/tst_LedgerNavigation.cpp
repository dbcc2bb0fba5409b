/*
 * Tests how the workspace navigation jumps to a member's ledger and back. openMemberLedger records
 * a LedgerOrigin from the current page and open destination, then the member request, then a
 * navigation request to the claim ledger, and signal handlers check that order. LedgerNavigation's
 * returnToPage and returnToOrigin set a return request before the navigation request;
 * consumeReturnRequest clears it only for the page it names, and backTitle picks the back button's
 * label. Each test builds its own WorkspaceStore.
 */
#include "store/LedgerNavigation.h"
#include "store/WorkspaceNavigation.h"
#include "store/WorkspaceStore.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestLedgerNavigation : public QObject {
    Q_OBJECT

private slots:
    void openMemberLedgerWritesOriginThenRequestThenPage();
    void openMemberLedgerWithoutAPlaceToReturnTo_data();
    void openMemberLedgerWithoutAPlaceToReturnTo();
    void secondJumpReplacesTheFirst();
    void returnToPageCarriesOnlyThePage();
    void returningToTheOriginKeepsItWhole();
    void consumeOnlyForItsPage();
    void backTitle();
};

void TestLedgerNavigation::openMemberLedgerWritesOriginThenRequestThenPage()
{
    WorkspaceStore store(std::nullopt, true);
    const QUuid budget = QUuid::createUuid();
    const QUuid claim = QUuid::createUuid();
    store.navigation().setCurrentPage(WorkspacePage::budgets);
    store.navigation().setOpenDestination(WorkspacePage::budgets, budget);

    QStringList writes;
    // When the member request changes, the origin is already set but the page request is not yet.
    connect(&store.navigation(), &WorkspaceNavigation::ledgerMemberRequestChanged, this, [&] {
        QVERIFY(store.navigation().ledgerOrigin().has_value());
        QVERIFY(!store.navigation().navigationRequest().has_value());
        writes.append(u"member"_s);
    });
    // By the time the page request changes, the member name is already there, trimmed and
    // lowercased from "  Amy\n" to "amy".
    connect(&store.navigation(), &WorkspaceNavigation::navigationRequestChanged, this, [&] {
        QCOMPARE(store.navigation().ledgerMemberRequest(), u"amy"_s);
        writes.append(u"page"_s);
    });
    store.navigation().openMemberLedger(u"  Amy\n"_s, claim, true);
    // Exactly one change of each, the member first.
    QCOMPARE(writes, (QStringList{u"member"_s, u"page"_s}));
    QCOMPARE(store.navigation().navigationRequest(), WorkspacePage::claimLedger);
    const LedgerOrigin origin = store.navigation().ledgerOrigin().value();
    QCOMPARE(origin.page, WorkspacePage::budgets);
    QCOMPARE(origin.openID, budget);
    QCOMPARE(origin.claimID, claim);
    // inSheet is the true passed to openMemberLedger; queue and returnTo stay empty because
    // nothing set them.
    QVERIFY(origin.inSheet);
    QCOMPARE(origin.queue, std::nullopt);
    QCOMPARE(origin.returnTo, std::nullopt);
}

void TestLedgerNavigation::openMemberLedgerWithoutAPlaceToReturnTo_data()
{
    QTest::addColumn<bool>("hasPage");
    // Starting on the claim ledger itself, or on no page at all, leaves nowhere to return to.
    QTest::newRow("from inside the ledger") << true;
    QTest::newRow("before any page was shown") << false;
}

void TestLedgerNavigation::openMemberLedgerWithoutAPlaceToReturnTo()
{
    QFETCH(bool, hasPage);
    WorkspaceStore store(std::nullopt, true);
    if (hasPage)
        store.navigation().setCurrentPage(WorkspacePage::claimLedger);
    // An origin left from before, which the jump must clear rather than keep.
    store.navigation().setLedgerOrigin(
        LedgerOrigin{WorkspacePage::approvals, {}, {}, false, {}, {}});
    store.navigation().openMemberLedger(u"bob"_s, std::nullopt, false);
    // The origin is cleared while the member request is still made.
    QCOMPARE(store.navigation().ledgerOrigin(), std::nullopt);
    QCOMPARE(store.navigation().ledgerMemberRequest(), u"bob"_s);
}

void TestLedgerNavigation::secondJumpReplacesTheFirst()
{
    WorkspaceStore store(std::nullopt, true);
    store.navigation().setCurrentPage(WorkspacePage::approvals);
    store.navigation().openMemberLedger(u"amy"_s, QUuid::createUuid(), true);
    store.navigation().setCurrentPage(WorkspacePage::reports);
    // The second jump overwrites the first origin wholly: the page is now reports, and the claim
    // and open IDs from the first jump are gone.
    store.navigation().openMemberLedger(u"bob"_s, std::nullopt, false);
    QCOMPARE(store.navigation().ledgerMemberRequest(), u"bob"_s);
    QCOMPARE(store.navigation().ledgerOrigin()->page, WorkspacePage::reports);
    QCOMPARE(store.navigation().ledgerOrigin()->claimID, std::nullopt);
    QCOMPARE(store.navigation().ledgerOrigin()->openID, std::nullopt);
}

void TestLedgerNavigation::returnToPageCarriesOnlyThePage()
{
    WorkspaceStore store(std::nullopt, true);
    bool requestWasSet = false;
    // Records whether the return request is already set when the page request changes, which
    // proves the order of the two writes.
    connect(&store.navigation(), &WorkspaceNavigation::navigationRequestChanged, this,
            [&] { requestWasSet = store.navigation().returnRequest().has_value(); });
    LedgerNavigation::returnToPage(store, WorkspacePage::notifications);
    QVERIFY(requestWasSet);
    QCOMPARE(store.navigation().returnRequest(),
             (LedgerOrigin{WorkspacePage::notifications, {}, {}, false, {}, {}}));
    QCOMPARE(store.navigation().navigationRequest(), WorkspacePage::notifications);
    // A page opened afterwards from the sidebar ignores it.
    store.navigation().consumeReturnRequest(WorkspacePage::budgets);
    QVERIFY(store.navigation().returnRequest().has_value());
}

void TestLedgerNavigation::returningToTheOriginKeepsItWhole()
{
    WorkspaceStore store(std::nullopt, true);
    const LedgerOrigin origin{WorkspacePage::approvals,
                              QUuid::createUuid(),
                              QUuid::createUuid(),
                              true,
                              u"pending"_s,
                              std::nullopt};
    // The origin is passed on unchanged, its queue included, and its page becomes the navigation
    // request.
    LedgerNavigation::returnToOrigin(store, origin);
    QCOMPARE(store.navigation().returnRequest(), origin);
    QCOMPARE(store.navigation().navigationRequest(), WorkspacePage::approvals);
}

void TestLedgerNavigation::consumeOnlyForItsPage()
{
    WorkspaceStore store(std::nullopt, true);
    store.navigation().setReturnRequest(
        LedgerOrigin{WorkspacePage::approvals, {}, {}, false, {}, {}});
    // A different page leaves the request in place for the page it names.
    store.navigation().consumeReturnRequest(WorkspacePage::budgets);
    QVERIFY(store.navigation().returnRequest().has_value());
    store.navigation().consumeReturnRequest(WorkspacePage::approvals);
    QCOMPARE(store.navigation().returnRequest(), std::nullopt);
}

void TestLedgerNavigation::backTitle()
{
    const QUuid shown = QUuid::createUuid();
    const QString fallback = u"全部预算"_s;
    LedgerOrigin origin{WorkspacePage::budgets, shown, {}, false, {}, WorkspacePage::notifications};
    // The returnTo page's title is used only when the origin is set, its openID is the item shown
    // and returnTo is set; the four checks after this each break one of these and get the
    // fallback.
    QCOMPARE(LedgerNavigation::backTitle(origin, shown, fallback), u"动态"_s);
    QCOMPARE(LedgerNavigation::backTitle(std::nullopt, shown, fallback), fallback);
    QCOMPARE(LedgerNavigation::backTitle(origin, QUuid::createUuid(), fallback), fallback);
    LedgerOrigin noOpen = origin;
    noOpen.openID.reset();
    QCOMPARE(LedgerNavigation::backTitle(noOpen, shown, fallback), fallback);
    LedgerOrigin noReturn = origin;
    noReturn.returnTo.reset();
    QCOMPARE(LedgerNavigation::backTitle(noReturn, shown, fallback), fallback);
}

// No GUI is needed: only the store and its navigation objects are used.
QTEST_GUILESS_MAIN(TestLedgerNavigation)
#include "tst_LedgerNavigation.moc"
