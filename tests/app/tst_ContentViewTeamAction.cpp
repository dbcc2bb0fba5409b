// The window's create-team and join-team sheets, opened from the sidebar of
// a signed-in cloud workspace.

#include "app/ContentView.h"
#include "app/VestranoApp.h"
#include "app/WorkspaceSidebar.h"
#include "cloud/CloudAPI.h"
#include "signin/TeamAccountActionSheet.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/ProfileFields.h"
#include "ui/SheetActionBar.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Each test gets a fresh FakeBackend from init() with one user. openWindow signs that user in and
// shows the window, and cleanup() drops the objects so that each goes before whatever it was built
// over.
class TestContentViewTeamAction : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> m_backend;
    // Holds the shared API from the sign-in result, so it stays alive after openWindow's local
    // result goes out of scope.
    std::shared_ptr<CloudAPI> m_api;
    std::unique_ptr<WorkspaceStore> m_store;
    std::unique_ptr<AppWindow> m_window;
    // Not owned here: it is handed to m_window through setContent, and this class never deletes
    // it.
    ContentView *m_view = nullptr;

    void openWindow(const QString &username)
    {
        // Signs the named user in against the fake backend and returns the API and the store built
        // over that session.
        auto signedIn = TestSupport::openSignedInWorkspace(*m_backend, username,
                                                           TestSupport::SignInRequests::keep);
        m_api = signedIn.api;
        m_store = std::move(signedIn.store);
        QVERIFY(m_store);
        m_window = std::make_unique<AppWindow>();
        // The view works over the raw store pointer, so m_store must outlive m_window; cleanup()
        // resets them in that order.
        m_view = new ContentView(m_store.get(), {});
        // No refresh gets in the way of the requests counted here.
        m_view->setRefreshIntervalForTesting(1h);
        m_window->setContent(m_view);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // From here on, only the requests made by the test itself are counted. For example, a
        // confirmed create leaves exactly one POST to v1/team/create, and none of the sign-in
        // traffic.
        m_backend->clearRequests();
    }

private slots:
    // Set once for the whole run, before any window or sheet is built.
    void initTestCase() { Animations::setReducedMotion(true); }

    // alice is the only user, and every test opens the window as her.
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
    }

    void cleanup()
    {
        // Window first, because its view still points into the store; then the store, the API it
        // used, and the backend last.
        m_window.reset();
        m_store.reset();
        m_api.reset();
        m_backend.reset();
    }

    // Two rows: a confirmed create, and an apply that is cancelled. Both paths must end with the
    // navigation state cleared and the sheet deleted.
    void sidebarActionShowsTheSheetUntilItCloses_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("create a team") << true << true;
        QTest::newRow("apply, then cancel") << false << false;
    }
    void sidebarActionShowsTheSheetUntilItCloses()
    {
        QFETCH(bool, create);
        QFETCH(bool, confirm);
        openWindow(u"alice"_s);
        const TeamAccountAction action =
            create ? TeamAccountAction::create : TeamAccountAction::apply;
        // Emits the sidebar's signals directly, so the view's reaction is tested without clicking
        // the sidebar.
        if (create)
            emit m_view->sidebar()->createTeam();
        else
            emit m_view->sidebar()->applyToTeam();
        // The store's navigation state records which action is open, and the sheet shown must
        // match it.
        QCOMPARE(m_view->store()->navigation().teamAction(), std::optional(action));
        // The QPointer turns null once the sheet is deleted, which is what the later QTRY_VERIFY
        // waits for.
        QPointer<TeamAccountActionSheet> sheet = m_view->teamSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QCOMPARE(sheet->action(), action);
        // The sheet is its own top-level window, modal to the app window that is its parent's
        // window.
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->window(), sheet.data());
        QCOMPARE(sheet->parentWidget()->window(), m_window.get());

        if (confirm) {
            sheet->field()->setText(u"Lab Two"_s);
            QTest::mouseClick(sheet->footer()->confirmButton(), Qt::LeftButton);
        } else {
            QTest::mouseClick(sheet->footer()->cancelButton(), Qt::LeftButton);
        }
        // Closing need not finish within the click, so both checks poll. The navigation state
        // clears first, then the sheet object goes away.
        QTRY_VERIFY(!m_view->store()->navigation().teamAction());
        QTRY_VERIFY(!sheet);
        QVERIFY(!m_view->teamSheet());
        QCOMPARE(m_backend->requests(u"POST"_s, u"v1/team/create"_s).size(), confirm ? 1 : 0);
        // The typed name has reached the store.
        if (confirm)
            QCOMPARE(m_store->teamDisplayName(), u"Lab Two"_s);
    }

    // A refused invite code must appear once, in the sheet, and not also in the window's alert.
    void aRefusalShownInTheSheetIsNotRepeatedInAnAlert()
    {
        openWindow(u"alice"_s);
        emit m_view->sidebar()->applyToTeam();
        QPointer<TeamAccountActionSheet> sheet = m_view->teamSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        // A code the fake backend refuses, so the request ends with the sheet's error text.
        sheet->field()->setText(u"NOPE-0000"_s);
        QTest::mouseClick(sheet->footer()->confirmButton(), Qt::LeftButton);
        // Waits for the request to end before its error is read.
        QTRY_VERIFY(!sheet->isBusy());
        QCOMPARE(sheet->error(), u"邀请码无效或已过期。"_s);
        // The window would open its alert from a call posted as the error
        // came; that call has run: the footer already says it.
        QVERIFY(TestSupport::waitForPostedWork());
        QVERIFY(!m_view->errorAlert());
        // The sheet stays open, so the user can correct the code.
        QVERIFY(sheet->isVisible());
    }
};

QTEST_MAIN(TestContentViewTeamAction)
#include "tst_ContentViewTeamAction.moc"
