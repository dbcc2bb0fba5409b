/*
 * Qt Test cases for the main content view and its window. Each test builds a WorkspaceStore (a
 * guest or member store, or a role set up by storeFor), wraps a ContentView in a Window, and
 * checks what the view derives from that store: visible pages, sidebar rows and dividers, badges,
 * the detail column, error alerts and notice sheets. State changes go through
 * WorkspaceRecordWriter or the store's own setters, and the test then reads the view back. QTRY_
 * checks are used where the view reacts only on a later event-loop turn. Reduced motion is set
 * once for the run, and cleanup drops any appearance override that a screenshot row set.
 */
#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "app/NoticeSheet.h"
#include "app/PageScreens.h"
#include "app/SidebarTeamSwitcher.h"
#include "app/VestranoApp.h"
#include "app/WorkspaceDetail.h"
#include "app/WorkspaceSidebar.h"
#include "model/Date.h"
#include "model/Json.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/ContentUnavailableView.h"
#include "ui/PageHeading.h"
#include "ui/PaletteLabel.h"
#include "ui/ReadingOrder.h"
#include "ui/SidebarRow.h"
#include "ui/UiTestSupport.h"

#include "ui/AppAlert.h"
#include "ui/AppButton.h"
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using AppTest::guestStore;
using AppTest::memberStore;

using PageList = QList<WorkspacePage>;
// Registers std::optional<WorkspacePage> with Qt's meta-type system so it can be carried in a
// QVariant alongside the WorkspacePage test columns.
Q_DECLARE_METATYPE(std::optional<WorkspacePage>)

namespace {
// Data-column values for visiblePagesFollowRoles; storeFor turns each one into a store.
enum class Role { member, guest, teamManager, groupOwner, groupOwnerNotAdministrator, developer };

// Member and guest stores come straight from the AppTest helpers. teamManager adds an active team
// the user can manage. Both group roles add a group owned by the profile's account. developer
// builds a fresh store and sets the developer flag. The final nullptr is reached only for a value
// outside the enum.
std::unique_ptr<WorkspaceStore> storeFor(Role role)
{
    switch (role) {
    case Role::member:
        return memberStore();
    case Role::guest:
        return guestStore();
    case Role::teamManager: {
        auto store = memberStore();
        CloudTeam team;
        team.id = u"team-1"_s;
        team.name = u"Lab"_s;
        team.canManage = true;
        team.membershipStatus = u"active"_s;
        WorkspaceRecordWriter(*store).setTeam(team);
        return store;
    }
    case Role::groupOwner:
    case Role::groupOwnerNotAdministrator: {
        auto store = memberStore();
        MemberGroup group;
        group.name = u"Group"_s;
        group.ownerID = store->profile().accountID;
        if (role == Role::groupOwnerNotAdministrator)
            group.administratorIDs = QList<QUuid>{QUuid::createUuid()};
        WorkspaceRecordWriter(*store).setMemberGroups({group});
        return store;
    }
    case Role::developer: {
        auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
        WorkspaceRecordWriter(*store).setIsDeveloper(true);
        return store;
    }
    }
    return nullptr;
}

// Title and amount are fixed (100). Only the budget, payee and status vary, because those are what
// the badge tests set apart.
Claim claimIn(const Budget &budget, const PayeeProfile &payee, ClaimStatus status)
{
    Claim claim;
    claim.budgetID = budget.id;
    claim.title = u"Claim"_s;
    claim.payee = payee;
    claim.amount = Decimal(100);
    claim.status = status;
    return claim;
}

// createdAt is in seconds since 1970, the same scale as Clock::now().secondsSince1970() used in
// the badge test.
Activity activity(const QString &kind, double createdAt)
{
    Activity item;
    item.kind = kind;
    item.createdAt = createdAt;
    return item;
}

// A window showing the view, as the app shows it.
struct Window {
    // The sign-out callback only counts calls in signOuts. The view is handed to the AppWindow as
    // its content, just as the app's window holds it.
    explicit Window(WorkspaceStore *store)
    {
        view = new ContentView(store, [this] { ++signOuts; });
        window.setContent(view);
    }

    // A failing QVERIFY here returns only from this helper; the test is still marked failed, but
    // the calling test keeps running.
    void show()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    AppWindow window;
    ContentView *view = nullptr;
    int signOuts = 0;
};

// Returns the alert only while it is visible. The alert object may outlive its showing, so
// QTRY_VERIFY on this result can wait for both appearance and disappearance.
AppAlert *alertOf(ContentView *view)
{
    AppAlert *alert = view->errorAlert();
    return alert && alert->isVisible() ? alert : nullptr;
}

// Matches on the button's visible text and returns the first hit, or nullptr. Callers that call
// click() straight away rely on the button being there.
QAbstractButton *alertButton(AppAlert *alert, const QString &title)
{
    for (AppButton *button : alert->buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// Exact text match on PaletteLabels only. isVisibleTo(root) lets this work on a WorkspaceDetail
// that was never put in a shown window.
bool showsText(QWidget *root, const QString &text)
{
    for (PaletteLabel *label : root->findChildren<PaletteLabel *>()) {
        if (label->text() == text && label->isVisibleTo(root))
            return true;
    }
    return false;
}
} // namespace

class TestContentView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowIsTheAppsOneWindow();
    void appIconFallsBackSilently();
    void visiblePagesFollowRoles_data();
    void visiblePagesFollowRoles();
    void badgesCountWhatWaitsForTheUser();
    void badgesFollowTheStore();
    void clickingARowShowsItsPage();
    void pageSwitchFocusesTheNewPage_data();
    void pageSwitchFocusesTheNewPage();
    void firstAppearanceWritesTheCurrentPage();
    void navigationRequestsSwitchPages_data();
    void navigationRequestsSwitchPages();
    void aScreenAsksForAnotherPage();
    void teamChangeReturnsToOverview();
    void guestCannotSwitchTeams();
    void errorAlertShownAndCleared();
    void errorAlertClosedAnyWayClearsTheError();
    void noticeWaitsForTheAlert();
    void noticeClosesWithReturn();
    void detailShowsLoadingAndFailure();
    void failedLoadRetries();
    void detailWithoutDeveloperRights();
    void detailOfReadyPages();
    void guestRefreshTaskEndsAfterLoad();
    void everyPageHasItsScreen();
    void screenshots_data();
    void screenshots();
};

void TestContentView::initTestCase()
{
    // Set before any window is built, so every test runs with reduced motion.
    Animations::setReducedMotion(true);
}

void TestContentView::cleanup()
{
    // screenshots sets a light or dark override per data row; clearing it keeps later tests on the
    // default appearance.
    Appearance::setOverride(std::nullopt);
}

// Checks the window's fixed identity: object name, title, default size of 1180×820, and no menu
// bar.
void TestContentView::windowIsTheAppsOneWindow()
{
    auto store = guestStore();
    Window w(store.get());
    QCOMPARE(w.window.objectName(), u"main"_s);
    QCOMPARE(w.window.windowTitle(), u"Vestrano"_s);
    QCOMPARE(w.window.size(), QSize(1180, 820));
    QVERIFY(w.window.findChildren<QMenuBar *>().isEmpty());
    w.show();
    // The workspace sets the window's smallest size.
    w.window.resize(400, 300);
    // A 400×300 request is held at 980×700, the same smallest size the screenshots test later
    // resizes to.
    QCOMPARE(w.window.size(), QSize(980, 700));
}

// Neither a missing resource nor a file that is not an image may change the application icon: the
// cache key before and after must match. Only the default call reports success and leaves a usable
// 64-pixel icon.
void TestContentView::appIconFallsBackSilently()
{
    const QIcon before = QApplication::windowIcon();
    QVERIFY(!VestranoAppDelegate::applicationDidFinishLaunching(u":/app/NoSuchIcon.svg"_s));
    QCOMPARE(QApplication::windowIcon().cacheKey(), before.cacheKey());

    QTemporaryDir folder;
    const QString broken = folder.filePath(u"AppIcon.png"_s);
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Text bytes, so the file exists but cannot be read as an image.
    file.write("not a picture");
    file.close();
    QVERIFY(!VestranoAppDelegate::applicationDidFinishLaunching(broken));
    QCOMPARE(QApplication::windowIcon().cacheKey(), before.cacheKey());

    QVERIFY(VestranoAppDelegate::applicationDidFinishLaunching());
    QVERIFY(!QApplication::windowIcon().pixmap(64).isNull());
}

// pages is the exact order visiblePages() must return. dividers lists the pages that follow a
// section divider in the sidebar.
void TestContentView::visiblePagesFollowRoles_data()
{
    using enum WorkspacePage;
    QTest::addColumn<Role>("role");
    QTest::addColumn<PageList>("pages");
    QTest::addColumn<PageList>("dividers");

    QTest::newRow("member") << Role::member << PageList{notifications, overview, payouts, people}
                            << PageList{people};
    // The guest row sees every page except developer, with two dividers.
    QTest::newRow("guest, administering every budget")
        << Role::guest << PageList{notifications, overview,      payouts,     budgets, approvals,
                                   reports,       disbursements, claimLedger, people}
        << PageList{budgets, people};
    QTest::newRow("team manager administering no budget")
        << Role::teamManager
        << PageList{notifications, overview, payouts, budgets, approvals, people}
        << PageList{budgets, people};
    QTest::newRow("owner of a group without an administrator list")
        << Role::groupOwner << PageList{notifications, overview, payouts, approvals, people}
        << PageList{approvals, people};
    QTest::newRow("owner of a group whose administrators leave them out")
        << Role::groupOwnerNotAdministrator << PageList{notifications, overview, payouts, people}
        << PageList{people};
    // Only the developer role gets the full allWorkspacePages() list, plus a third divider before
    // developer.
    QTest::newRow("developer administering budgets")
        << Role::developer << allWorkspacePages() << PageList{budgets, people, developer};
}

// Runs through every page, not only the expected ones, so that a row shown for a hidden page fails
// as well as a missing row.
void TestContentView::visiblePagesFollowRoles()
{
    QFETCH(Role, role);
    QFETCH(PageList, pages);
    QFETCH(PageList, dividers);

    auto store = storeFor(role);
    Window w(store.get());
    QCOMPARE(w.view->visiblePages(), pages);
    WorkspaceSidebar *sidebar = w.view->sidebar();
    for (WorkspacePage page : allWorkspacePages()) {
        SidebarRow *row = sidebar->row(page);
        // A row exists exactly when its page is expected, and its accessible name is the page
        // title.
        QCOMPARE(row != nullptr, pages.contains(page));
        if (row)
            QCOMPARE(UiTest::accessibleNameOf(row), workspacePageTitle(page));
    }
    QCOMPARE(sidebar->pagesAfterDividers(), dividers);
    // Counts the divider widgets by object name, so the dividers drawn match the dividers
    // reported.
    QCOMPARE(sidebar->findChildren<QWidget *>(u"sectionDivider"_s).size(), dividers.size());
}

// Sets claims, team applications and activities so that each badge has cases that must and must
// not count. The expected map is notifications 1, approvals 4, overview 1.
void TestContentView::badgesCountWhatWaitsForTheUser()
{
    using enum WorkspacePage;
    auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    const PayeeProfile me = store->profile();
    PayeeProfile other;
    other.firstName = u"Other"_s;
    other.username = u"other"_s;

    // Indexes 0 and 1 assume the default store holds at least two budgets.
    QList<Budget> sample = store->budgets();
    sample[1].administratorIDs.clear(); // the user administers the first only
    WorkspaceRecordWriter(*store).setBudgets(sample);
    const Budget &mine = sample[0];
    const Budget &theirs = sample[1];
    // The claims vary the budget (administered or not), the payee (the user or someone else) and
    // the status. The approvals and overview counts come out right only if all three are applied.
    // The member test below shows that overview counts the user's own claims whose changes were
    // requested.
    WorkspaceRecordWriter(*store).setClaims({
        claimIn(mine, other, ClaimStatus::submitted),
        claimIn(mine, other, ClaimStatus::submitted),
        claimIn(mine, me, ClaimStatus::submitted),
        claimIn(theirs, other, ClaimStatus::submitted),
        claimIn(mine, me, ClaimStatus::changesRequested),
        claimIn(theirs, other, ClaimStatus::changesRequested),
        claimIn(mine, other, ClaimStatus::approved),
    });

    CloudTeam team;
    team.id = u"team-1"_s;
    team.name = u"Lab"_s;
    team.canManage = true;
    team.membershipStatus = u"active"_s;
    // One pending application from another account, one already decided, and one pending from the
    // user's own account. The count must tell these apart.
    JoinApplication pending{QUuid::createUuid(), std::nullopt, u"pending"_s, 0, std::nullopt};
    JoinApplication decided{QUuid::createUuid(), std::nullopt, u"approved"_s, 0, std::nullopt};
    JoinApplication own{me.accountID, std::nullopt, u"pending"_s, 0, std::nullopt};
    team.applications = {pending, decided, own};
    WorkspaceRecordWriter(*store).setTeam(team);

    // Every activity time is an offset from this one reading of the clock, so the comparison with
    // the seen mark does not depend on how long the test takes.
    const double now = Clock::now().secondsSince1970();
    Activity dismissed = activity(u"budget.limit"_s, now - 30);
    WorkspaceRecordWriter(*store).setActivities({
        activity(u"budget.joined"_s, now - 60),
        activity(u"team.joined"_s, now - 7200),
        dismissed,
        activity(u"something.else"_s, now - 10),
    });
    // The seen mark is an hour back. budget.joined (60 s ago) and something.else (10 s ago) are
    // newer than it; team.joined (7200 s ago) is older.
    store->setActivitySeenAt(now - 3600);
    // Dismissed notifications are matched by the UUID text of the activity ID, so budget.limit is
    // left out even though it is newer than the seen mark.
    store->setDismissedNotifications({Json::uuidText(dismissed.id)});

    Window w(store.get());
    const QMap<WorkspacePage, int> expected{{notifications, 1}, {approvals, 4}, {overview, 1}};
    QCOMPARE(w.view->badges(), expected);

    WorkspaceSidebar *sidebar = w.view->sidebar();
    QCOMPARE(sidebar->row(approvals)->badgeCount(), 4);
    // Each badged row carries its count, formatted into a localized accessible description.
    QCOMPARE(sidebar->row(approvals)->accessibleDescription(), u"4 项待处理"_s);
    QCOMPARE(sidebar->row(overview)->accessibleDescription(), u"1 项待处理"_s);
    QCOMPARE(sidebar->row(notifications)->accessibleDescription(), u"1 条未读"_s);
    // payouts has no badge entry, so its row shows none.
    QVERIFY(!sidebar->row(payouts)->showsBadge());
}

// Badges are recomputed from store changes made after the window exists, without rebuilding the
// view.
void TestContentView::badgesFollowTheStore()
{
    using enum WorkspacePage;
    auto store = memberStore();
    Window w(store.get());
    // Zero counts are still present as map entries; a zero leaves the row with no badge and an
    // empty accessible description.
    const QMap<WorkspacePage, int> none{{notifications, 0}, {approvals, 0}, {overview, 0}};
    QCOMPARE(w.view->badges(), none);
    SidebarRow *overviewRow = w.view->sidebar()->row(overview);
    QVERIFY(!overviewRow->showsBadge());
    QVERIFY(overviewRow->accessibleDescription().isEmpty());

    // One claim of the user's own whose changes were requested gives an overview count of 1.
    WorkspaceRecordWriter(*store).setClaims(
        {claimIn(store->budgets().first(), store->profile(), ClaimStatus::changesRequested)});
    QCOMPARE(overviewRow->badgeCount(), 1);

    QList<Claim> claims = store->claims();
    // Moving the same claim to submitted takes it out of the overview count, and the badge
    // disappears.
    claims[0].status = ClaimStatus::submitted;
    WorkspaceRecordWriter(*store).setClaims(claims);
    QVERIFY(!overviewRow->showsBadge());
}

void TestContentView::clickingARowShowsItsPage()
{
    using enum WorkspacePage;
    auto store = guestStore();
    Window w(store.get());
    w.show();
    WorkspaceSidebar *sidebar = w.view->sidebar();
    // A guest window opens on overview, with that row selected.
    QVERIFY(sidebar->row(overview)->isSelected());
    QCOMPARE(w.view->detail()->page(), overview);

    // QPointer turns null when the old column is deleted, so its removal can be watched.
    QPointer<WorkspaceDetail> before = w.view->detail();
    QTest::mouseClick(sidebar->row(budgets), Qt::LeftButton);
    QCOMPARE(w.view->page(), std::optional(budgets));
    QCOMPARE(store->navigation().currentPage(), std::optional(budgets));
    QCOMPARE(w.view->detail()->page(), budgets);
    // The identity is the team part and the page title joined by a hyphen. A guest store gives
    // "guest"; teamChangeReturnsToOverview shows a team ID in that place.
    QCOMPARE(w.view->detailIdentity(), u"guest-预算管理"_s);
    auto *heading = w.view->detail()->findChild<PageHeading *>();
    QVERIFY(heading);
    QVERIFY(heading->isVisible());
    QCOMPARE(heading->arguments().title, u"预算管理"_s);
    QVERIFY(sidebar->row(budgets)->isSelected());
    QVERIFY(!sidebar->row(overview)->isSelected());
    // The old column goes with its page, once the window has painted the
    // new one: the frame first, then, on the loop's next turn, the teardown.
    QVERIFY(before);
    QVERIFY(!before->isVisible());
    // A direct flush of deferred deletes must leave the old column alive. It goes only once the
    // event loop turns, which QTRY_VERIFY provides.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(before);
    QTRY_VERIFY(!before);
}

void TestContentView::pageSwitchFocusesTheNewPage_data()
{
    // focusBefore chooses where focus sits before the switch. onNewPage says whether focus must
    // end up in the new detail column.
    QTest::addColumn<QString>("focusBefore");
    QTest::addColumn<bool>("onNewPage");
    QTest::newRow("focus in the old page") << u"page"_s << true;
    QTest::newRow("focus nowhere") << u"nowhere"_s << true;
    QTest::newRow("row chosen by the keyboard") << u"row"_s << false;
}

// A page chosen by a click moves the focus to the new page's first control,
// never down the Tab chain into the sidebar, and without a keyboard ring; a
// row chosen by the keyboard keeps it.
void TestContentView::pageSwitchFocusesTheNewPage()
{
    using enum WorkspacePage;
    QFETCH(QString, focusBefore);
    QFETCH(bool, onNewPage);
    auto store = guestStore();
    Window w(store.get());
    w.show();
    // The window must be active, or focusWidget() reports nothing useful for the checks below.
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    WorkspaceSidebar *sidebar = w.view->sidebar();
    if (focusBefore == u"page"_s) {
        const QList<QWidget *> stops = tabStopsInReadingOrder(w.view->detail());
        QVERIFY(!stops.isEmpty());
        // MouseFocusReason gives the old page focus the way a click would.
        stops.first()->setFocus(Qt::MouseFocusReason);
    } else if (focusBefore == u"nowhere"_s) {
        if (QWidget *focused = w.window.focusWidget())
            focused->clearFocus();
    }
    if (focusBefore == u"row"_s) {
        // The row gets Tab focus and is chosen with Space, the keyboard path that must keep focus
        // on the row.
        sidebar->row(budgets)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sidebar->row(budgets), Qt::Key_Space);
    } else {
        QTest::mouseClick(sidebar->row(budgets), Qt::LeftButton);
    }
    QCOMPARE(w.view->detail()->page(), budgets);
    QWidget *focused = w.window.focusWidget();
    QVERIFY(focused);
    if (onNewPage) {
        // On failure, the message names the focused widget's class, whether it sits in the
        // sidebar, and its object name.
        QVERIFY2(w.view->detail()->isAncestorOf(focused),
                 qPrintable(QString::fromLatin1(focused->metaObject()->className()) + u" "_s +
                            (sidebar->isAncestorOf(focused) ? u"in sidebar"_s : u"elsewhere"_s) +
                            u" "_s + focused->objectName()));
        // Focus must land on the first tab stop in reading order, not just anywhere in the column.
        QCOMPARE(focused, tabStopsInReadingOrder(w.view->detail()).value(0));
        QVERIFY(!sidebar->teamSwitcher()->hasVisibleFocus());
    } else {
        QCOMPARE(focused, sidebar->row(budgets));
    }
}

void TestContentView::firstAppearanceWritesTheCurrentPage()
{
    auto store = guestStore();
    Window w(store.get());
    QCOMPARE(store->navigation().currentPage(), std::nullopt);
    w.show();
    QCOMPARE(store->navigation().currentPage(), std::optional(WorkspacePage::overview));
}

void TestContentView::navigationRequestsSwitchPages_data()
{
    using enum WorkspacePage;
    QTest::addColumn<WorkspacePage>("request");
    QTest::addColumn<WorkspacePage>("shown");
    QTest::addColumn<bool>("rowSelected");

    // rowSelected is false only when the requested page has no visible row.
    QTest::newRow("a visible page") << approvals << approvals << true;
    QTest::newRow("the page already shown") << overview << overview << true;
    QTest::newRow("a page the user may not see") << developer << overview << false;
}

void TestContentView::navigationRequestsSwitchPages()
{
    QFETCH(WorkspacePage, request);
    QFETCH(WorkspacePage, shown);
    QFETCH(bool, rowSelected);

    auto store = guestStore();
    Window w(store.get());
    w.show();
    // The spy counts changes to the request property, so consuming the request can be seen as a
    // second change.
    QSignalSpy requests(&store->navigation(), &WorkspaceNavigation::navigationRequestChanged);
    store->navigation().setNavigationRequest(request);

    QCOMPARE(store->navigation().navigationRequest(), std::nullopt);
    QCOMPARE(requests.size(), 2); // set, then cleared by the window
    // The view keeps the requested page even when it is hidden. With developer, page() is
    // developer while selectedPage() and the detail column fall back to overview.
    QCOMPARE(w.view->page(), std::optional(request));
    QCOMPARE(store->navigation().currentPage(), std::optional(request));
    QCOMPARE(w.view->selectedPage(), shown);
    QCOMPARE(w.view->detail()->page(), shown);
    // The sidebar is handed the chosen page itself, so an invisible one marks
    // no row.
    QCOMPARE(w.view->sidebar()->state().page, std::optional(request));
    int selectedRows = 0;
    for (SidebarRow *row : w.view->sidebar()->findChildren<SidebarRow *>())
        selectedRows += row->isSelected() ? 1 : 0;
    QCOMPARE(selectedRows, rowSelected ? 1 : 0);
}

// The column is replaced while its own button's click is still being delivered. The column must
// outlive that delivery and be deleted only afterwards.
void TestContentView::aScreenAsksForAnotherPage()
{
    auto store = guestStore();
    Window w(store.get());
    w.show();
    // A button of the page's own screen: its column is replaced while its
    // click is still being handled.
    QPointer<WorkspaceDetail> column = w.view->detail();
    // Parented to the column, so the column's deletion takes the button with it; the final check
    // relies on this.
    QPointer<AppButton> jump = new AppButton(u"去审批"_s, column);
    connect(jump, &QAbstractButton::clicked, store.get(),
            [&store] { store->navigation().setNavigationRequest(WorkspacePage::approvals); });
    // Given explicit geometry because it is not part of any layout in the column.
    jump->setGeometry(10, 10, 80, 36);
    jump->show();
    QTest::mouseClick(jump, Qt::LeftButton);
    QCOMPARE(w.view->detail()->page(), WorkspacePage::approvals);
    QVERIFY(column); // still there until the event loop comes round
    QVERIFY(!column->isVisible());
    QTRY_VERIFY(!column);
    QVERIFY(!jump);
}

// Setting a new team ID sends the view back to overview and closes the profile, but keeps the
// pending team action.
void TestContentView::teamChangeReturnsToOverview()
{
    auto store = guestStore();
    Window w(store.get());
    w.show();
    w.view->setPage(WorkspacePage::budgets);
    w.view->store()->navigation().setShowingProfile(true);
    w.view->store()->navigation().setTeamAction(TeamAccountAction::create);

    WorkspaceRecordWriter(*store).setTeamID(u"team-2"_s);
    QCOMPARE(w.view->page(), std::optional(WorkspacePage::overview));
    QVERIFY(!w.view->store()->navigation().showingProfile());
    QCOMPARE(w.view->store()->navigation().teamAction(), std::optional(TeamAccountAction::create));
    // The identity now carries the new team ID in front of the overview title, so the column was
    // rebuilt for the team.
    QCOMPARE(w.view->detailIdentity(), u"team-2-我的报销"_s);
    QCOMPARE(w.view->detail()->page(), WorkspacePage::overview);
}

void TestContentView::guestCannotSwitchTeams()
{
    auto store = guestStore();
    // The guest store is given one other team to switch to; the switcher must still refuse.
    WorkspaceRecordWriter(*store).setTeams({{u"a"_s, u"Alpha"_s, u"active"_s, false}});
    Window w(store.get());
    w.show();
    SidebarTeamSwitcher *switcher = w.view->sidebar()->teamSwitcher();
    // The switcher is disabled and its face still shows the guest store's team name.
    QVERIFY(!switcher->isEnabled());
    QCOMPARE(switcher->faceText(), u"Lab"_s);

    // A direct selectTeam call is ignored too: no switch starts and the detail stays enabled.
    w.view->selectTeam(u"a"_s);
    QVERIFY(!w.view->switchingTeam());
    QVERIFY(w.view->detail()->isEnabled());
}

void TestContentView::errorAlertShownAndCleared()
{
    auto store = guestStore();
    Window w(store.get());
    // An error set before the window appears waits for it.
    store->setPersistenceError(u"无法保存 <b>预算</b> & 报销"_s);
    QVERIFY(!alertOf(w.view));
    w.show();

    QTRY_VERIFY(alertOf(w.view));
    AppAlert *alert = alertOf(w.view);
    QCOMPARE(alert->windowTitle(), u"数据操作失败"_s);
    QCOMPARE(alert->title(), u"数据操作失败"_s);
    QCOMPARE(alert->message(), u"无法保存 <b>预算</b> & 报销"_s);
    // The alert offers a single button, the one alertButton finds by its title below.
    QCOMPARE(alert->buttons().size(), 1);

    // A new error while the alert is open replaces its text.
    store->setPersistenceError(u"正在保存上一项操作，请稍后重试。"_s);
    // The same alert object is reused. Only its message changes, and that may happen a turn later.
    QCOMPARE(alertOf(w.view), alert);
    QTRY_COMPARE(alert->message(), u"正在保存上一项操作，请稍后重试。"_s);

    QAbstractButton *ok = alertButton(alert, u"确定"_s);
    QVERIFY(ok);
    ok->click();
    // Dismissing with the button clears the store's error at once; the alert hides later.
    QCOMPARE(store->persistenceError(), std::nullopt);
    QTRY_VERIFY(!alertOf(w.view));

    // Cleared elsewhere, the alert goes by itself.
    store->setPersistenceError(u"x"_s);
    QTRY_VERIFY(alertOf(w.view));
    store->setPersistenceError(std::nullopt);
    QTRY_VERIFY(!alertOf(w.view));
}

void TestContentView::errorAlertClosedAnyWayClearsTheError()
{
    auto store = guestStore();
    Window w(store.get());
    w.show();
    store->setPersistenceError(u"网络错误"_s);
    QTRY_VERIFY(alertOf(w.view));
    AppAlert *alert = alertOf(w.view);
    // reject() is the close path that Escape or the window's close control takes; it must clear
    // the error just as the button does.
    alert->reject();
    QCOMPARE(store->persistenceError(), std::nullopt);
    QTRY_VERIFY(!alertOf(w.view));
}

void TestContentView::noticeWaitsForTheAlert()
{
    auto store = guestStore();
    Window w(store.get());
    w.show();
    store->setPersistenceError(u"保存失败"_s);
    // A notice arriving while an error is pending is held back: no sheet exists until the alert is
    // dismissed.
    store->setNotice(AppNotice(u"已加入团队"_s, u"你已加入 R&D 团队。"_s));
    QVERIFY(!w.view->noticeSheet());

    QTRY_VERIFY(alertOf(w.view));
    alertButton(alertOf(w.view), u"确定"_s)->click();
    NoticeSheet *sheet = w.view->noticeSheet();
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->notice().title(), u"已加入团队"_s);
    // Window-modal, so it blocks only the main window.
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    // The ampersand in the message must appear as given, not be taken as a mnemonic.
    QVERIFY(showsText(sheet, u"你已加入 R&D 团队。"_s));

    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    QCOMPARE(store->notice(), std::nullopt);
    QTRY_VERIFY(!w.view->noticeSheet());
}

void TestContentView::noticeClosesWithReturn()
{
    auto store = guestStore();
    Window w(store.get());
    w.show();
    // A message repeated 30 times, long enough to need many lines in a sheet of fixed width.
    const QString message = u"这是一条很长的说明。"_s.repeated(30);
    store->setNotice(AppNotice(u"提示"_s, message));
    NoticeSheet *sheet = w.view->noticeSheet();
    QVERIFY(sheet);
    // The width stays at 460 whatever the message length; only the height grows.
    QCOMPARE(sheet->width(), 460);
    // The whole message fits: the sheet grows with it.
    QVERIFY(sheet->messageLabel()->height() >=
            sheet->messageLabel()->heightForWidth(sheet->messageLabel()->width()));
    // More than three line heights tall, so the label was not clamped to a short preview.
    QVERIFY(sheet->messageLabel()->height() > 3 * sheet->messageLabel()->lineHeight());
    UiTest::saveShot(UiTest::grab(sheet), u"NoticeSheet-long"_s);

    // Sent where the window system sends it: to the focused control.
    QApplication::setActiveWindow(sheet);
    QTRY_VERIFY(QApplication::focusWidget() && sheet->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(store->notice(), std::nullopt);
    QTRY_VERIFY(!w.view->noticeSheet());
}

void TestContentView::detailShowsLoadingAndFailure()
{
    // A default-constructed store has not loaded, so the detail starts in its loading state.
    WorkspaceStore store; // not loaded yet
    WorkspaceDetail detail(&store, WorkspacePage::budgets);
    QCOMPARE(detail.shows(), WorkspaceDetail::Shows::loading);
    QVERIFY(detail.findChild<PageHeading *>());
    QVERIFY(showsText(&detail, u"正在读取本机数据…"_s));

    WorkspaceRecordWriter(store).setLoadFailed(true);
    // Precedence is loading first, then load failure, then content. Failure shows only once
    // loading has ended.
    QCOMPARE(detail.shows(), WorkspaceDetail::Shows::loading); // loading wins

    WorkspaceRecordWriter(store).setIsLoading(false);
    QCOMPARE(detail.shows(), WorkspaceDetail::Shows::loadFailed);
    // The loading view it replaced was handed to deleteLater(): gone now,
    // it is not found below. Nothing else is awaited.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *failure = detail.findChild<ContentUnavailableView *>();
    QVERIFY(failure);
    QCOMPARE(failure->title(), u"无法读取本机数据"_s);
    QCOMPARE(failure->description(), u"原有数据将保留，请检查文件权限后重试。"_s);
    QVERIFY(UiTest::findByAccessibleName<AppButton>(&detail, u"重试"_s));
    QCOMPARE(detail.findChild<PageHeading *>()->arguments().title, u"预算管理"_s);

    // Clearing the failure brings back the screen; budgets is one of the pages that build a full
    // screen.
    WorkspaceRecordWriter(store).setLoadFailed(false);
    QCOMPARE(detail.shows(), WorkspaceDetail::Shows::screen);
}

void TestContentView::failedLoadRetries()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"workspace.json"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Malformed JSON, so the first load fails, not the store's defaults being used.
    file.write("{ not a workspace");
    file.close();

    WorkspaceStore store(path);
    Window w(&store);
    // Nothing loads until the window is shown; before that the detail reports loading.
    QCOMPARE(w.view->detail()->shows(), WorkspaceDetail::Shows::loading);
    w.show(); // the window's task loads the workspace
    // A failed load shows both the failure view in the column and the error alert.
    QTRY_COMPARE(w.view->detail()->shows(), WorkspaceDetail::Shows::loadFailed);
    QVERIFY(store.loadFailed());
    QTRY_VERIFY(alertOf(w.view));
    QCOMPARE(alertOf(w.view)->message(),
             u"无法载入本机数据，请检查数据文件是否完整以及是否具有读取权限。"_s);
    alertButton(alertOf(w.view), u"确定"_s)->click();
    QTRY_VERIFY(!alertOf(w.view));
    // Dismissing the alert leaves the failure view in place; only a retry can leave it.
    QCOMPARE(w.view->detail()->shows(), WorkspaceDetail::Shows::loadFailed);
    UiTest::layOut();
    UiTest::saveShot(UiTest::grab(&w.window), u"ContentView-load-failed"_s);

    // The file is gone now: the load succeeds with the defaults.
    QVERIFY(QFile::remove(path));
    auto *retry = UiTest::findByAccessibleName<AppButton>(w.view->detail(), u"重试"_s);
    QVERIFY(retry);
    QTest::mouseClick(retry, Qt::LeftButton);
    // The retry reloads from the now missing file and reaches the screen. Neither the failure flag
    // nor an alert remains.
    QTRY_COMPARE(w.view->detail()->shows(), WorkspaceDetail::Shows::screen);
    QVERIFY(!store.loadFailed());
    QVERIFY(!alertOf(w.view));
}

void TestContentView::detailWithoutDeveloperRights()
{
    auto store = guestStore();
    WorkspaceDetail detail(store.get(), WorkspacePage::developer);
    // A guest store lacks developer rights, so the developer page shows the unavailable view.
    QCOMPARE(detail.shows(), WorkspaceDetail::Shows::developerUnavailable);
    auto *unavailable = detail.findChild<ContentUnavailableView *>();
    QVERIFY(unavailable);
    QCOMPARE(unavailable->title(), u"无开发者权限"_s);

    WorkspaceRecordWriter(*store).setIsDeveloper(true);
    // Granting rights switches the state at once. The unavailable view is deleted later, so its
    // removal is awaited.
    QCOMPARE(detail.shows(), WorkspaceDetail::Shows::pageBody);
    QTRY_VERIFY(!detail.findChild<ContentUnavailableView *>());
}

void TestContentView::detailOfReadyPages()
{
    auto store = guestStore();
    for (WorkspacePage page : allWorkspacePages()) {
        WorkspaceDetail detail(store.get(), page);
        // Pages in this list build a full screen; every other page shows a page body.
        const bool fills = QList{WorkspacePage::approvals,     WorkspacePage::overview,
                                 WorkspacePage::claimLedger,   WorkspacePage::reports,
                                 WorkspacePage::disbursements, WorkspacePage::budgets,
                                 WorkspacePage::payouts}
                               .contains(page);
        // developer is skipped: with a guest store it shows developerUnavailable, which
        // detailWithoutDeveloperRights checks.
        if (page == WorkspacePage::developer)
            continue;
        QCOMPARE(detail.shows(),
                 fills ? WorkspaceDetail::Shows::screen : WorkspaceDetail::Shows::pageBody);
        // Until its screen is built, every page shows its heading.
        auto *heading = detail.findChild<PageHeading *>();
        QVERIFY(heading);
        QCOMPARE(heading->arguments().title, workspacePageTitle(page));
    }
}

void TestContentView::guestRefreshTaskEndsAfterLoad()
{
    auto store = guestStore();
    Window w(store.get());
    // No refresh task runs before show(). After it, the task starts, loads the store and ends.
    QVERIFY(!w.view->isRefreshTaskRunning());
    w.show();
    QTRY_VERIFY(!w.view->isRefreshTaskRunning());
    QVERIFY(store->didLoad());
}

void TestContentView::everyPageHasItsScreen()
{
    auto store = guestStore();
    for (WorkspacePage page : allWorkspacePages()) {
        // Each factory returns either a widget or null; unique_ptr deletes whatever was made.
        // Every page must get at least one of the two.
        std::unique_ptr<QWidget> column(PageScreens::makeColumnScreen(page, store.get()));
        std::unique_ptr<QWidget> body(PageScreens::makeBodyScreen(page, store.get()));
        QVERIFY2(column || body, qPrintable(workspacePageTitle(page)));
    }
    std::unique_ptr<QWidget> personnel(PageScreens::makePersonnelScreen(store.get()));
    QVERIFY(personnel);
}

void TestContentView::screenshots_data()
{
    QTest::addColumn<Appearance::Scheme>("scheme");
    QTest::newRow("light") << Appearance::Scheme::light;
    QTest::newRow("dark") << Appearance::Scheme::dark;
}

void TestContentView::screenshots()
{
    UI_TEST_SHOTS_ONLY();
    QFETCH(Appearance::Scheme, scheme);
    Appearance::setOverride(scheme);
    auto store = guestStore();
    Window w(store.get());
    w.show();
    // The suffix keeps the light and dark shots of each view apart.
    const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
    UiTest::layOut();
    UiTest::saveShot(UiTest::grab(&w.window), u"ContentView-guest-"_s + suffix);

    // Each visible page is shot in turn, with the page's enum value in the file name.
    for (WorkspacePage page : w.view->visiblePages()) {
        w.view->setPage(page);
        // The page shows whole: what it builds on later turns is built.
        QTRY_COMPARE(w.view->detail()->page(), page);
        // Waits first for the staged columns, then for posted work, so the shot shows the page
        // fully built.
        QTRY_VERIFY(AppTest::stagedColumnsBuilt(w.view->detail()));
        // What it added to its shown layouts shows from calls posted meanwhile.
        QVERIFY(TestSupport::waitForPostedWork());
        UiTest::layOut();
        UiTest::saveShot(UiTest::grab(&w.window),
                         u"ContentView-guest-page%1-"_s.arg(int(page)) + suffix);
    }

    store->setPersistenceError(u"无法载入本机数据，请检查数据文件是否完整以及是否具有读取权限。"_s);
    QTRY_VERIFY(alertOf(w.view));
    AppAlert *alert = alertOf(w.view);
    UiTest::saveShot(UiTest::grab(alert), u"ContentView-alert-"_s + suffix);
    // The click clears the persistence error, so the notice set below is not held back by an
    // alert.
    alertButton(alert, u"确定"_s)->click();

    // The smallest window with every page listed: the page list scrolls.
    WorkspaceRecordWriter(*store).setIsDeveloper(true);
    w.view->setPage(WorkspacePage::developer);
    w.window.resize(980, 700);
    UiTest::layOut();
    UiTest::saveShot(UiTest::grab(&w.window), u"ContentView-smallest-"_s + suffix);

    store->setNotice(AppNotice(u"已切换团队"_s, u"现在显示 Lab 团队的预算与报销。"_s));
    QVERIFY(w.view->noticeSheet());
    UiTest::saveShot(UiTest::grab(w.view->noticeSheet()), u"NoticeSheet-"_s + suffix);
}

// QTEST_MAIN supplies main(), creating the application object the widgets need and running each
// private slot in turn. The moc output included after it provides the Q_OBJECT code for this
// class, which is declared only in this file.
QTEST_MAIN(TestContentView)
#include "store/WorkspaceRecordWriter.h"
#include "tst_ContentView.moc"
