/*
 * Checks how WorkspaceStore and LedgerNavigation move into the member ledger and back.
 * openMemberLedger records a LedgerOrigin from the current page and its open item, then sets the
 * member request, then the navigation request. returnToPage and returnToOrigin set a return
 * request before the navigation request, and consumeReturnRequest clears it only for the request's
 * own page. Each test builds its own store, so no state passes between tests.
 */
#include "ledger/LedgerNavigation.h"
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
    store.setCurrentPage(WorkspacePage::budgets);
    store.setOpenDestination(WorkspacePage::budgets, budget);

    QStringList writes;
    // The handlers check the write order: when the member request changes, the origin is stored
    // and no navigation is pending yet; when navigation changes, the member request is already
    // set.
    connect(&store, &WorkspaceStore::ledgerMemberRequestChanged, this, [&] {
        QVERIFY(store.ledgerOrigin().has_value());
        QVERIFY(!store.navigationRequest().has_value());
        writes.append(u"member"_s);
    });
    connect(&store, &WorkspaceStore::navigationRequestChanged, this, [&] {
        QCOMPARE(store.ledgerMemberRequest(), u"amy"_s);
        writes.append(u"page"_s);
    });
    // The name is trimmed and lower-cased, so the padded Amy is requested as amy.
    store.openMemberLedger(u"  Amy\n"_s, claim, true);
    QCOMPARE(writes, (QStringList{u"member"_s, u"page"_s}));
    QCOMPARE(store.navigationRequest(), WorkspacePage::claimLedger);
    // The origin keeps the page, its open budget, the claim and the sheet flag; queue and returnTo
    // stay empty.
    const LedgerOrigin origin = store.ledgerOrigin().value();
    QCOMPARE(origin.page, WorkspacePage::budgets);
    QCOMPARE(origin.openID, budget);
    QCOMPARE(origin.claimID, claim);
    QVERIFY(origin.inSheet);
    QCOMPARE(origin.queue, std::nullopt);
    QCOMPARE(origin.returnTo, std::nullopt);
}

void TestLedgerNavigation::openMemberLedgerWithoutAPlaceToReturnTo_data()
{
    QTest::addColumn<bool>("hasPage");
    QTest::newRow("from inside the ledger") << true;
    QTest::newRow("before any page was shown") << false;
}

// Whether the ledger is the current page or no page has been shown, a stale origin is cleared
// while the member request still goes through.
void TestLedgerNavigation::openMemberLedgerWithoutAPlaceToReturnTo()
{
    QFETCH(bool, hasPage);
    WorkspaceStore store(std::nullopt, true);
    if (hasPage)
        store.setCurrentPage(WorkspacePage::claimLedger);
    // An origin left from an earlier jump, which the call must drop.
    store.setLedgerOrigin(LedgerOrigin{WorkspacePage::approvals, {}, {}, false, {}, {}});
    store.openMemberLedger(u"bob"_s, std::nullopt, false);
    QCOMPARE(store.ledgerOrigin(), std::nullopt);
    QCOMPARE(store.ledgerMemberRequest(), u"bob"_s);
}

// A second jump rebuilds the origin from the page now current and drops the claim id the first one
// stored.
void TestLedgerNavigation::secondJumpReplacesTheFirst()
{
    WorkspaceStore store(std::nullopt, true);
    store.setCurrentPage(WorkspacePage::approvals);
    store.openMemberLedger(u"amy"_s, QUuid::createUuid(), true);
    store.setCurrentPage(WorkspacePage::reports);
    store.openMemberLedger(u"bob"_s, std::nullopt, false);
    QCOMPARE(store.ledgerMemberRequest(), u"bob"_s);
    QCOMPARE(store.ledgerOrigin()->page, WorkspacePage::reports);
    QCOMPARE(store.ledgerOrigin()->claimID, std::nullopt);
    QCOMPARE(store.ledgerOrigin()->openID, std::nullopt);
}

// returnToPage sets the return request before the navigation signal fires, and the request carries
// only the page.
void TestLedgerNavigation::returnToPageCarriesOnlyThePage()
{
    WorkspaceStore store(std::nullopt, true);
    bool requestWasSet = false;
    connect(&store, &WorkspaceStore::navigationRequestChanged, this,
            [&] { requestWasSet = store.returnRequest().has_value(); });
    LedgerNavigation::returnToPage(store, WorkspacePage::notifications);
    QVERIFY(requestWasSet);
    QCOMPARE(store.returnRequest(),
             (LedgerOrigin{WorkspacePage::notifications, {}, {}, false, {}, {}}));
    QCOMPARE(store.navigationRequest(), WorkspacePage::notifications);
    // A page opened afterwards from the sidebar ignores it.
    store.consumeReturnRequest(WorkspacePage::budgets);
    QVERIFY(store.returnRequest().has_value());
}

// returnToOrigin passes the origin on with every field as given, queue included.
void TestLedgerNavigation::returningToTheOriginKeepsItWhole()
{
    WorkspaceStore store(std::nullopt, true);
    const LedgerOrigin origin{WorkspacePage::approvals,
                              QUuid::createUuid(),
                              QUuid::createUuid(),
                              true,
                              u"pending"_s,
                              std::nullopt};
    LedgerNavigation::returnToOrigin(store, origin);
    QCOMPARE(store.returnRequest(), origin);
    QCOMPARE(store.navigationRequest(), WorkspacePage::approvals);
}

// consumeReturnRequest leaves the request in place for any other page and clears it for its own.
void TestLedgerNavigation::consumeOnlyForItsPage()
{
    WorkspaceStore store(std::nullopt, true);
    store.setReturnRequest(LedgerOrigin{WorkspacePage::approvals, {}, {}, false, {}, {}});
    store.consumeReturnRequest(WorkspacePage::budgets);
    QVERIFY(store.returnRequest().has_value());
    store.consumeReturnRequest(WorkspacePage::approvals);
    QCOMPARE(store.returnRequest(), std::nullopt);
}

// backTitle gives returnTo's title only when there is an origin whose openID equals the item shown
// and whose returnTo is set; every other case shown gets the fallback.
void TestLedgerNavigation::backTitle()
{
    const QUuid shown = QUuid::createUuid();
    const QString fallback = u"全部预算"_s;
    LedgerOrigin origin{WorkspacePage::budgets, shown, {}, false, {}, WorkspacePage::notifications};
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

QTEST_GUILESS_MAIN(TestLedgerNavigation)
#include "tst_LedgerNavigation.moc"
