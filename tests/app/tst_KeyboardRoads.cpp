#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "app/RoadTestSupport.h"
#include "app/SidebarTeamSwitcher.h"
#include "app/VestranoApp.h"
#include "app/WorkspaceDetail.h"
#include "app/WorkspaceSidebar.h"
#include "app/WorkspaceWindowRules.h"
#include "approvals/ApprovalInbox.h"
#include "budgets/PageFocus.h"
#include "claims/ClaimComposer.h"
#include "cloud/CloudAPI.h"
#include "ledger/AllClaimsView.h"
#include "ledger/ClaimLedgerScreen.h"
#include "ledger/MemberLedgerList.h"
#include "model/Date.h"
#include "model/Formatters.h"
#include "model/TeamMutation.h"
#include "people/JoinApplicationsPanel.h"
#include "store/WorkspacePage.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/AppAlert.h"
#include "ui/AppButton.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/InteractiveSurface.h"
#include "ui/PaintedButton.h"
#include "ui/ReadingOrder.h"
#include "ui/SectionTabs.h"
#include "ui/UiTestSupport.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using RoadTest::Desk;
using RoadTest::focusName;
using RoadTest::inSight;
using RoadTest::keyTarget;

namespace {

// The guest workspace with a join application waiting beside its claims.
std::unique_ptr<WorkspaceStore> guestStoreWithApplicant()
{
    auto store = AppTest::guestStore();
    CloudTeam team;
    team.id = u"guest-team"_s;
    team.name = u"Guest Lab"_s;
    team.canManage = true;
    team.membershipStatus = u"active"_s;
    JoinApplication application;
    application.userID = QUuid::createUuid();
    application.status = u"pending"_s;
    application.createdAt = 1'700'000'000;
    PayeeProfile applicant;
    applicant.firstName = u"Wing"_s;
    applicant.lastName = u"Lee"_s;
    applicant.username = u"wing.lee"_s;
    applicant.accountID = application.userID;
    application.profile = applicant;
    team.applications = {application};
    WorkspaceRecordWriter(*store).setTeam(team);
    return store;
}

} // namespace

// Where the keyboard lands after an action, for every kind of page change:
// a level opened, a level left, a page rebuilt under a closing sheet. It
// never falls to the team switcher at the top of the sidebar, nor to
// nothing, and it shows its ring, as the keyboard acted.
class TestKeyboardRoads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::useOwnSettings(u"tst_KeyboardRoads"_s);
        Animations::setReducedMotion(true);
    }

    void cleanup() { Clock::setNow(std::nullopt); }

    void roads_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("endsOn");

        QTest::newRow("我的报销: a batch opened by Return")
            << QStringList{u"page 我的报销"_s, u"tab H2"_s, u"key Return"_s} << u"全部预算"_s;
        QTest::newRow("我的报销: a batch left by its back link")
            << QStringList{u"page 我的报销"_s, u"tab H2"_s, u"key Return"_s, u"key Return"_s}
            << u"H2"_s;
        QTest::newRow("我的报销: a claim submitted from the composer")
            << QStringList{u"page 我的报销"_s,  u"tab H2"_s,    u"key Return"_s,
                           u"tab 新建报销单"_s, u"key Space"_s, u"fill"_s,
                           u"tab 提交报销单"_s, u"key Space"_s, u"await"_s}
            << u"新建报销单"_s;
        QTest::newRow("预算管理: a tile opened and left")
            << QStringList{u"page 预算管理"_s, u"tab H2"_s, u"key Return"_s, u"key Return"_s}
            << u"H2"_s;
        QTest::newRow("上报管理: a tile opened and left")
            << QStringList{u"page 上报管理"_s, u"tab H2"_s, u"key Return"_s, u"key Return"_s}
            << u"H2"_s;
        QTest::newRow("发放管理: a tile opened and left")
            << QStringList{u"page 发放管理"_s, u"tab Sem1"_s, u"key Return"_s, u"key Return"_s}
            << u"Sem1"_s;
        QTest::newRow("报销明细: a member's batch left for the member page")
            << QStringList{u"page 报销明细"_s, u"tab Member Two"_s, u"key Return"_s,
                           u"tab H2"_s,        u"key Return"_s,     u"key Return"_s}
            << u"H2"_s;
    }

    void roads()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, endsOn);
        // Pages fade as they change, as a user sees them.
        Animations::setReducedMotion(false);
        auto cleanup = qScopeGuard([] { Animations::setReducedMotion(true); });
        auto store = AppTest::guestStore();
        Desk desk(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        QVERIFY2(desk.walk(steps, &failure), qPrintable(failure));

        // Once the page has settled.
        QTRY_COMPARE(focusName(), endsOn);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused, "the keyboard is on nothing");
        QVERIFY2(focused != desk.view->sidebar()->teamSwitcher(),
                 "the keyboard fell to the sidebar");
        QVERIFY(desk.view->detail()->isAncestorOf(focused));
        QCOMPARE(focusName(), endsOn);
        QVERIFY2(showsKeyboardFocus(focused), "no ring, though the keyboard acted");
    }

    // Tab reads each page as the eye does: from the sidebar it enters at the
    // page's first control and goes on down the page, never back up, past
    // the controls named in the order they stand.
    void tabFollowsThePage_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("order");
        const QStringList budgetPage{u"全部预算"_s, u"新建报销单"_s, u"全部"_s,
                                     u"搜索描述"_s, u"管理"_s,       u"报销记录"_s};
        QTest::newRow("我的报销, a budget")
            << QStringList{u"page 我的报销"_s, u"tab H2"_s, u"key Return"_s} << budgetPage;
        QTest::newRow("我的报销, a budget after a submission")
            << QStringList{u"page 我的报销"_s,  u"tab H2"_s,    u"key Return"_s,
                           u"tab 新建报销单"_s, u"key Space"_s, u"fill"_s,
                           u"tab 提交报销单"_s, u"key Space"_s, u"await"_s}
            << budgetPage;
        QTest::newRow("我的报销") << QStringList{u"page 我的报销"_s}
                                  << QStringList{u"H1"_s, u"H2"_s};
        QTest::newRow("预算管理") << QStringList{u"page 预算管理"_s}
                                  << QStringList{u"新建预算组"_s, u"H1"_s, u"H2"_s};
        QTest::newRow("上报管理, a batch")
            << QStringList{u"page 上报管理"_s, u"tab H2"_s, u"key Return"_s}
            << QStringList{u"上报管理"_s};
    }

    void tabFollowsThePage()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, order);
        auto store = AppTest::guestStore();
        Desk desk(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        QVERIFY2(desk.walk(steps, &failure), qPrintable(failure));
        const QList<QWidget *> stops = desk.tabThroughPage();
        QVERIFY(!stops.isEmpty());
        QCOMPARE(stops.first(), tabStopsInReadingOrder(desk.view->detail()).value(0));

        QStringList names;
        for (int i = 0; i < stops.size(); ++i) {
            names.append(UiTest::accessibleNameOf(stops.at(i)));
            if (i == 0)
                continue;
            // Never above the control before it.
            const QRect before(stops.at(i - 1)->mapTo(&desk.window, QPoint()),
                               stops.at(i - 1)->size());
            const QRect here(stops.at(i)->mapTo(&desk.window, QPoint()), stops.at(i)->size());
            QVERIFY2(here.center().y() >= before.top(),
                     qPrintable(names.at(i) + u" comes after "_s + names.at(i - 1) +
                                u", which stands below it"_s));
        }
        qsizetype at = 0;
        for (const QString &name : order) {
            const auto found =
                std::find_if(names.cbegin() + at, names.cend(), [&](const QString &reached) {
                    return reached == name || reached.startsWith(name + u' ');
                });
            QVERIFY2(found != names.cend(),
                     qPrintable(name + u" is not reached in its place: "_s + names.join(u" → "_s)));
            at = std::distance(names.cbegin(), found) + 1;
        }
    }

    // Every stop Tab makes on every page of the window is a control that
    // shows where the keyboard is and says what it is: never a scroll area
    // around the page's content, which has no ring and no name.
    void everyStopOfEveryPageIsANamedControl()
    {
        auto store = AppTest::guestStore();
        Desk desk(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        const QList<WorkspacePage> pages = WorkspaceWindowRules::visiblePages(*store);
        QVERIFY(pages.size() >= 8);
        for (const WorkspacePage page : pages) {
            const QString title = workspacePageTitle(page);
            QString failure;
            QVERIFY2(desk.walk({u"page "_s + title}, &failure), qPrintable(failure));
            // Each stop as it looks while Tab holds it; compared below with
            // how it looks once the keyboard has gone on.
            QList<QImage> ringed;
            const QList<QWidget *> walked =
                desk.tabThroughPage([&](QWidget *stop) { ringed.append(stop->grab().toImage()); });
            const QList<QPointer<QWidget>> stops(walked.cbegin(), walked.cend());
            // A page without stops (no payouts yet, say) has none to walk.
            QCOMPARE(stops.isEmpty(), tabStopsInReadingOrder(desk.view->detail()).isEmpty());
            for (qsizetype i = 0; i < stops.size(); ++i) {
                QWidget *stop = stops.at(i);
                if (!stop)
                    continue; // built anew since
                const QString where = title + u": "_s +
                                      QString::fromLatin1(stop->metaObject()->className()) +
                                      u" "_s + UiTest::accessibleNameOf(stop);
                QVERIFY2(!qobject_cast<QScrollArea *>(stop), qPrintable(where));
                QVERIFY2(!UiTest::accessibleNameOf(stop).isEmpty(), qPrintable(where));
                // Where the keyboard is shows: the stop is drawn otherwise
                // while it holds it.
                QVERIFY2(stop->grab().toImage() != ringed.at(i),
                         qPrintable(where + u" shows no ring"_s));
            }
        }
    }

    // Closing the window while the feed shows, after every page has been
    // built: leaving the feed marks it seen as the window is taken down, and
    // none of the pages built before reacts to that change half-destroyed.
    void closingTheWindowOnTheFeedAfterEveryPage()
    {
        auto store = guestStoreWithApplicant();
        auto desk = std::make_unique<Desk>(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk->window));
        const QList<WorkspacePage> pages = WorkspaceWindowRules::visiblePages(*store);
        QVERIFY(pages.contains(WorkspacePage::overview));
        QString failure;
        for (const WorkspacePage page : pages)
            QVERIFY2(desk->walk({u"page "_s + workspacePageTitle(page)}, &failure),
                     qPrintable(failure));
        QVERIFY2(desk->walk({u"page "_s + workspacePageTitle(WorkspacePage::overview)}, &failure),
                 qPrintable(failure));
        const double seenBefore = store->activitySeenAt();
        Clock::setNow(Clock::now().addingSeconds(5));
        const auto restoreClock = qScopeGuard([] { Clock::setNow(std::nullopt); });
        desk.reset();
        QVERIFY(store->activitySeenAt() > seenBefore);
        QVERIFY(TestSupport::waitForStoreIdle(*store));
    }

    // Shift+Tab from the top of the sidebar (the team switcher, signed in)
    // enters the wide inbox at the last control the eye reads there, the
    // review's decision buttons.
    void shiftTabFromTheSidebarEntersAtThePagesEnd()
    {
        auto store = AppTest::guestStore();
        Desk desk(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        QVERIFY2(desk.walk({u"page 审批管理"_s}, &failure), qPrintable(failure));
        QWidget *top = tabStopsInReadingOrder(desk.view->sidebar()).value(0);
        QVERIFY(top);
        QVERIFY(desk.tabTo(UiTest::accessibleNameOf(top)));
        QTest::keyClick(keyTarget(&desk.window), Qt::Key_Tab, Qt::ShiftModifier);
        const QList<QWidget *> stops = tabStopsInReadingOrder(desk.view->detail());
        QVERIFY(!stops.isEmpty());
        QTRY_COMPARE(focusName(), UiTest::accessibleNameOf(stops.last()));
        QCOMPARE(QApplication::focusWidget(), stops.last());
        QVERIFY(focusName().startsWith(u"通过"_s));
    }

    // A queue chosen with the pointer while the keyboard is in the review
    // pane: the pane goes with the queue, and the keyboard goes to the tab
    // clicked, without a ring, never to a decision of the new queue that a
    // Return would send.
    void queueTabClickedFromTheReviewPane_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("from the note field, clicked into") << u"审核意见"_s;
        QTest::newRow("from the receipt's preview button, reached by Tab") << u"放大查看"_s;
    }

    void queueTabClickedFromTheReviewPane()
    {
        QFETCH(QString, from);
        auto store = guestStoreWithApplicant();
        QCOMPARE(store->reviewableJoinApplications().size(), 1);
        Desk desk(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        QVERIFY2(desk.walk({u"page 审批管理"_s}, &failure), qPrintable(failure));
        auto *inbox = desk.view->detail()->findChild<ApprovalInbox *>();
        QVERIFY(inbox);
        QVERIFY(inbox->isWide());
        QWidget *start = nullptr;
        QTRY_VERIFY((start = UiTest::findVisibleByAccessibleName(inbox, from)));
        if (auto *note = qobject_cast<QPlainTextEdit *>(start)) {
            QTest::mouseClick(note->viewport(), Qt::LeftButton, {},
                              note->viewport()->rect().center());
        } else {
            QVERIFY2(desk.walk({u"tab "_s + from}, &failure), qPrintable(failure));
        }
        QTRY_COMPARE(QApplication::focusWidget(), start);

        SectionTab *membership = inbox->queueTabs()->tabs().value(2);
        QVERIFY(membership);
        QVERIFY(membership->text().startsWith(u"加入申请"_s));
        QTest::mouseClick(membership, Qt::LeftButton);
        QTRY_VERIFY(UiTest::findVisibleByAccessibleName(inbox, u"通过 Wing Lee 的申请"_s));
        // Whatever the new queue's pane scheduled has run.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(focusName(), membership->text());
        QCOMPARE(QApplication::focusWidget(), inbox->queueTabs()->tabs().value(2));
        QVERIFY2(!showsKeyboardFocus(QApplication::focusWidget()), "a ring after a click");
        // Return presses no decision: nothing runs, nothing is saved.
        desk.press(u"Return"_s);
        QVERIFY(TestSupport::waitForPostedWork());
        QVERIFY(TestSupport::waitForStoreIdle(*store));
        QCOMPARE(store->reviewableJoinApplications().size(), 1);
    }

    // A click on 报销明细's other view while the keyboard is in the list it
    // replaces: the keyboard goes to the tab clicked, without a ring, never
    // to the new list's first row, which a Return would open.
    void ledgerViewClickedFromTheListItReplaces_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("按报销单, from the member list") << 0 << 1;
        QTest::newRow("按成员, from the claim list") << 1 << 0;
    }

    void ledgerViewClickedFromTheListItReplaces()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        auto store = AppTest::guestStore();
        Desk desk(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        QVERIFY2(desk.walk({u"page 报销明细"_s}, &failure), qPrintable(failure));
        ClaimLedgerScreen *ledger = nullptr;
        QTRY_VERIFY((ledger = desk.view->detail()->findChild<ClaimLedgerScreen *>()) &&
                    ledger->viewTabs() && ledger->viewTabs()->isVisible());
        if (from != int(ledger->view()))
            QTest::mouseClick(ledger->viewTabs()->tabs().value(from), Qt::LeftButton);
        QTRY_VERIFY(from == 0 ? ledger->memberList() && ledger->memberList()->isVisible()
                              : ledger->claimsView() && ledger->claimsView()->isVisible());
        // Into the list by Tab, its row ringed.
        const auto inTheList = [ledger] {
            auto *list = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
            QWidget *content = ledger->memberList() ? static_cast<QWidget *>(ledger->memberList())
                                                    : ledger->claimsView();
            return list && content && content->isAncestorOf(list);
        };
        for (int i = 0; i < 80 && !inTheList(); ++i)
            desk.press(u"Tab"_s);
        QVERIFY2(inTheList(), qPrintable(focusName()));

        SectionTab *tab = ledger->viewTabs()->tabs().value(to);
        QVERIFY(tab);
        QTest::mouseClick(tab, Qt::LeftButton);
        QTRY_COMPARE(int(ledger->view()), to);
        QTRY_VERIFY(to == 0 ? ledger->memberList() && ledger->memberList()->isVisible()
                            : ledger->claimsView() && ledger->claimsView()->isVisible());
        // Once the list it replaced is gone too.
        QTRY_VERIFY(ledger->findChildren<MemberLedgerList *>().size() +
                        ledger->findChildren<AllClaimsView *>().size() ==
                    1);
        QCOMPARE(QApplication::focusWidget(), tab);
        QVERIFY2(!showsKeyboardFocus(tab), "a ring after a click");
        // Return opens nothing.
        desk.press(u"Return"_s);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!ledger->destination());
        QCOMPARE(QApplication::focusWidget(), tab);
    }

    // A join application decided from the keyboard, approved or rejected:
    // the keyboard waits on the queue's tab, its ring showing, never on the
    // next applicant's decision, which a second Return would take.
    void joinDecisionLeavesTheKeyboardOnTheQueueTab_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<int>("applicants");
        QTest::newRow("通过, another waiting") << true << 2;
        QTest::newRow("通过, the last one") << true << 1;
        QTest::newRow("拒绝, another waiting") << false << 2;
        QTest::newRow("拒绝, the last one") << false << 1;
    }

    void joinDecisionLeavesTheKeyboardOnTheQueueTab()
    {
        QFETCH(bool, approve);
        QFETCH(int, applicants);
        FakeBackend backend;
        backend.addUser(u"alice"_s, u"pw-alice-1"_s);
        const QList<TestSupport::Applicant> people{{u"carol"_s, u"Carol"_s, u"Ng"_s},
                                                   {u"dave"_s, u"Dave"_s, u"Ho"_s}};
        QVERIFY(TestSupport::applyToTeamOf(backend, u"alice"_s, people.first(applicants)));
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"alice"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        QCOMPARE(store.reviewableJoinApplications().size(), applicants);
        Desk desk(&store);
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        const QString decision = (approve ? u"通过"_s : u"拒绝"_s) + u" Carol Ng 的申请"_s;
        QVERIFY2(desk.walk({u"page 审批管理"_s, u"tab "_s + decision, u"key Return"_s}, &failure),
                 qPrintable(failure));
        if (!approve) {
            QTRY_VERIFY(
                qobject_cast<DestructiveConfirmationSheet *>(QApplication::activeModalWidget()));
            QVERIFY2(desk.walk({u"tab 拒绝申请"_s, u"key Return"_s, u"await"_s}, &failure),
                     qPrintable(failure));
        }
        QTRY_COMPARE_WITH_TIMEOUT(store.reviewableJoinApplications().size(), applicants - 1, 10000);
        auto *inbox = desk.view->detail()->findChild<ApprovalInbox *>();
        QVERIFY(inbox);
        QWidget *tab = inbox->queueTabs()->tabs().value(2);
        QVERIFY(tab);
        QTRY_COMPARE(QApplication::focusWidget(), tab);
        QVERIFY2(showsKeyboardFocus(tab), "no ring, though the keyboard acted");
        if (applicants > 1)
            QTRY_VERIFY(UiTest::findVisibleByAccessibleName(inbox, u"通过 Dave Ho 的申请"_s));
        QCOMPARE(QApplication::focusWidget(), tab);

        // A second Return decides nothing.
        const qsizetype reviews = backend.requests(u"POST"_s, u"v1/team/review"_s).size();
        desk.press(u"Return"_s);
        QVERIFY(!QApplication::activeModalWidget());
        for (JoinApplicationsPanel *panel : inbox->findChildren<JoinApplicationsPanel *>())
            QVERIFY(!panel->busyID());
        QVERIFY(!store.isSaving());
        QCOMPARE(backend.requests(u"POST"_s, u"v1/team/review"_s).size(), reviews);
        QCOMPARE(QApplication::focusWidget(), tab);
    }

    // A control disabled under the keyboard by a change from elsewhere keeps
    // it; Tab and Shift+Tab then go on from its place in the page, as from
    // any control.
    void tabFromAControlDisabledUnderIt_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("endsOn");
        // The page's last control now: Tab goes round to the sidebar's top.
        QTest::newRow("管理, its claims gone, Tab") << u"管理"_s << false << u"Tab"_s << u"动态"_s;
        QTest::newRow("管理, its claims gone, Shift+Tab")
            << u"管理"_s << false << u"Backtab"_s << u"搜索描述"_s;
        QTest::newRow("新建报销单, the budget archived, Tab")
            << u"新建报销单"_s << true << u"Tab"_s << u"全部"_s;
        QTest::newRow("新建报销单, the budget archived, Shift+Tab")
            << u"新建报销单"_s << true << u"Backtab"_s << u"全部预算"_s;
    }

    void tabFromAControlDisabledUnderIt()
    {
        QFETCH(QString, control);
        QFETCH(bool, archive);
        QFETCH(QString, key);
        QFETCH(QString, endsOn);
        auto store = AppTest::guestStore();
        Desk desk(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        QVERIFY2(desk.walk({u"page 我的报销"_s, u"tab H2"_s, u"key Return"_s, u"tab "_s + control},
                           &failure),
                 qPrintable(failure));
        QVERIFY(QApplication::focusWidget()->isEnabled());

        // Another hand changes the budget: an administrator archives it, or
        // the member's claims in it go.
        const WorkspaceRecordWriter records(*store);
        const auto h2 = std::find_if(store->budgets().cbegin(), store->budgets().cend(),
                                     [](const Budget &budget) { return budget.name == u"H2"_s; });
        QVERIFY(h2 != store->budgets().cend());
        const QUuid budgetID = h2->id;
        if (archive) {
            QList<Budget> budgets = store->budgets();
            for (Budget &budget : budgets) {
                if (budget.id == budgetID)
                    budget.archived = true;
            }
            records.setBudgets(budgets);
        } else {
            QList<Claim> claims = store->claims();
            claims.removeIf([&](const Claim &claim) {
                return claim.budgetID == budgetID &&
                       claim.payee.username == store->profile().username;
            });
            records.setClaims(claims);
        }
        // It keeps the keyboard, disabled, as built again or not.
        QTRY_VERIFY(QApplication::focusWidget() && !QApplication::focusWidget()->isEnabled() &&
                    focusName() == control);
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(focusName(), control);
        QWidget *held = QApplication::focusWidget();
        QVERIFY(!held->isEnabled());

        desk.press(key);
        QTRY_VERIFY2(QApplication::focusWidget() != held, "Tab is trapped on the disabled control");
        QVERIFY2(focusName() == endsOn || focusName().startsWith(endsOn + u' '),
                 qPrintable(focusName()));
        if (qobject_cast<PaintedButton *>(QApplication::focusWidget()))
            QVERIFY(showsKeyboardFocus(QApplication::focusWidget()));
    }

    // The composer's form scrolls to the control the keyboard goes round to
    // from its action bar: Tab from its last button to the first field at
    // the form's top, Shift+Tab from "取消" to the last control at its foot.
    void composerWrapShowsItsTarget_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("endsOn");
        const QStringList open{u"page 我的报销"_s, u"tab H2"_s, u"key Return"_s,
                               u"tab 新建报销单"_s, u"key Space"_s};
        QTest::newRow("Tab from 提交报销单")
            << open + QStringList{u"tab 提交报销单"_s, u"key Tab"_s} << u"类别"_s;
        QTest::newRow("Shift+Tab from 取消")
            << open + QStringList{u"backtab 取消"_s, u"key Backtab"_s} << u"修改资料"_s;
    }

    void composerWrapShowsItsTarget()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, endsOn);
        auto store = AppTest::guestStore();
        Desk desk(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        QVERIFY2(desk.walk(steps, &failure), qPrintable(failure));
        QVERIFY(qobject_cast<ClaimComposer *>(QApplication::activeModalWidget()));
        QTRY_COMPARE(focusName(), endsOn);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused->isVisible());
        QTRY_VERIFY2(inSight(focused), qPrintable(endsOn + u" is out of sight"_s));
    }

    // Signed in: the team switcher keeps the keyboard through a switch made
    // from its menu.
    void teamSwitcherKeepsTheKeyboard()
    {
        FakeBackend backend;
        backend.addUser(u"bob"_s, u"pw-bob-1"_s);
        auto signedIn = TestSupport::openSignedInWorkspace(backend, u"bob"_s,
                                                           TestSupport::SignInRequests::clear);
        QVERIFY(signedIn.store);
        WorkspaceStore &store = *signedIn.store;
        TeamMutation create;
        create.name = u"Second Lab"_s;
        QVERIFY(TestSupport::await(store.performTeamAction(u"create"_s, create)));
        const QString second = *store.teamID();
        Desk desk(&store);
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        SidebarTeamSwitcher *switcher = desk.view->sidebar()->teamSwitcher();
        backend.delay(u"POST"_s, u"v1/team/switch"_s, 300ms);

        QString failure;
        // Reached by Tab, round the page from the sidebar's foot.
        QVERIFY2(
            desk.walk({u"tab "_s + UiTest::accessibleNameOf(desk.view->sidebar()->profileRow()),
                       u"tab "_s + UiTest::accessibleNameOf(switcher), u"key Return"_s},
                      &failure),
            qPrintable(failure));
        QTRY_VERIFY(switcher->openMenu());
        desk.walk({u"key Down"_s, u"key Return"_s}, &failure);
        QTRY_VERIFY(desk.view->switchingTeam());
        QCOMPARE(QApplication::focusWidget(), switcher);
        QTRY_VERIFY(!desk.view->switchingTeam());
        QTRY_VERIFY(store.teamID() != std::optional(second));
        // The switch is over and the window has followed it: the keyboard
        // is back on the switcher.
        QVERIFY(TestSupport::waitForStoreIdle(store));
        QTRY_COMPARE(QApplication::focusWidget(), switcher);
        QVERIFY(switcher->hasVisibleFocus());
    }

    // The alerts that ask before money moves take Return on the button the
    // keyboard is on: Tab to 取消 and Return leave the claim unsaved (over
    // the member's allowance) or unapproved (its batch already in payout);
    // Return as the alert opens goes on.
    void alertsTakeReturnWhereTheKeyboardIs_data()
    {
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("toCancel");
        // The buttons, leading to trailing, as each alert lists them.
        QTest::addColumn<QStringList>("order");
        const QStringList capped{u"取消"_s, u"按 "_s + formatHKD(Decimal(950)) + u" 提交"_s};
        const QStringList payout{u"通过并计入发放"_s, u"取消"_s};
        QTest::newRow("超出个人额度: Tab to 取消, Return") << u"超出个人额度"_s << true << capped;
        QTest::newRow("超出个人额度: Return as it opens") << u"超出个人额度"_s << false << capped;
        QTest::newRow("本单会计入发放: Tab to 取消, Return")
            << u"本单会计入发放"_s << true << payout;
        QTest::newRow("本单会计入发放: Return as it opens")
            << u"本单会计入发放"_s << false << payout;
    }

    void alertsTakeReturnWhereTheKeyboardIs()
    {
        QFETCH(QString, alert);
        QFETCH(bool, toCancel);
        QFETCH(QStringList, order);
        const bool capped = alert == u"超出个人额度"_s;
        auto store = AppTest::guestStore();
        if (!capped) {
            // Every batch already went to payout, that of the claim in review
            // too.
            QList<Budget> budgets = store->budgets();
            for (Budget &budget : budgets)
                budget.transferredToPayoutAt = Clock::now();
            WorkspaceRecordWriter(*store).setBudgets(budgets);
        }
        const QList<Claim> before = store->claims();
        Desk desk(store.get());
        QVERIFY(QTest::qWaitForWindowActive(&desk.window));
        QString failure;
        if (capped) {
            QVERIFY2(desk.walk({u"page 我的报销"_s, u"tab H2"_s, u"key Return"_s,
                                u"tab 新建报销单"_s, u"key Space"_s, u"fill"_s},
                               &failure),
                     qPrintable(failure));
            // More than the HK$950 left of the member's allowance in H2.
            auto *composer = qobject_cast<ClaimComposer *>(QApplication::activeModalWidget());
            QVERIFY(composer);
            auto *amount = UiTest::findByAccessibleName<QLineEdit>(composer, u"单据金额（HKD）"_s);
            QVERIFY(amount);
            amount->setText(u"1200"_s);
            QVERIFY2(desk.walk({u"tab 提交报销单"_s, u"key Space"_s}, &failure),
                     qPrintable(failure));
        } else {
            QVERIFY2(
                desk.walk({u"page 审批管理"_s, u"tab 通过并下一张"_s, u"key Space"_s}, &failure),
                qPrintable(failure));
        }
        QTRY_VERIFY(qobject_cast<AppAlert *>(QApplication::activeModalWidget()));
        QPointer<AppAlert> open = qobject_cast<AppAlert *>(QApplication::activeModalWidget());
        QCOMPARE(open->title(), alert);
        // The buttons stand in the order the alert lists them, leading to
        // trailing.
        QCOMPARE(UiTest::textsLeftToRight(open->buttons()), order);
        // It opens on the button that goes on, its ring showing.
        QTRY_VERIFY(QApplication::focusWidget() && open->isAncestorOf(QApplication::focusWidget()));
        const QString goesOn = order.at(order.indexOf(u"取消"_s) == 0 ? 1 : 0);
        QCOMPARE(focusName(), goesOn);
        QVERIFY(showsKeyboardFocus(QApplication::focusWidget()));
        // Tab walks them round in the same order, back to where it started.
        QStringList walked{focusName()};
        for (qsizetype i = 0; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked.append(focusName());
        }
        const qsizetype start = order.indexOf(goesOn);
        QCOMPARE(walked, (order.mid(start) + order.mid(0, start) + QStringList{goesOn}));
        if (toCancel) {
            QVERIFY2(desk.walk({u"tab 取消"_s}, &failure), qPrintable(failure));
            QVERIFY(showsKeyboardFocus(QApplication::focusWidget()));
        }
        QVERIFY2(desk.walk({u"key Return"_s}, &failure), qPrintable(failure));
        QTRY_VERIFY(!open);

        if (toCancel) {
            // Nothing saved, nothing decided; the composer stays open as it was.
            QVERIFY(TestSupport::waitForPostedWork());
            QVERIFY(TestSupport::waitForStoreIdle(*store));
            QVERIFY(store->claims() == before);
            QVERIFY(!store->isSaving());
            if (capped) {
                auto *composer = qobject_cast<ClaimComposer *>(QApplication::activeModalWidget());
                QVERIFY(composer);
                QVERIFY(!composer->isBusy());
            } else {
                QVERIFY(!QApplication::activeModalWidget());
            }
            return;
        }
        if (capped) {
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(store->claims().size(), before.size() + 1);
            return;
        }
        const auto approved = [](const QList<Claim> &claims) {
            return std::count_if(claims.cbegin(), claims.cend(), [](const Claim &claim) {
                return claim.status == ClaimStatus::approved;
            });
        };
        QTRY_COMPARE(approved(store->claims()), approved(before) + 1);
    }
};

QTEST_MAIN(TestKeyboardRoads)
#include "tst_KeyboardRoads.moc"
