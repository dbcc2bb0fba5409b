#pragma once

// Workspaces for the window's tests.

#include "app/ContentView.h"
#include "app/VestranoApp.h"
#include "app/WorkspaceDetail.h"
#include "budgets/StagedColumn.h"
#include "session/GuestWorkspace.h"
#include "store/WorkspacePage.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/LocalWorkspace.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/AppStyle.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QPoint>
#include <QScrollArea>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

namespace AppTest {
// A guest workspace as the guest entry fills it: over a new file in the
// temporary folder, loaded, without a backend client.
inline std::unique_ptr<WorkspaceStore> guestStore()
{
    auto store = std::make_unique<WorkspaceStore>(newGuestWorkspaceFilePath(), true);
    const WorkspaceRecordWriter records(*store);
    records.setIsGuest(true);
    GuestWorkspace guest = buildGuestWorkspace(store->profile(), store->budgets());
    WorkspaceStore::ChangeBatch batch(*store);
    records.setProfile(guest.profile);
    records.setMembers(guest.members);
    records.setMemberGroups(guest.memberGroups);
    records.setBudgets(guest.budgets);
    records.setGroups(guest.groups);
    records.setClaims(guest.claims);
    records.setActivities(guest.activities);
    store->setActivitySeenAt(guest.activitySeenAt);
    return store;
}

// A loaded local workspace in which the profile administers no budget: a
// plain member.
inline std::unique_ptr<WorkspaceStore> memberStore()
{
    auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    QList<Budget> budgets = store->budgets();
    for (Budget &budget : budgets)
        budget.administratorIDs.clear();
    WorkspaceRecordWriter(*store).setBudgets(budgets);
    return store;
}

// Whether every staged column under `root` whose page is in sight has built
// all it holds; a column out of sight waits until it shows again.
inline bool stagedColumnsBuilt(const QWidget *root)
{
    for (const StagedColumn *column : root->findChildren<StagedColumn *>()) {
        const auto *host = qobject_cast<const QWidget *>(column->parent());
        if (!column->isComplete() && (!host || host->isVisible()))
            return false;
    }
    return true;
}

// The nearest scroll area `widget` lies in.
inline QScrollArea *scrollAreaOf(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w))
            return area;
    return nullptr;
}

// The window of a guest workspace, opened anew by each test function: the
// workspace over a data folder of its own, loaded once for them all, and
// the app's look.
struct GuestWindow {
    QTemporaryDir home;
    std::unique_ptr<WorkspaceStore> store;
    std::unique_ptr<AppWindow> window;
    ContentView *view = nullptr;

    // Before the first test function of `testName`.
    bool load(const QString &testName)
    {
        if (!home.isValid())
            return false;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        TestSupport::useOwnSettings(testName);
        Animations::setReducedMotion(true);
        installAppLookAndFeel(*qApp);
        store = guestStore();
        return true;
    }

    // A new window at `size` (and at `at` on the screen), shown; false when
    // it never shows.
    bool open(QSize size, std::optional<QPoint> at = std::nullopt)
    {
        window = std::make_unique<AppWindow>();
        view = new ContentView(store.get(), [] {});
        window->setContent(view);
        window->resize(size);
        if (at)
            window->move(*at);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // Shows `page` and waits until it is built whole and laid out.
    bool showPage(WorkspacePage page)
    {
        view->setPage(page);
        const bool built = QTest::qWaitFor([this, page] {
            return view->detail()->page() == page && stagedColumnsBuilt(view->detail());
        });
        // What the page added to its shown layouts shows from calls posted
        // meanwhile; then it is laid out.
        const bool shown = TestSupport::waitForPostedWork();
        UiTest::layOut();
        return built && shown;
    }

    void close()
    {
        window.reset();
        view = nullptr;
    }
};
} // namespace AppTest
