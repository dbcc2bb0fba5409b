/*
 * Qt Test suite that runs a ContentView inside an AppWindow against a FakeBackend. It checks
 * polling of v1/workspace, error alerts, how the refresh task ends, which pages each user sees,
 * avatar fetching, team switching, and the texts shown while loading or after a failure. Each test
 * gets a fresh backend with alice and bob from init(). signIn() then fills m_api and m_store, and
 * it must run before a Window is built, because the view reads the store from its constructor.
 * cleanup() drops the store, then the client, then the backend, so nothing outlives what it was
 * built on.
 */
#include "app/AppTestSupport.h"
#include "app/ContentView.h"
#include "app/SidebarTeamSwitcher.h"
#include "app/VestranoApp.h"
#include "app/WorkspaceDetail.h"
#include "app/WorkspaceSidebar.h"
#include "cloud/CloudAPI.h"
#include "model/TeamMutation.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/Appearance.h"
#include "ui/CloudAvatarFiles.h"
#include "ui/ContentUnavailableView.h"
#include "ui/MemberAvatar.h"
#include "ui/PaletteLabel.h"
#include "ui/SidebarRow.h"
#include "ui/UiTestSupport.h"

#include "ui/AppAlert.h"
#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QMenu>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using PageList = QList<WorkspacePage>;

namespace {
// A short pause between refreshes, set through the view's test hook.
constexpr auto shortInterval = 150ms;

// Counts every GET to v1/workspace the backend has recorded, which is one per refresh; the count
// is cumulative from the backend's creation in init().
qsizetype fetches(const FakeBackend &backend)
{
    return backend.requests(u"GET"_s, u"v1/workspace"_s).size();
}

// Paints a 64×64 solid-colour picture and encodes it as JPEG in memory, giving the backend real
// image bytes to serve as an avatar file.
QByteArray avatarJpeg()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return jpeg;
}

// Searches every PaletteLabel below root, at any depth, for an exact text match; a root with no
// such label gives false.
bool showsText(QWidget *root, const QString &text)
{
    for (PaletteLabel *label : root->findChildren<PaletteLabel *>()) {
        if (label->text() == text)
            return true;
    }
    return false;
}
} // namespace

// Holds the fake server, the signed-in client and the store opened through it; each test replaces
// all three, so no state carries from one test to the next.
class TestContentViewCloud : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // Shared rather than owned, so a test can check that the avatar source inside the window holds
    // this very client.
    std::shared_ptr<CloudAPI> m_api;
    std::unique_ptr<WorkspaceStore> m_store;

    // Signs `username` in and opens the workspace as the session does.
    void signIn(const QString &username)
    {
        // A QVERIFY failure here returns only from signIn, not from the calling test; the test
        // then goes on with whatever m_store holds.
        auto signedIn = TestSupport::openSignedInWorkspace(*m_backend, username,
                                                           TestSupport::SignInRequests::clear);
        m_api = signedIn.api;
        m_store = std::move(signedIn.store);
        QVERIFY(m_store);
    }

    // Builds the window and its ContentView but leaves it hidden; polling starts only once show()
    // exposes it.
    struct Window {
        explicit Window(WorkspaceStore *store, std::chrono::milliseconds interval = shortInterval)
        {
            window = std::make_unique<AppWindow>();
            view = new ContentView(store, {});
            // The shortened pause lets polling tests see several refreshes in well under a second,
            // instead of one every ten seconds.
            view->setRefreshIntervalForTesting(interval);
            window->setContent(view);
        }
        void show()
        {
            window->show();
            // Waits until the window is really on screen, since the first refresh follows the
            // window's appearance.
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
        std::unique_ptr<AppWindow> window;
        ContentView *view = nullptr;
    };

private slots:
    // Turns animations off for the whole run, so transitions finish at once and screenshots and
    // state checks do not race them.
    void initTestCase() { Animations::setReducedMotion(true); }

    void init()
    {
        // A fresh backend per test means every request count below starts from zero.
        m_backend = std::make_unique<FakeBackend>();
        m_backend->addUser(u"alice"_s, u"pw-alice-1"_s); // the team's administrator
        m_backend->addUser(u"bob"_s, u"pw-bob-1"_s);
    }

    void cleanup()
    {
        // The store goes first, while the client and backend it was opened with still exist.
        m_store.reset();
        m_api.reset();
        m_backend.reset();
    }

    void theDefaultPauseIsTenSeconds()
    {
        // Pins the production pause; every other test overrides it through the Window helper.
        QCOMPARE(ContentView::refreshInterval, std::chrono::milliseconds(10000));
    }

    void refreshesOnceAfterEveryPause()
    {
        signIn(u"bob"_s);
        Window w(m_store.get());
        QCOMPARE(fetches(*m_backend), 0); // nothing before the window appears
        w.show();
        QVERIFY(w.view->isRefreshTaskRunning());
        // An exact 1 shows that the first refresh comes immediately, not after a pause.
        QTRY_COMPARE(fetches(*m_backend), 1); // the first refresh follows the load at once

        // One request per pause: more keep coming, each a whole pause after
        // the one before it.
        QTRY_VERIFY_WITH_TIMEOUT(fetches(*m_backend) >= 6, 20000);
        // Six fetches with a 150 ms pause take at least 5 × 150 = 750 ms, well inside the 20 s
        // timeout.
        const QList<RecordedRequest> fetched = m_backend->requests(u"GET"_s, u"v1/workspace"_s);
        for (qsizetype i = 1; i < fetched.size(); ++i) {
            const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(
                fetched.at(i).receivedAt - fetched.at(i - 1).receivedAt);
            // Requests received at 1000 ms and 1120 ms would give a 120 ms gap and fail this
            // check.
            QVERIFY2(gap >= shortInterval,
                     qPrintable(u"%1 ms after the one before"_s.arg(gap.count())));
        }
        // Each asks for what changed since the revision the store holds.
        const RecordedRequest last = m_backend->requests(u"GET"_s, u"v1/workspace"_s).last();
        // The query must carry the store's current revision, so the server replies only with
        // changes made after it.
        QCOMPARE(last.queryItem(u"revision"_s),
                 std::optional(QString::number(m_store->cloudRevision())));
        QCOMPARE(last.queryItem(u"teamID"_s), std::optional(m_backend->teamID()));
    }

    void aNewWorkspaceArrivesWithTheNextRefresh()
    {
        signIn(u"bob"_s);
        Window w(m_store.get());
        w.show();
        QTRY_COMPARE(fetches(*m_backend), 1);
        const qint64 before = m_store->cloudRevision();
        // Changing a collection on the backend makes the next poll return a higher revision,
        // without any action in the view.
        m_backend->setCollection(u"activities"_s, QJsonArray{});
        QTRY_VERIFY(m_store->cloudRevision() > before);
    }

    void aFailedRefreshShowsTheAlertAndKeepsPolling()
    {
        signIn(u"bob"_s);
        // The failure is installed before the window exists, so the very first refresh already
        // meets it.
        m_backend->fail(u"GET"_s, u"v1/workspace"_s,
                        FakeReply(500, R"({"error":"服务器暂时不可用"})"));
        Window w(m_store.get());
        w.show();
        QTRY_VERIFY(w.view->errorAlert() && w.view->errorAlert()->isVisible());
        QVERIFY(m_store->persistenceError());
        // The alert shows the store's persistence error text verbatim.
        QCOMPARE(w.view->errorAlert()->message(), *m_store->persistenceError());
        const qsizetype failed = fetches(*m_backend);
        // The alert is window-modal but no loop runs inside it: polling goes on.
        QTRY_VERIFY(fetches(*m_backend) >= failed + 2);
        UiTest::saveShot(UiTest::grab(w.window.get()), u"ContentView-cloud-refresh-failed"_s);

        // Dismissing the alert through its button is what clears the store's error.
        QVERIFY(w.view->errorAlert()->press(u"确定"_s));
        QCOMPARE(m_store->persistenceError(), std::nullopt);
    }

    void closingTheWindowEndsTheTask()
    {
        signIn(u"bob"_s);
        auto w = std::make_unique<Window>(m_store.get());
        w->show();
        QTRY_COMPARE(fetches(*m_backend), 1);
        // A weak reference to the task's state lets the test watch it end without keeping it
        // alive.
        const std::weak_ptr<const void> task = w->view->refreshTaskState();
        // Destroying the Window destroys the AppWindow and, with it, the view and its sleeping
        // task.
        w.reset(); // the window goes while its task sleeps
        const qsizetype after = fetches(*m_backend);
        // The task ends: nothing of it is left to fetch again.
        QTRY_VERIFY(task.expired());
        // Once the store is idle, any fetch the ended task might still make would already be
        // counted, so an unchanged count proves there was none.
        QVERIFY(TestSupport::waitForStoreIdle(*m_store));
        QCOMPARE(fetches(*m_backend), after);
    }

    void droppingTheStoreEndsTheTask()
    {
        signIn(u"bob"_s);
        Window w(m_store.get());
        w.show();
        QTRY_COMPARE(fetches(*m_backend), 1);
        // Session expiry drops the store while the window's task sleeps.
        m_store.reset();
        QTRY_VERIFY(!w.view->isRefreshTaskRunning());
        // Ended, the task fetches nothing more.
        const qsizetype after = fetches(*m_backend);
        // Posted calls are flushed before the count is compared again, so a late fetch queued by
        // the task would be counted.
        QVERIFY(TestSupport::waitForPostedWork());
        QCOMPARE(fetches(*m_backend), after);
    }

    void pagesOfCloudUsers_data()
    {
        using enum WorkspacePage;
        QTest::addColumn<QString>("username");
        QTest::addColumn<PageList>("pages");
        // A plain member sees four pages; the administrator row adds budgets and approvals, and
        // with no budget it has no reports page.
        QTest::newRow("member") << u"bob"_s << PageList{notifications, overview, payouts, people};
        QTest::newRow("team administrator without budgets")
            << u"alice"_s << PageList{notifications, overview, payouts, budgets, approvals, people};
    }

    void pagesOfCloudUsers()
    {
        QFETCH(QString, username);
        QFETCH(PageList, pages);
        signIn(username);
        Window w(m_store.get());
        w.show();
        QCOMPARE(w.view->visiblePages(), pages);
        QCOMPARE(w.view->detail()->shows(), WorkspaceDetail::Shows::screen);
        // The detail's identity joins the current team ID with a fixed page key, so it changes
        // when the team does.
        QCOMPARE(w.view->detailIdentity(), m_backend->teamID() + u"-我的报销"_s);
        // Avatars inside the window fetch through its client.
        const auto files =
            std::dynamic_pointer_cast<CloudAvatarFiles>(AvatarFileSource::find(w.view->detail()));
        QVERIFY(files);
        QCOMPARE(files->api(), m_api);

        SidebarTeamSwitcher *switcher = w.view->sidebar()->teamSwitcher();
        QVERIFY(switcher->isEnabled());
        QCOMPARE(switcher->faceText(), m_store->team()->name);
        // buildMenu hands back a new menu that the test owns and frees through unique_ptr.
        std::unique_ptr<QMenu> menu(switcher->buildMenu());
        QCOMPARE(menu->actions().first()->text(), m_store->team()->name);
        // The first entry is the team already in use, shown but not choosable.
        QVERIFY(!menu->actions().first()->isEnabled()); // the current team
        UiTest::saveShot(UiTest::grab(w.window.get()), u"ContentView-cloud-"_s + username);
    }

    void screenshots_data()
    {
        QTest::addColumn<Appearance::Scheme>("scheme");
        QTest::newRow("light") << Appearance::Scheme::light;
        QTest::newRow("dark") << Appearance::Scheme::dark;
    }

    // Every page of a signed-in administrator whose budget has claims in
    // each state, pictured in both appearances.
    void screenshots()
    {
        UI_TEST_SHOTS_ONLY();
        QFETCH(Appearance::Scheme, scheme);
        Appearance::setOverride(scheme);
        const QUuid alice =
            QUuid::fromString(m_backend->profile(u"alice"_s)[u"accountID"_s].toString());
        const QUuid bob =
            QUuid::fromString(m_backend->profile(u"bob"_s)[u"accountID"_s].toString());
        // One budget in which alice administers and both users are members, so alice gets the
        // approvals and reports pages.
        Budget budget = Fixtures::budget(u"差旅"_s);
        budget.administratorIDs = {alice};
        budget.memberIDs = {alice, bob};
        QList<Claim> claims;
        // Four claims alternate owners and states: i = 0 is bob, submitted, amount 120; i = 1
        // alice, approved, 155; i = 2 bob, submitted, 190; i = 3 alice, approved, 225. Their
        // submission times are one hour apart.
        const QList<ClaimStatus> statuses{ClaimStatus::submitted, ClaimStatus::approved,
                                          ClaimStatus::submitted, ClaimStatus::approved};
        for (int i = 0; i < statuses.size(); ++i) {
            Claim claim = Fixtures::claim(
                Fixtures::person(i % 2 ? u"alice"_s : u"bob"_s, i % 2 ? alice : bob), budget.id,
                statuses.at(i));
            claim.amount = Decimal(120 + 35 * i);
            claim.submittedAt = Date(840000000 + 3600 * i);
            claims.append(claim);
        }
        m_backend->setCollection(u"budgets"_s, Fixtures::jsonArray(QList<Budget>{budget}));
        m_backend->setCollection(u"claims"_s, Fixtures::jsonArray(claims));
        signIn(u"alice"_s);
        // An hour between refreshes keeps any poll from changing a page while it is photographed.
        Window w(m_store.get(), std::chrono::hours(1));
        w.show();
        QCOMPARE(m_store->claims().size(), claims.size());
        const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
        const QList<WorkspacePage> pages = w.view->visiblePages();
        QVERIFY(pages.contains(WorkspacePage::approvals));
        QVERIFY(pages.contains(WorkspacePage::reports));
        for (WorkspacePage page : pages) {
            w.view->setPage(page);
            // The page shows whole: what it builds on later turns is built.
            QTRY_COMPARE(w.view->detail()->page(), page);
            QTRY_VERIFY(AppTest::stagedColumnsBuilt(w.view->detail()));
            // What it added to its shown layouts shows from calls posted meanwhile.
            QVERIFY(TestSupport::waitForPostedWork());
            // Pending layouts are applied before grabbing, so the shot shows final geometry.
            UiTest::layOut();
            const WorkspaceDetail::Shows shows = w.view->detail()->shows();
            // Any other state, such as loading or personnel, would mean the page was photographed
            // before it was ready; the page title names the failing page.
            QVERIFY2(shows == WorkspaceDetail::Shows::screen ||
                         shows == WorkspaceDetail::Shows::pageBody,
                     qPrintable(workspacePageTitle(page)));
            UiTest::saveShot(UiTest::grab(w.window.get()),
                             u"ContentView-cloud-page%1-"_s.arg(int(page)) + suffix);
        }
        // Restores the system appearance so later tests do not inherit the forced scheme.
        Appearance::setOverride(std::nullopt);
    }

    void avatarsComeThroughTheSessionsClient()
    {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "JPEG"));
        // A key of its own, so that no cache of an earlier run knows it.
        const QString key = u"avatars/"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_backend->putFile(key, jpeg);
        // carol's profile points at the stored file, so her sidebar avatar has something to fetch.
        m_backend->addUser(u"carol"_s, u"pw-carol-1"_s, QJsonObject{{u"avatarStorageKey"_s, key}});
        signIn(u"carol"_s);

        Window w(m_store.get());
        w.show();
        auto *avatar = w.view->sidebar()->findChild<MemberAvatar *>();
        QVERIFY(avatar);
        // remoteData fills only once the file request completes; the bytes must match exactly what
        // was stored.
        QTRY_VERIFY(avatar->remoteData().has_value());
        QCOMPARE(*avatar->remoteData(), jpeg);
        QCOMPARE(avatar->shows(), MemberAvatar::Shows::picture);
    }

    // The sidebar's avatar keeps its picture through a switch of team and
    // back: a team action's reply brings the profile without the picture
    // the cache gave the loaded one, and the avatar fetches it by its key.
    void sidebarAvatarStaysThroughTeamSwitches()
    {
        const QString key = u"avatars/"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_backend->putFile(key, avatarJpeg());
        m_backend->addUser(u"carol"_s, u"pw-carol-1"_s, QJsonObject{{u"avatarStorageKey"_s, key}});
        // Taken before the second team is created, since creating it moves the account onto the
        // new team.
        const QString first = m_backend->teamID();
        {
            // An earlier session kept the picture, and made a second team.
            const auto earlier = TestSupport::signedInClient(*m_backend, u"carol"_s);
            QVERIFY(TestSupport::await(earlier->loadWorkspace()));
            QVERIFY(TestSupport::await(earlier->fileData(key)));
            TeamMutation create;
            create.name = u"Second"_s;
            QVERIFY(TestSupport::await(earlier->mutateTeam(u"create"_s, create)));
        }
        signIn(u"carol"_s);
        // The new session lands on the team the earlier session created last, not on the backend's
        // original team.
        const QString second = *m_store->teamID();
        QVERIFY(second != first);
        // The profile arrives with picture bytes already, from what the earlier session fetched.
        QVERIFY(m_store->profile().avatarData);

        Window w(m_store.get());
        w.show();
        auto *avatar = w.view->sidebar()->findChild<MemberAvatar *>();
        QVERIFY(avatar);
        QTRY_COMPARE(avatar->shows(), MemberAvatar::Shows::picture);
        // Switching to the first team and back to the second replaces the profile each time, and
        // the picture must survive both replacements.
        for (const QString &team : {first, second}) {
            w.view->selectTeam(team);
            QTRY_VERIFY(!w.view->switchingTeam());
            QCOMPARE(m_store->teamID(), std::optional(team));
            QTRY_COMPARE(avatar->shows(), MemberAvatar::Shows::picture);
        }
    }

    // An avatar the backend refused is asked for again at the next refresh,
    // as a receipt is.
    void refusedAvatarIsAskedForAgainOnARefresh()
    {
        const QString key = u"avatars/"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_backend->putFile(key, avatarJpeg());
        m_backend->addUser(u"carol"_s, u"pw-carol-1"_s, QJsonObject{{u"avatarStorageKey"_s, key}});
        signIn(u"carol"_s);
        m_backend->fail(u"GET"_s, u"v1/files"_s, FakeReply(503, "{}"), -1);

        // A day-long pause means that, after the first refresh, only the explicit refresh below
        // can trigger a new file request.
        Window w(m_store.get(), 24h);
        w.show();
        auto *avatar = w.view->sidebar()->findChild<MemberAvatar *>();
        QVERIFY(avatar);
        // The window's first refresh has come and gone; the next one waits
        // a day.
        QTRY_VERIFY(fetches(*m_backend) > 0 && !m_store->refreshing());
        QTRY_VERIFY(avatar->fetchRefused());
        const qsizetype asked = m_backend->requests(u"GET"_s, u"v1/files"_s).size();
        QVERIFY(asked > 0);
        // With failures lifted, the avatar still shows its initial fallback: a refusal is not
        // retried on its own.
        m_backend->clearInjections();
        QCOMPARE(avatar->shows(), MemberAvatar::Shows::initial);

        // Blocks until the refresh coroutine finishes, which should ask for the refused avatar
        // again.
        QCoro::waitFor(m_store->refresh());
        QTRY_COMPARE(avatar->shows(), MemberAvatar::Shows::picture);
        QVERIFY(m_backend->requests(u"GET"_s, u"v1/files"_s).size() > asked);
    }

    void switchingTeamsFromTheSidebar()
    {
        signIn(u"bob"_s);
        const QString first = m_backend->teamID();
        TeamMutation create;
        create.name = u"Second & Co"_s;
        // Creating a team also moves the store onto it, as the check on the next lines confirms.
        QVERIFY(TestSupport::await(m_store->performTeamAction(u"create"_s, create)));
        const QString second = *m_store->teamID();
        QVERIFY(second != first);

        Window w(m_store.get());
        w.show();
        w.view->setPage(WorkspacePage::people);
        // The profile is opened so the test can later check that a completed switch closes it.
        w.view->store()->navigation().setShowingProfile(true);
        WorkspaceSidebar *sidebar = w.view->sidebar();
        QCOMPARE(sidebar->teamSwitcher()->faceText(), u"Second & Co"_s);

        // Holding the switch reply for 300 ms keeps it in flight, so the in-progress state can be
        // checked right after triggering.
        m_backend->delay(u"POST"_s, u"v1/team/switch"_s, 300ms);
        std::unique_ptr<QMenu> menu(sidebar->teamSwitcher()->buildMenu());
        // Qt menus treat a single & as a mnemonic marker, so the menu text doubles it to show a
        // literal ampersand.
        QCOMPARE(menu->actions().at(1)->text(), u"Second && Co"_s);
        QVERIFY(!menu->actions().at(1)->isEnabled());
        menu->actions().at(0)->trigger(); // the first team

        // While it runs: the switcher says so, rows and the column are closed.
        QVERIFY(w.view->switchingTeam());
        QCOMPARE(sidebar->teamSwitcher()->faceText(), u"正在切换…"_s);
        QVERIFY(!sidebar->teamSwitcher()->isEnabled());
        QVERIFY(!sidebar->row(WorkspacePage::overview)->isEnabled());
        QVERIFY(!w.view->detail()->isEnabled());
        UiTest::layOut(); // the layouts settled for the picture
        UiTest::saveShot(UiTest::grab(w.window.get()), u"ContentView-cloud-switching"_s);
        // A second choice meanwhile is refused.
        w.view->selectTeam(second);

        QTRY_VERIFY(!w.view->switchingTeam());
        // One recorded switch request shows the second choice made during the switch was dropped,
        // not queued.
        QCOMPARE(m_backend->requests(u"POST"_s, u"v1/team/switch"_s).size(), 1);
        QCOMPARE(m_store->teamID(), std::optional(first));
        // A completed switch resets navigation to overview and closes the profile, whatever was
        // showing before.
        QCOMPARE(w.view->page(), std::optional(WorkspacePage::overview));
        QVERIFY(!w.view->store()->navigation().showingProfile());
        QCOMPARE(w.view->detailIdentity(), first + u"-我的报销"_s);
        QVERIFY(w.view->detail()->isEnabled());
        QCOMPARE(sidebar->teamSwitcher()->faceText(), m_store->team()->name);
    }

    void aFailedSwitchStaysPut()
    {
        signIn(u"bob"_s);
        TeamMutation create;
        create.name = u"Second"_s;
        QVERIFY(TestSupport::await(m_store->performTeamAction(u"create"_s, create)));
        const std::optional<QString> second = m_store->teamID();

        Window w(m_store.get());
        w.show();
        w.view->setPage(WorkspacePage::people);
        m_backend->fail(u"POST"_s, u"v1/team/switch"_s,
                        FakeReply(403, R"({"error":"不能切换到该团队。"})"));
        w.view->selectTeam(m_backend->teamID());
        QVERIFY(w.view->switchingTeam());
        QTRY_VERIFY(!w.view->switchingTeam());
        QCOMPARE(m_store->teamID(), second);
        QCOMPARE(w.view->page(), std::optional(WorkspacePage::people));
        QTRY_VERIFY(w.view->errorAlert() && w.view->errorAlert()->isVisible());
        QCOMPARE(w.view->errorAlert()->message(), *m_store->persistenceError());
    }

    void choosingTheCurrentTeamDoesNothing()
    {
        signIn(u"bob"_s);
        Window w(m_store.get());
        w.show();
        w.view->selectTeam(m_backend->teamID());
        QVERIFY(!w.view->switchingTeam());
        QVERIFY(w.view->detail()->isEnabled());
        // Nor does any choice while a save runs.
        WorkspaceRecordWriter(*m_store).setIsSaving(true);
        QVERIFY(!w.view->sidebar()->teamSwitcher()->isEnabled());
        w.view->selectTeam(u"another"_s);
        QVERIFY(!w.view->switchingTeam());
        // The saving flag is cleared again so the store is not left mid-save for cleanup.
        WorkspaceRecordWriter(*m_store).setIsSaving(false);
    }

    void withoutAnActiveTeamThePersonnelScreenStandsIn()
    {
        signIn(u"bob"_s);
        // The developer flag gives access to the developer page, which keeps its own body even
        // without an active team.
        WorkspaceRecordWriter(*m_store).setIsDeveloper(true);
        CloudTeam team = *m_store->team();
        team.membershipStatus = u"pending"_s;
        WorkspaceRecordWriter(*m_store).setTeam(team);

        // Both details are built once; the checks after each setTeam show that shows() follows
        // store changes without rebuilding the detail.
        WorkspaceDetail overview(m_store.get(), WorkspacePage::overview);
        QCOMPARE(overview.shows(), WorkspaceDetail::Shows::personnel);
        WorkspaceDetail developer(m_store.get(), WorkspacePage::developer);
        QCOMPARE(developer.shows(), WorkspaceDetail::Shows::pageBody);

        team.membershipStatus = u"active"_s;
        team.isPersonalSpace = true;
        WorkspaceRecordWriter(*m_store).setTeam(team);
        // An active membership in a personal space still gets the personnel screen, as does having
        // no team at all.
        QCOMPARE(overview.shows(), WorkspaceDetail::Shows::personnel);
        WorkspaceRecordWriter(*m_store).setTeam(std::nullopt);
        QCOMPARE(overview.shows(), WorkspaceDetail::Shows::personnel);
    }

    void cloudLoadingAndFailureTexts()
    {
        signIn(u"bob"_s);
        // With loading set, the detail shows the loading state and its cloud-reading text.
        WorkspaceRecordWriter(*m_store).setIsLoading(true);
        WorkspaceDetail detail(m_store.get(), WorkspacePage::people);
        QCOMPARE(detail.shows(), WorkspaceDetail::Shows::loading);
        QVERIFY(showsText(&detail, u"正在读取云端数据…"_s));

        WorkspaceRecordWriter(*m_store).setIsLoading(false);
        WorkspaceRecordWriter(*m_store).setLoadFailed(true);
        // The loading view it replaced was handed to deleteLater(): gone now,
        // it is not found below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // After the loading view is deleted, this is the only ContentUnavailableView left, and it
        // carries the failure title and description.
        auto *failure = detail.findChild<ContentUnavailableView *>();
        QVERIFY(failure);
        QCOMPARE(failure->title(), u"无法读取云端数据"_s);
        QCOMPARE(failure->description(), u"请检查网络连接后重试；云端数据不会因此删除。"_s);
    }
};

QTEST_MAIN(TestContentViewCloud)
#include "tst_ContentViewCloud.moc"
