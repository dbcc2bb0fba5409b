// The people screens over a guest workspace and over a signed-in workspace
// served by the fake backend: the permissions panel, the member-group
// editor, the team sheet, join applications and the personnel page.

#include "cloud/CloudAPI.h"
#include "model/PeopleRules.h"
#include "people/JoinApplicationsPanel.h"
#include "people/MemberGroupEditor.h"
#include "people/MemberGroupsScreen.h"
#include "people/MemberPermissionsPanel.h"
#include "people/MemberRowsList.h"
#include "people/PeoplePicker.h"
#include "people/PersonSelectionList.h"
#include "people/PersonnelManagementScreen.h"
#include "people/TeamManagementSheet.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "support/FakeBackend.h"
#include "support/LocalWorkspace.h"
#include "support/SignedInWorkspace.h"
#include "support/TestSupport.h"
#include "support/WorkspaceFixtures.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/ContentUnavailableView.h"
#include "ui/DestructiveConfirmationSheet.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberIdentity.h"
#include "ui/MemberPermissionRow.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/ProfileFields.h"
#include "ui/ScrollablePage.h"
#include "ui/SheetActionBar.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using UiTest::click;
using UiTest::findByAccessibleName;
using UiTest::findVisibleByAccessibleName;
using namespace Qt::StringLiterals;

namespace {
// Builds a fixture profile for `username` and overrides only the first and last names. Row labels
// the tests look for, such as "Ann Lee" or "设置 Bob Chan 为管理员", are made from these two names.
PayeeProfile named(const QString &username, const QString &first, const QString &last)
{
    PayeeProfile person = Fixtures::person(username);
    person.firstName = first;
    person.lastName = last;
    return person;
}

// Turns an ID list into a set so that comparisons ignore order and repeats. For example, {a, b, a}
// becomes {a, b}.
QSet<QUuid> idSet(const QList<QUuid> &ids)
{
    return {ids.cbegin(), ids.cend()};
}

// Saves a screenshot named "People-" plus `name`, but only when a shots folder is configured.
// Otherwise it does nothing, so ordinary runs write no files.
void shot(QWidget *widget, const QString &name)
{
    if (!TestSupport::shotsFolder().isEmpty())
        UiTest::saveShot(UiTest::grab(widget), u"People-"_s + name);
}

// Looks through every ContentUnavailableView under `root` and returns true when one is visible
// relative to `root` with exactly this title. Views that exist but are hidden do not count.
bool showsEmptyState(QWidget *root, const QString &title)
{
    for (ContentUnavailableView *view : root->findChildren<ContentUnavailableView *>())
        if (view->isVisibleTo(root) && view->title() == title)
            return true;
    return false;
}

// Sheets are created from the event loop after the triggering click, so this polls for up to 5 s
// for a child of type T. It returns nullptr on timeout, which callers check with QVERIFY, and it
// returns the first such child found.
template <typename T> T *waitForSheet(QWidget *window)
{
    if (!QTest::qWaitFor([window] { return window->findChild<T *>() != nullptr; }, 5000))
        return nullptr;
    return window->findChild<T *>();
}
} // namespace

// Each test slot builds its own window, store and, when needed, fake backend through the helpers
// below. `cleanup` tears all of them down after every slot, so no state carries over from one slot
// to the next.
class TestPeopleScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::LocalWorkspaceFile> m_file;
    // The guest store opened from `m_file` by `openGuest`. It is reset before `m_file` because it
    // was opened from that file.
    std::unique_ptr<WorkspaceStore> m_store;
    // The fake backend that signed-in tests populate before calling `signIn`. It must exist before
    // `signIn` runs.
    std::unique_ptr<FakeBackend> m_backend;
    // The signed-in workspace that `signIn` opens. Its `store` member plays the role `m_store`
    // plays for guest tests.
    TestSupport::SignedInWorkspace m_session;
    // The top-level stage that panels, screens and sheets are parented to. `showWindow` replaces
    // it, and `cleanup` destroys it first, so every child widget goes before the stores it reads.
    std::unique_ptr<UiTest::Stage> m_window;
    // The user's own profile. `openGuest` writes it as the workspace profile and as a group owner
    // and administrator.
    PayeeProfile m_me = named(u"me"_s, u"Mia"_s, u"Wong"_s);
    // Panels built from {m_ann, m_bob, m_me} list their rows in that order: Ann, Bob, Mia. Several
    // data rows rely on this order.
    PayeeProfile m_ann = named(u"ann"_s, u"Ann"_s, u"Lee"_s);
    PayeeProfile m_bob = named(u"bob"_s, u"Bob"_s, u"Chan"_s);

    // A guest workspace of three people and one group that the user and Ann
    // administer.
    void openGuest()
    {
        // Each call makes a fresh local workspace file. The records below are written into the
        // store opened from it before any screen is built.
        m_file = std::make_unique<TestSupport::LocalWorkspaceFile>();
        QVERIFY(m_file->isValid());
        m_store = m_file->openGuestStore();
        // Writes the user's profile, the three members and one group. Screens built afterwards
        // read these records.
        WorkspaceRecordWriter writer(*m_store);
        writer.setProfile(m_me);
        writer.setMembers({m_me, m_ann, m_bob});
        MemberGroup group;
        group.name = u"Design"_s;
        group.ownerID = m_me.accountID;
        // All three people belong to the group, but only the user and Ann administer it. Tests
        // that need a single administrator overwrite `administratorIDs`.
        group.memberIDs = {m_me.accountID, m_ann.accountID, m_bob.accountID};
        group.administratorIDs = QList<QUuid>{m_me.accountID, m_ann.accountID};
        writer.setMemberGroups({group});
        // The window is shown only after the records exist, so panels parented to it start from
        // complete data.
        showWindow();
    }

    // Needs `m_backend` to be set already, typically by `carolAppliesToAlicesTeam` or by the test
    // itself. It signs in `username` against that backend and opens the window the test's widgets
    // are parented to.
    void signIn(const QString &username)
    {
        m_session = TestSupport::openSignedInWorkspace(*m_backend, username,
                                                       TestSupport::SignInRequests::clear);
        QVERIFY(m_session.store);
        showWindow();
    }

    // Alice's team, to which Carol (who left it) applies with an invitation code.
    void carolAppliesToAlicesTeam()
    {
        // A fresh backend on each call. Alice is registered here, and `applyToTeamOf` brings Carol
        // Ng in as an applicant to Alice's team. The join-application and empty-state tests build
        // on this state.
        m_backend = std::make_unique<FakeBackend>();
        m_backend->addUser(u"alice"_s, u"pw-alice-1"_s);
        QVERIFY(TestSupport::applyToTeamOf(*m_backend, u"alice"_s,
                                           {{u"carol"_s, u"Carol"_s, u"Ng"_s}}));
    }

    // Replaces any earlier stage. At 1100×900 the 1000-wide screens and 900-wide panels the tests
    // place in it fit.
    void showWindow()
    {
        m_window = std::make_unique<UiTest::Stage>();
        m_window->resize(1100, 900);
        m_window->showActive();
    }

    // The button once it shows: widgets a rebuild adds appear from the event loop.
    static QAbstractButton *button(QWidget *root, const QString &name)
    {
        // Captured by reference so the lambda's last find is returned. On a 3 s timeout the result
        // is nullptr, not a hidden or stale button.
        QAbstractButton *found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                found = findVisibleByAccessibleName<QAbstractButton>(root, name);
                return found != nullptr;
            },
            3000);
        return shown ? found : nullptr;
    }

    // A label that matches no row gives an invalid index and counts as not enabled. So "missing"
    // and "disabled" both read false here; callers that need the row to exist check `isValid`
    // first.
    static bool rowEnabled(MemberRowsView *view, const QString &label)
    {
        const QModelIndex index = view->indexOfLabel(label);
        return index.isValid() && (index.flags() & Qt::ItemIsEnabled);
    }

    // For a label that matches no row, the invalid index yields an empty QVariant, and `toBool`
    // turns that into false.
    static bool rowChecked(MemberRowsView *view, const QString &label)
    {
        return view->indexOfLabel(label).data(MemberRowsModel::CheckedRole).toBool();
    }

    // Presses a row's check box as the user does.
    static void clickRow(MemberRowsView *view, const QString &label)
    {
        // The press lands at the centre of the row's check-box rectangle, because only the box
        // toggles (see `onlyTheCheckBoxTogglesARow`). QTRY waits for the view to be shown, since
        // `visualRect` needs its layout.
        const QModelIndex index = view->indexOfLabel(label);
        QVERIFY2(index.isValid(), qPrintable(label));
        QTRY_VERIFY(view->isVisible());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          MemberPermissionRow::checkBoxRect(view->visualRect(index)).center());
    }

    // Presses Tab until `reached` holds for the focus widget; false when it
    // never does within a sheet's worth of stops.
    template <typename Reached> static bool tabUntil(Reached reached)
    {
        // Forty Tab presses is the limit. If a sheet has not reached the target by then, the
        // predicate is taken as unreachable and false is returned.
        for (int step = 0; step < 40; ++step) {
            QWidget *focus = QApplication::focusWidget();
            if (!focus) {
                // A window just opened has no focus yet: Tab gives it.
                QWidget *window = QApplication::activeWindow();
                if (!window)
                    return false;
                // Focus is given to the active window first and then one Tab is sent. The loop
                // continues without counting that widget, because the first real stop is read on
                // the next pass.
                window->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(window, Qt::Key_Tab);
                continue;
            }
            // The current focus widget is tested before Tab is pressed, so a target that already
            // has focus is accepted without moving.
            if (reached(focus))
                return true;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return false;
    }

    // Offscreen, a sheet opened over its window is not made the active
    // window by itself, as a window manager would.
    static void activate(QWidget *sheet)
    {
        // The sheet must be exposed before it can be activated. QTRY then waits until the
        // activation reaches it, because keyboard tests send keys to the focus widget of the
        // active window.
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        sheet->activateWindow();
        QTRY_VERIFY(sheet->isActiveWindow());
    }

    static bool tabToButton(const QString &name)
    {
        // A stop counts only if it is a button whose accessible name matches and which is enabled.
        // A disabled button with the same name is passed over, and Tab keeps going.
        return tabUntil([&](QWidget *focus) {
            return qobject_cast<QAbstractButton *>(focus) &&
                   UiTest::accessibleNameOf(focus) == name && focus->isEnabled();
        });
    }

private slots:
    // With reduced motion, tints and transitions reach their end state at once, so pixel checks
    // need no waiting. `pickerRowHoverEasesIn` switches this off for itself and restores it on
    // exit.
    void initTestCase() { Animations::setReducedMotion(true); }

    // The order matters. The window goes first, taking the widgets that hold store pointers. Then
    // the guest store goes before its file, and the session store before the backend it talks to.
    void cleanup()
    {
        m_window.reset();
        m_store.reset();
        m_file.reset();
        m_session = {};
        m_backend.reset();
    }

    // The row controls and the removal confirmation never let the last
    // administrator go.
    void permissionsPanelKeepsAnAdministrator()
    {
        // The callbacks only record what they are asked to do; the panel never changes its own
        // administrator set. The test feeds every state change back through `setState`, which
        // stands in for the store's reply.
        showWindow();
        QList<QPair<QUuid, bool>> calls;
        QList<QSet<QUuid>> removals;
        MemberPermissionsArguments arguments;
        arguments.title = u"预算成员与管理员"_s;
        arguments.members = {m_ann, m_bob, m_me};
        // With Ann as the only administrator, her row must show ticked but be locked, because
        // unticking it would leave nobody.
        arguments.administrators = {m_ann.accountID};
        arguments.canEdit = true;
        arguments.selectMembersTitle = u"添加成员"_s;
        arguments.setAdministrator = [&](QUuid id, bool on) {
            calls.append({id, on});
        };
        arguments.removeMembers = [&](QSet<QUuid> ids) {
            removals.append(ids);
        };
        auto *panel = new MemberPermissionsPanel(arguments, m_window.get());
        panel->resize(700, 400);
        panel->show();

        // Switches the panel into administrator mode, where each row has a box for the
        // administrator role.
        QVERIFY(click(panel, u"设置管理员"_s));
        MemberRowsView *rows = panel->rowsView();
        QVERIFY(rowChecked(rows, u"设置 Ann Lee 为管理员"_s));
        QVERIFY(!rowEnabled(rows, u"设置 Ann Lee 为管理员"_s));
        // Ticking Bob reports (Bob, true) exactly once. The `setState` that follows makes both of
        // them administrators, and then Ann's row is unlocked because Bob would remain.
        clickRow(rows, u"设置 Bob Chan 为管理员"_s);
        QVERIFY((calls == QList<QPair<QUuid, bool>>{{m_bob.accountID, true}}));
        panel->setState(arguments.members, {m_ann.accountID, m_bob.accountID}, true);
        QVERIFY(rowEnabled(rows, u"设置 Ann Lee 为管理员"_s));
        QVERIFY(button(panel, u"完成设置"_s));
        shot(panel, u"permissions-administrators"_s);

        // Leaves administrator mode and then enters removal mode. Until a row is ticked, the
        // "移除所选成员" button stays disabled.
        QVERIFY(click(panel, u"完成设置"_s));
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(panel, u"移除成员"_s));
        QVERIFY(click(panel, u"移除成员"_s));
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(panel, u"移除所选成员"_s));
        QVERIFY(!button(panel, u"移除所选成员"_s)->isEnabled());
        // With Ann ticked for removal, Bob's box is disabled. Removing both administrators would
        // leave nobody.
        clickRow(rows, u"选择移除 Ann Lee"_s);
        QVERIFY(!rowEnabled(rows, u"选择移除 Bob Chan"_s));
        // Bob loses the role meanwhile: removing Ann would leave nobody.
        panel->setState(arguments.members, {m_ann.accountID}, false);
        // `confirmRemoval` returns a message when it refuses. Here Ann is both the only
        // administrator and the one selected, so it refuses with `keepAdministratorMessage`.
        // `removeMembers` is not called, and the panel stays in removal mode.
        QCOMPARE(panel->confirmRemoval().value_or(QString()),
                 MemberPermissionsPanel::keepAdministratorMessage);
        QVERIFY(removals.isEmpty());
        QVERIFY(panel->isRemoving());
        // Once Bob is the administrator, the same selection goes through. Nothing is returned,
        // `removeMembers` receives exactly {Ann}, and the panel leaves removal mode.
        panel->setState(arguments.members, {m_bob.accountID}, false);
        QVERIFY(!panel->confirmRemoval());
        QVERIFY((removals == QList<QSet<QUuid>>{{m_ann.accountID}}));
        QVERIFY(!panel->isRemoving());
    }

    // Only the check box is pressed by the pointer: a stray click on a
    // member's name or on the empty middle of the row changes nothing,
    // while the box itself and Space on the focused row toggle.
    void onlyTheCheckBoxTogglesARow_data()
    {
        // `where` names the spot that is pressed, and `toggles` says whether that press may call
        // `setAdministrator`.
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("name") << u"name"_s << false;
        QTest::newRow("middle of the row") << u"middle"_s << false;
        QTest::newRow("beside the box") << u"beside"_s << false;
        QTest::newRow("check box") << u"box"_s << true;
        QTest::newRow("Space on the focused row") << u"space"_s << true;
    }
    void onlyTheCheckBoxTogglesARow()
    {
        QFETCH(QString, where);
        QFETCH(bool, toggles);
        showWindow();
        QList<QPair<QUuid, bool>> calls;
        MemberPermissionsArguments arguments;
        arguments.title = u"组内成员"_s;
        arguments.members = {m_ann, m_bob};
        arguments.administrators = {m_ann.accountID};
        arguments.canEdit = true;
        arguments.selectMembersTitle = u"选择成员"_s;
        arguments.setAdministrator = [&](QUuid id, bool on) {
            calls.append({id, on});
        };
        auto *panel = new MemberPermissionsPanel(arguments, m_window.get());
        panel->resize(700, 400);
        panel->show();
        QVERIFY(click(panel, u"设置管理员"_s));
        MemberRowsView *rows = panel->rowsView();
        const QModelIndex bob = rows->indexOfLabel(u"设置 Bob Chan 为管理员"_s);
        QVERIFY(bob.isValid());
        QTRY_VERIFY(rows->isVisible());
        const QRect row = rows->visualRect(bob);
        const QRect box = MemberPermissionRow::checkBoxRect(row);
        // The x-coordinate is the row's left edge, plus the avatar's width, plus 20 px, which
        // lands on the member's name text.
        const int nameX = row.left() + MemberIdentity::metrics().avatarSize + 20;
        if (where == u"space"_s) {
            // Ann's box is locked as the last administrator, so the first pressable row the focus
            // lands on is Bob's. Space there must tick him.
            rows->setFocus(Qt::TabFocusReason); // Bob's is the first box that can be pressed
            QTest::keyClick(rows, Qt::Key_Space);
        } else {
            // "beside" is 6 px left of the box, on its vertical centre, just outside its hit area.
            // The fall-through case is the box's own centre.
            const QPoint at = where == u"name"_s     ? QPoint(nameX, row.center().y())
                              : where == u"middle"_s ? row.center()
                              : where == u"beside"_s ? QPoint(box.left() - 6, box.center().y())
                                                     : box.center();
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
        }
        using Calls = QList<QPair<QUuid, bool>>;
        // Only the box and Space may produce a call, and it is a single (Bob, true). Every other
        // spot must leave `calls` empty.
        const Calls expected = toggles ? Calls{{m_bob.accountID, true}} : Calls{};
        QCOMPARE(calls, expected);
    }

    // The rows come from `UiTest::addSurfaceTouchRows`, which supplies the integer `touch` column
    // fetched below.
    void checkBoxesWearTheSurfaceTints_data() { UiTest::addSurfaceTouchRows(); }

    // A row's check box is a clickable surface: the soft tint under the
    // pointer, the strong one while held down (also dragged off); the last
    // administrator's box is disabled and takes none.
    void checkBoxesWearTheSurfaceTints()
    {
        // `touch` selects the way the surface is exercised, such as hover, press, drag-off or
        // disabled, and `wearsSurfaceTint` checks the matching tint.
        QFETCH(int, touch);
        const auto how = UiTest::SurfaceTouch(touch);
        showWindow();
        MemberPermissionsArguments arguments;
        arguments.title = u"组内成员"_s;
        arguments.members = {m_ann, m_bob};
        arguments.administrators = {m_ann.accountID};
        arguments.canEdit = true;
        arguments.selectMembersTitle = u"选择成员"_s;
        arguments.setAdministrator = [](QUuid, bool) {
        };
        auto *panel = new MemberPermissionsPanel(arguments, m_window.get());
        panel->resize(700, 400);
        panel->show();
        QVERIFY(click(panel, u"设置管理员"_s));
        MemberRowsView *rows = panel->rowsView();
        QTRY_VERIFY(rows->isVisible());
        // The disabled case uses Ann's box, which is locked because she is the only administrator.
        // Every other case uses Bob's pressable box.
        const QString label = how == UiTest::SurfaceTouch::disabled ? u"设置 Ann Lee 为管理员"_s
                                                                    : u"设置 Bob Chan 为管理员"_s;
        QCOMPARE(rowEnabled(rows, label), how != UiTest::SurfaceTouch::disabled);
        const QRect row = rows->visualRect(rows->indexOfLabel(label));
        // Inside the box's rounded square, left of its symbol.
        const QRect box = MemberPermissionRow::checkBoxRect(row);
        // One pixel inside the box's left edge, on its vertical centre. That spot is inside the
        // rounded square but clear of the tick glyph, so the sampled colour is the tint alone.
        const QPoint spot(box.left() + 1, box.center().y());
        // The row's centre lies outside the box, so moving the pointer there leaves the surface.
        const QPoint away = row.center();
        QWidget *viewport = rows->viewport();
        QVERIFY(UiTest::wearsSurfaceTint(viewport, spot, away, how));
    }

    // The painted permission rows as assistive technology walks them: each
    // check box is a checkable element with its label, its value and the
    // selected trait when ticked; role texts are plain rows.
    void permissionRowsTellAssistiveTechnology_data()
    {
        // `mode` selects administrator, removal or read-only. `administrators` is how many of the
        // first members are administrators. `row` is the accessible child that is inspected, and
        // the remaining columns are what that child must report.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("administrators");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        // Members in order: Ann, Bob, Mia; administrators: the first n.
        QTest::newRow("administrator, ticked")
            << u"administrators"_s << 2 << 0 << u"设置 Ann Lee 为管理员"_s << u"已勾选"_s << true
            << true;
        QTest::newRow("member, unticked")
            << u"administrators"_s << 2 << 2 << u"设置 Mia Wong 为管理员"_s << u"未勾选"_s << false
            << true;
        QTest::newRow("last administrator, locked")
            << u"administrators"_s << 1 << 0 << u"设置 Ann Lee 为管理员"_s << u"已勾选"_s << true
            << false;
        QTest::newRow("removal, unticked")
            << u"removal"_s << 1 << 1 << u"选择移除 Bob Chan"_s << u"未勾选"_s << false << true;
        QTest::newRow("role text")
            << u"read"_s << 1 << 0 << u"Ann Lee"_s << QString() << false << true;
    }
    void permissionRowsTellAssistiveTechnology()
    {
        QFETCH(QString, mode);
        QFETCH(int, administrators);
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        showWindow();
        QList<QPair<QUuid, bool>> calls;
        MemberPermissionsArguments arguments;
        arguments.title = u"预算成员与管理员"_s;
        arguments.members = {m_ann, m_bob, m_me};
        // The first n members in the order Ann, Bob, Mia become administrators. With n = 1 only
        // Ann is one, which is why her box is locked in the "last administrator" row.
        for (int i = 0; i < administrators; ++i)
            arguments.administrators.insert(arguments.members.at(i).accountID);
        // `canEdit` is false only in read mode. There the panel offers no modes, and its rows take
        // no focus, as checked below.
        arguments.canEdit = mode != u"read"_s;
        arguments.selectMembersTitle = u"添加成员"_s;
        arguments.setAdministrator = [&](QUuid id, bool on) {
            calls.append({id, on});
        };
        arguments.removeMembers = [](QSet<QUuid>) {
        };
        auto *panel = new MemberPermissionsPanel(arguments, m_window.get());
        panel->resize(700, 400);
        panel->show();
        if (mode == u"administrators"_s)
            QVERIFY(click(panel, u"设置管理员"_s));
        else if (mode == u"removal"_s)
            QVERIFY(click(panel, u"移除成员"_s));
        MemberRowsView *rows = panel->rowsView();
        QTRY_VERIFY(rows->isVisible());
        // Only editable modes make the row list focusable; a read-only list is skipped by Tab.
        QCOMPARE(rows->focusPolicy() != Qt::NoFocus, mode != u"read"_s);

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rows);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        // One accessible child per member: three in every mode.
        QCOMPARE(list->childCount(), 3);
        QAccessibleInterface *item = list->child(row);
        QCOMPARE(item->text(QAccessible::Name), name);
        // The description is the role. Rows before index n are administrators, for example row 0
        // with n = 1 gives "管理员", and the rest are members.
        QCOMPARE(item->text(QAccessible::Description),
                 row < administrators ? u"管理员"_s : u"成员"_s);
        // A read-only row is plain text with no child check box and nothing to tick.
        if (mode == u"read"_s) {
            QCOMPARE(item->childCount(), 0);
            QVERIFY(!item->state().checkable);
            return;
        }
        QCOMPARE(item->childCount(), 1);
        QAccessibleInterface *box = item->child(0);
        QCOMPARE(box->role(), QAccessible::CheckBox);
        QCOMPARE(box->text(QAccessible::Name), name);
        QCOMPARE(box->text(QAccessible::Value), value);
        QVERIFY(box->state().checkable);
        QCOMPARE(bool(box->state().checked), checked);
        QCOMPARE(bool(box->state().selected), checked);
        QCOMPARE(bool(box->state().disabled), !enabled);
        // The box's accessible rectangle must lie inside its row, so a screen reader's highlight
        // points at the right line.
        QVERIFY(item->rect().contains(box->rect()));
        // The row, which takes the focus, says the same.
        QCOMPARE(item->text(QAccessible::Value), value);
        QCOMPARE(bool(item->state().checked), checked);
        QCOMPARE(bool(item->state().selected), checked);

        // Pressing it through assistive technology is a press on the box.
        box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // In administrator mode the panel only reports through `setAdministrator`: one call if the
        // box was enabled, none for the locked last administrator. In removal mode it flips its
        // own selection, which QTRY waits for.
        if (mode == u"administrators"_s)
            QCOMPARE(calls.size(), enabled ? 1 : 0);
        else
            QTRY_COMPARE(rows->indexOfLabel(name).data(MemberRowsModel::CheckedRole).toBool(),
                         !checked);
    }

    // By keyboard alone, in the member-group editor: "设置管理员", Tab to
    // Bob's check box, Space, "保存".
    void keyboardSetsASecondAdministrator()
    {
        // The stored group is cut down to the user as its only administrator, so Bob starts
        // unticked and Mia's own box is locked.
        openGuest();
        MemberGroup stored = m_store->memberGroups().first();
        stored.administratorIDs = QList<QUuid>{m_me.accountID};
        WorkspaceRecordWriter(*m_store).setMemberGroups({stored});
        auto *editor = MemberGroupEditor::present(m_store.get(), stored, m_window.get());
        activate(editor);
        // Tab reaches "设置管理员", and Space on it enters administrator mode, which builds the row
        // list that is waited for below.
        QVERIFY(tabToButton(u"设置管理员"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        MemberRowsView *rows = editor->membersPanel()->rowsView();
        QTRY_VERIFY(rows->indexOfLabel(u"设置 Bob Chan 为管理员"_s).isValid());
        // The predicate holds only when the row list has focus and its current row is Bob's. So
        // `tabUntil` keeps pressing Tab until the keyboard stands on his box, whatever stops come
        // before it.
        const auto onBob = [rows](QWidget *focus) {
            return focus == rows && rows->currentIndex().data(MemberRowsModel::LabelRole) ==
                                        u"设置 Bob Chan 为管理员"_s;
        };
        QVERIFY(tabUntil(onBob));
        // The focused row must draw its focus ring, because this path is keyboard only.
        QVERIFY(rows->showsFocus(rows->currentIndex().row()));
        shot(editor, u"group-editor-keyboard"_s);
        QTest::keyClick(rows, Qt::Key_Space);
        // Space changes the editor's draft at once, to {Mia, Bob}, while the store still holds
        // only Mia until "保存".
        QCOMPARE(editor->administrators(), (QSet<QUuid>{m_me.accountID, m_bob.accountID}));
        // Focus stays on the box, which now reads ticked.
        QVERIFY(onBob(QApplication::focusWidget()));
        QVERIFY(rows->currentIndex().data(MemberRowsModel::CheckedRole).toBool());
        QVERIFY(tabToButton(u"保存"_s));
        // The QPointer turns null when the editor is destroyed, which is how a successful save
        // shows itself.
        QPointer<MemberGroupEditor> guard(editor);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!guard);
        // After the save, the store's group holds both administrators. `idSet` makes the check
        // independent of their stored order.
        QCOMPARE(idSet(*m_store->memberGroups().first().administratorIDs),
                 (QSet<QUuid>{m_me.accountID, m_bob.accountID}));
    }

    // The picker's person rows as assistive technology walks them: checkable,
    // selected while ticked or joined, a joined one not pressable.
    void pickerRowsTellAssistiveTechnology_data()
    {
        // `ticked` is the row's expected checked state and `enabled` whether it can be pressed.
        // Mia is already in and protected, so her row is ticked but locked.
        QTest::addColumn<QString>("person");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("ticked") << u"Ann Lee"_s << true << true;
        QTest::newRow("unticked") << u"Bob Chan"_s << false << true;
        QTest::newRow("joined") << u"Mia Wong"_s << true << false;
    }
    void pickerRowsTellAssistiveTechnology()
    {
        QFETCH(QString, person);
        QFETCH(bool, ticked);
        QFETCH(bool, enabled);
        openGuest();
        PickerSetup setup;
        // In this setup Mia and Ann are already members and `editsExisting` is set, so both start
        // ticked. Mia is protected and required, which locks her row.
        setup.existing = {m_me.accountID, m_ann.accountID};
        setup.editsExisting = true;
        setup.protectedIDs = {m_me.accountID};
        setup.requiredSelectionIDs = {m_me.accountID};
        auto *picker = PeoplePicker::present(m_store.get(), setup, {}, m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QListView *view = picker->personList();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
        QVERIFY(list);
        QCOMPARE(list->childCount(), 3);
        QAccessibleInterface *row = nullptr;
        // Finds the accessible row whose name matches. If two rows had the same name, the last one
        // would win.
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->text(QAccessible::Name) == person)
                row = list->child(i);
        QVERIFY(row);
        QVERIFY(row->state().checkable);
        QCOMPARE(bool(row->state().checked), ticked);
        QCOMPARE(bool(row->state().selected), ticked);
        QCOMPARE(bool(row->state().disabled), !enabled);
        QCOMPARE(row->text(QAccessible::Value), ticked ? u"已勾选"_s : u"未勾选"_s);
        // A locked row exposes no actions at all, so assistive technology offers nothing to press.
        QCOMPARE(row->actionInterface()->actionNames().isEmpty(), !enabled);
        // The summary text is compared before and after the toggle. It changes only when the
        // toggle took effect, and the selected state flips only for enabled rows.
        const QString before = picker->summaryText();
        row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(picker->summaryText() != before, enabled);
        QCOMPARE(bool(row->state().selected), enabled ? !ticked : ticked);
        // Closing with `reject` ends the picker without reporting a selection.
        picker->reject();
    }

    // A person's row wears the clickable surface's tints: the stronger one
    // while held down by the mouse (also after the pointer left it) or by the
    // space key; a joined person's row is a disabled surface and takes none.
    void pickerRowsShowThePressTint()
    {
        openGuest();
        PickerSetup setup;
        // Mia is listed as existing without `editsExisting`, so her row is "joined": ticked and
        // locked, a disabled surface.
        setup.existing = {m_me.accountID};
        auto *picker = PeoplePicker::present(m_store.get(), setup, {}, m_window.get());
        activate(picker);
        auto *list = qobject_cast<PersonSelectionView *>(picker->personList());
        QVERIFY(list);
        QWidget *viewport = list->viewport();
        // Maps an account to its row through the picker's model, so the test does not depend on
        // where the list sorts the person.
        const auto rowOf = [list](const QUuid &id) {
            return static_cast<PersonSelectionModel *>(list->model())->indexOf(id);
        };
        const QRect ann = list->visualRect(rowOf(m_ann.accountID));
        const QRect joined = list->visualRect(rowOf(m_me.accountID));
        // Clear of the row's texts, inside its rounded shape.
        const auto blank = [](const QRect &row) {
            return QPoint(row.right() - 6, row.center().y());
        };
        // The pointer is moved away first, so the idle colour has no hover tint mixed in.
        UiTest::unhover(picker);
        const QColor idle = UiTest::pixelOf(viewport, blank(ann));
        // The expected pressed colour is the accent at the pressed-tint opacity, laid over the
        // idle pixel.
        const QColor pressed = UiTest::over(
            Palette::tint(PaletteRole::accent, InteractiveSurface::metrics().pressedTint), idle);

        // Pressing Ann's row marks it as pressed and paints the strong tint, within 2 per channel
        // of the expected colour.
        QTest::mousePress(viewport, Qt::LeftButton, {}, ann.center());
        QCOMPARE(list->pressedRow(), rowOf(m_ann.accountID).row());
        QVERIFY2(UiTest::near(UiTest::pixelOf(viewport, blank(ann)), pressed, 2),
                 qPrintable(UiTest::describe(UiTest::pixelOf(viewport, blank(ann)))));
        // Dragging onto the joined row keeps Ann's press. Releasing there ends it, and
        // `pressedRow` goes back to -1.
        QTest::mouseMove(viewport, joined.center());
        QCOMPARE(list->pressedRow(), rowOf(m_ann.accountID).row());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, joined.center());
        QCOMPARE(list->pressedRow(), -1);

        // A press on the joined, disabled row never marks it as pressed.
        QTest::mousePress(viewport, Qt::LeftButton, {}, joined.center());
        QCOMPARE(list->pressedRow(), -1);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, joined.center());

        // Space behaves like the mouse. Key-down presses the current row (Bob) and key-up releases
        // it.
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(rowOf(m_bob.accountID));
        QTest::keyPress(list, Qt::Key_Space);
        QCOMPARE(list->pressedRow(), rowOf(m_bob.accountID).row());
        QTest::keyRelease(list, Qt::Key_Space);
        QCOMPARE(list->pressedRow(), -1);
        picker->reject();
    }

    // The same touch rows as for the check boxes, applied here to the picker's person rows.
    void pickerRowsWearTheSurfaceTints_data() { UiTest::addSurfaceTouchRows(); }

    // A person's row is a clickable surface: the soft tint under the pointer,
    // the strong one while held down (also dragged off); a joined person's
    // row is disabled and takes none.
    void pickerRowsWearTheSurfaceTints()
    {
        QFETCH(int, touch);
        const auto how = UiTest::SurfaceTouch(touch);
        openGuest();
        PickerSetup setup;
        setup.existing = {m_me.accountID};
        auto *picker = PeoplePicker::present(m_store.get(), setup, {}, m_window.get());
        activate(picker);
        auto *list = qobject_cast<PersonSelectionView *>(picker->personList());
        QVERIFY(list);
        // The disabled case probes Mia, the joined row. All other cases probe Ann's pressable row.
        const QUuid person =
            how == UiTest::SurfaceTouch::disabled ? m_me.accountID : m_ann.accountID;
        const QRect row =
            list->visualRect(static_cast<PersonSelectionModel *>(list->model())->indexOf(person));
        // Clear of the row's texts, inside its rounded shape.
        const QPoint spot(row.right() - 6, row.center().y());
        // (-10, -10) lies outside the viewport, so moving there takes the pointer off every row.
        const QPoint away(-10, -10);
        QWidget *viewport = list->viewport();
        QVERIFY(UiTest::wearsSurfaceTint(viewport, spot, away, how));
        picker->reject();
    }

    // A person's row eases its hover tint in over 0.12 s, as every clickable
    // surface does.
    void pickerRowHoverEasesIn()
    {
        openGuest();
        PickerSetup setup;
        auto *picker = PeoplePicker::present(m_store.get(), setup, {}, m_window.get());
        activate(picker);
        auto *list = qobject_cast<PersonSelectionView *>(picker->personList());
        QVERIFY(list);
        const int row =
            static_cast<PersonSelectionModel *>(list->model())->indexOf(m_ann.accountID).row();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        const QPoint spot(rect.right() - 6, rect.center().y());
        QWidget *viewport = list->viewport();
        // The idle colour is sampled with the pointer outside the list, before any hover.
        UiTest::pointTo(viewport, QPoint(-10, -10));
        const QColor idle = UiTest::pixelOf(viewport, spot);
        // Motion is switched on with a clock the test advances by hand. The scope guard restores
        // reduced motion and the real clock however the test leaves, including by an early QVERIFY
        // return.
        Animations::setReducedMotion(false);
        Animations::setManualClock(true);
        const auto motion = qScopeGuard([] {
            Animations::setManualClock(false);
            Animations::setReducedMotion(true);
        });
        UiTest::pointTo(viewport, spot);
        // At the moment of hovering no time has passed, so the pixel still shows no tint.
        QVERIFY(UiTest::showsTint(viewport, spot, idle, 0));
        // After 60 ms, half of the 0.12 s ease, the opacity must lie strictly between 0 and the
        // full hover value of 0.035 checked below.
        Animations::advanceClock(60);
        const qreal halfway = list->surfaces()->tintOpacity({row});
        QVERIFY2(halfway > 0 && halfway < 0.035, qPrintable(QString::number(halfway)));
        // After another 60 ms the ease is over and the row shows the full 0.035 tint.
        Animations::advanceClock(60);
        QVERIFY(UiTest::showsTint(viewport, spot, idle, 0.035));
        picker->reject();
    }

    // Wheeled without a click, then clicked lower down: the list stays where
    // the wheel left it and ticks the person clicked, whom the keyboard then
    // stands on, without a ring.
    void pickerClickAfterAWheelTicksThePersonClicked()
    {
        openGuest();
        QList<PayeeProfile> people{m_me, m_ann, m_bob};
        // Thirty extra people, p00 to p29 with last names "Ho 00" to "Ho 29", zero-padded to two
        // digits, make the list long enough to scroll.
        for (int i = 0; i < 30; ++i)
            people.append(named(u"p%1"_s.arg(i, 2, 10, QChar(u'0')), u"Pat"_s,
                                u"Ho %1"_s.arg(i, 2, 10, QChar(u'0'))));
        WorkspaceRecordWriter(*m_store).setMembers(people);
        PickerSetup setup;
        setup.existing = {m_me.accountID};
        auto *picker = PeoplePicker::present(m_store.get(), setup, {}, m_window.get());
        activate(picker);
        QListView *list = picker->personList();
        QTRY_VERIFY(list->isVisible());
        // The list must not have focus yet, so the later click is what gives it focus.
        QVERIFY(QApplication::focusWidget() != list);
        QWidget *viewport = list->viewport();
        // The pointer is moved over the viewport first, so it stands over the list when the wheel
        // events arrive.
        QTest::mouseMove(viewport, viewport->rect().center());
        const QPoint global = viewport->mapToGlobal(viewport->rect().center());
        // Three wheel notches of -120 each. A negative y delta scrolls the list down.
        for (int notch = 0; notch < 3; ++notch) {
            QWheelEvent wheel(QPointF(viewport->rect().center()), QPointF(global), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
        const int scrolled = list->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);

        // The row under a point 40 px from the left and 30 px above the viewport's bottom is one
        // that only became visible after scrolling.
        const QModelIndex lower = list->indexAt(QPoint(40, viewport->height() - 30));
        QVERIFY(lower.isValid());
        const QUuid clicked = lower.data(PersonSelectionModel::AccountRole).value<QUuid>();
        const QPoint spot = list->visualRect(lower).center();
        QTest::mouseMove(viewport, spot);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, spot);
        // The click must not scroll the list to bring the new current row into view. The scroll
        // position stays where the wheel left it.
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
        // Only the clicked person is newly selected. Mia, listed as existing, is not part of
        // `selected()`.
        QCOMPARE(picker->selected(), QSet<QUuid>{clicked});
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex(), lower);
        auto *rows = qobject_cast<PaintedListView *>(list);
        // Focus came from the pointer, so the list shows no focus ring, even though the keyboard
        // now stands on the clicked row.
        QVERIFY(rows && !rows->showsFocusRing());
        picker->reject();
    }

    // By keyboard alone: Tab into the person list, Space ticks one person,
    // Tab and Return the next, then "添加所选成员".
    void keyboardChoosesTwoPeopleInThePicker()
    {
        openGuest();
        PickerSetup setup;
        setup.existing = {m_me.accountID};
        QList<PayeeProfile> added;
        auto *picker = PeoplePicker::present(
            m_store.get(), setup, [&](QList<PayeeProfile> people) { added = people; },
            m_window.get());
        activate(picker);
        QListView *list = picker->personList();
        // Tab until the person list itself has focus. The current row is then Ann's, because Mia's
        // joined row is not a stop.
        QVERIFY(tabUntil([list](QWidget *focus) { return focus == list; }));
        QCOMPARE(list->currentIndex().data(Qt::DisplayRole).toString(), u"Ann Lee"_s);
        // Space ticks Ann. Tab then moves to Bob's row within the list instead of leaving it, and
        // Return ticks Bob.
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->currentIndex().data(Qt::DisplayRole).toString(), u"Bob Chan"_s);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(picker->summaryText(), u"将新增 2 人"_s);
        shot(picker, u"picker-keyboard"_s);
        // The joined user is no stop: Tab leaves the list for the footer.
        QVERIFY(tabToButton(u"添加所选成员"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The callback receives both new people in list order, Ann then Bob. Mia is left out as
        // she was already listed.
        QCOMPARE(added.size(), 2);
        QCOMPARE(added.at(0).accountID, m_ann.accountID);
        QCOMPARE(added.at(1).accountID, m_bob.accountID);
    }

    // `canEdit` is left unset here. A panel built this way must offer no buttons at all: no mode
    // switches and no selection.
    void readOnlyPanelShowsRolesOnly()
    {
        showWindow();
        MemberPermissionsArguments arguments;
        arguments.title = u"组内成员"_s;
        arguments.members = {m_ann, m_bob};
        arguments.administrators = {m_ann.accountID};
        arguments.selectMembersTitle = u"选择成员"_s;
        auto *panel = new MemberPermissionsPanel(arguments, m_window.get());
        panel->show();
        QVERIFY(panel->findChildren<QAbstractButton *>().isEmpty());
    }

    // The editor sends the name and the administrators only when they were
    // changed in it, so another administrator's rename or role change made
    // meanwhile stays.
    void groupEditorKeepsAnotherAdministratorsChange_data()
    {
        // `rename` renames the group in the editor, and `addMember` changes its members there. In
        // neither row does the editor touch the administrators.
        QTest::addColumn<bool>("rename");
        QTest::addColumn<bool>("addMember");
        QTest::newRow("renamed here") << true << false;
        QTest::newRow("members changed here, renamed meanwhile") << false << true;
    }
    void groupEditorKeepsAnotherAdministratorsChange()
    {
        QFETCH(bool, rename);
        QFETCH(bool, addMember);
        openGuest();
        // Bob is taken out of the stored group before the editor opens, so adding him later is a
        // real change.
        MemberGroup stored = m_store->memberGroups().first();
        stored.memberIDs = {m_me.accountID, m_ann.accountID};
        WorkspaceRecordWriter(*m_store).setMemberGroups({stored});
        auto *editor = MemberGroupEditor::present(m_store.get(), stored, m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QCOMPARE(editor->accessibleName(), u"编辑成员组"_s);
        shot(editor, u"group-editor"_s);
        // After the editor has opened, the store is given a rename and Bob as both member and
        // administrator. This plays the part of another administrator's save.
        MemberGroup changed = stored;
        changed.name = u"Design (renamed)"_s;
        changed.administratorIDs = QList<QUuid>{m_me.accountID, m_ann.accountID, m_bob.accountID};
        changed.memberIDs.append(m_bob.accountID);
        WorkspaceRecordWriter(*m_store).setMemberGroups({changed});
        // The first row renames in the editor, so its name must win. The second changes only the
        // members through `takeMembers`, so the other administrator's "Design (renamed)" must
        // stay.
        if (rename)
            editor->setName(u"Design team"_s);
        if (addMember)
            editor->takeMembers({m_me, m_ann, m_bob});
        QPointer<MemberGroupEditor> guard(editor);
        editor->save();
        QTRY_VERIFY(!guard);
        const MemberGroup saved = m_store->memberGroups().first();
        QCOMPARE(saved.name, rename ? u"Design team"_s : u"Design (renamed)"_s);
        // In both rows the administrator set must be the other administrator's {Mia, Ann, Bob},
        // because the editor never edited it.
        QCOMPARE(idSet(*saved.administratorIDs),
                 (QSet<QUuid>{m_me.accountID, m_ann.accountID, m_bob.accountID}));
    }

    // The stops Tab meets from `start` on, by accessible name.
    static QStringList tabStopsFrom(QWidget *start, int count)
    {
        // Walks the focus chain from the widget after `start` until `count` names are collected or
        // the chain wraps back. Only visible, enabled widgets that accept Tab are counted.
        QStringList names;
        for (QWidget *w = start->nextInFocusChain(); w && w != start && names.size() < count;
             w = w->nextInFocusChain())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                names.append(UiTest::accessibleNameOf(w));
        return names;
    }

    // Saving a group makes its node and its row again: the focus goes to
    // the group's new control where it was opened (never to the sidebar),
    // and Tab still reads the page from the top: the tree's nodes before
    // the list's search and "新建成员组".
    void savingAGroupKeepsTheFocusAndTheTabOrder_data()
    {
        // The same group is opened either from its row in the group list or from its node in the
        // team tree.
        QTest::addColumn<bool>("fromTree");
        QTest::newRow("opened from the list") << false;
        QTest::newRow("opened from the tree") << true;
    }
    void savingAGroupKeepsTheFocusAndTheTabOrder()
    {
        QFETCH(bool, fromTree);
        openGuest();
        auto *screen = new PersonnelManagementScreen(m_store.get(), m_window.get());
        screen->resize(1000, 800);
        screen->show();
        // `within` is the part the group was opened from. After the save, focus must come back
        // inside this same part.
        QWidget *within = fromTree ? static_cast<QWidget *>(screen->findChild<TeamArchitecture *>())
                                   : screen->findChild<MemberGroupsScreen *>();
        QVERIFY(within);
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(within, u"Design"_s));
        // Focus is put on the opener before clicking, as a keyboard user would have it, so the
        // screen has a focus position to restore after the sheet closes.
        QAbstractButton *opener = findVisibleByAccessibleName<QAbstractButton>(within, u"Design"_s);
        opener->setFocus(Qt::TabFocusReason);
        opener->click();
        auto *editor = waitForSheet<MemberGroupEditor>(m_window.get());
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        editor->setName(u"Design team"_s);
        QPointer<MemberGroupEditor> guard(editor);
        editor->save();
        QTRY_VERIFY(!guard);
        // Saving rebuilds the group's node and row, so the focus target is a new widget. It is
        // found by its new accessible name "Design team" and must be visible.
        QTRY_VERIFY(m_window->focusWidget() && m_window->focusWidget()->isVisible() &&
                    UiTest::accessibleNameOf(m_window->focusWidget()) == u"Design team"_s);
        QVERIFY(within->isAncestorOf(m_window->focusWidget()));

        // The "收起成员组" toggle is the fixed starting point for reading the tab order after the
        // rebuild.
        QAbstractButton *toggle =
            findVisibleByAccessibleName<QAbstractButton>(screen, u"收起成员组"_s);
        QVERIFY(toggle);
        // Five stops in page order: the team node, the group's tree node, the list's search,
        // "新建成员组", and the group's list row. The tree's nodes come before the list.
        QTRY_COMPARE(tabStopsFrom(toggle, 5),
                     (QStringList{m_store->teamDisplayName(), u"Design team"_s, u"搜索成员组"_s,
                                  u"新建成员组"_s, u"Design team"_s}));
    }

    void groupEditorChangesAdministratorsAndMembers()
    {
        openGuest();
        auto *editor = MemberGroupEditor::present(m_store.get(), m_store->memberGroups().first(),
                                                  m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // Removing Ann leaves only Mia. Removing Mia is then refused because she is the last
        // administrator. Ann is then made an administrator again before the picker is opened.
        editor->setAdministrator(m_ann.accountID, false);
        QCOMPARE(editor->administrators(), QSet<QUuid>{m_me.accountID});
        editor->setAdministrator(m_me.accountID, false); // the last one stays
        QCOMPARE(editor->administrators(), QSet<QUuid>{m_me.accountID});
        editor->setAdministrator(m_ann.accountID, true);

        // The picker: unticking Ann drops her from the administrators too.
        QAbstractButton *select = button(editor, u"选择成员"_s);
        QVERIFY(select);
        select->setFocus(Qt::TabFocusReason);
        select->click();
        // The picker is a child of the editor, not of the main window, so it is searched for under
        // the editor.
        auto *picker = waitForSheet<PeoplePicker>(editor);
        QVERIFY(picker);
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        // When first shown, with the existing members ticked, the summary counts zero additions
        // and zero removals.
        QCOMPARE(picker->summaryText(), u"将新增 0 人，移除 0 人"_s);
        shot(picker, u"picker-editing"_s);
        QListView *list = picker->personList();
        // The tester checks the picker model's consistency on every change it makes while the test
        // runs, and reports failures through QtTest.
        QAbstractItemModelTester tester(list->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Exactly one row shows "Ann Lee", which is the one clicked below to untick her.
        const QModelIndexList ann =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, u"Ann Lee"_s);
        QCOMPARE(ann.size(), 1);
        QTRY_VERIFY(list->isVisible());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(ann.first()).center());
        QTRY_COMPARE(picker->summaryText(), u"将新增 0 人，移除 1 人"_s);
        // The summary is read as what it says.
        PaletteLabel *summary = nullptr;
        for (PaletteLabel *label : picker->findChildren<PaletteLabel *>())
            if (label->text() == picker->summaryText())
                summary = label;
        QVERIFY(summary);
        QCOMPARE(QAccessible::queryAccessibleInterface(summary)->text(QAccessible::Name),
                 u"将新增 0 人，移除 1 人"_s);
        // `validateSelection` hands the picker's choice to the editor's draft. It does not save to
        // the store.
        picker->validateSelection();
        // Ann left the members and, with them, the administrators. Only Mia remains an
        // administrator.
        QCOMPARE(idSet(editor->draft().memberIDs), (QSet<QUuid>{m_me.accountID, m_bob.accountID}));
        QCOMPARE(editor->administrators(), QSet<QUuid>{m_me.accountID});
        // Back in the editor the keyboard is where it left: on the new "选择成员".
        QTRY_VERIFY(editor->focusWidget() && editor->focusWidget()->isVisible() &&
                    UiTest::accessibleNameOf(editor->focusWidget()) == u"选择成员"_s);
        QPointer<MemberGroupEditor> guard(editor);
        editor->save();
        QTRY_VERIFY(!guard);
        // The saved administrator set matches the draft: only the user.
        QCOMPARE(idSet(*m_store->memberGroups().first().administratorIDs),
                 QSet<QUuid>{m_me.accountID});
    }

    // Adding by group, as a budget's member settings open the picker: people
    // already in the list are left out and nobody new is an error.
    void pickerAddsByGroup()
    {
        openGuest();
        PickerSetup setup;
        // Only Mia counts as existing. `allowsGroups` opens the picker in group mode, as confirmed
        // by the next check.
        setup.existing = {m_me.accountID};
        setup.allowsGroups = true;
        QList<PayeeProfile> added;
        int calls = 0;
        auto *picker = PeoplePicker::present(
            m_store.get(), setup,
            [&](const QList<PayeeProfile> &people) {
                added = people;
                ++calls;
            },
            m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        QVERIFY(picker->isGroupMode());
        // Validating with nothing chosen is refused with `nobodyNewMessage`, and the picker stays
        // open.
        picker->validateSelection();
        QCOMPARE(picker->footer()->error(), PeopleSelection::nobodyNewMessage);
        // The group is expanded and then selected as a whole. Of its three members, Mia is already
        // listed, so two are new.
        QVERIFY(click(picker, u"展开 Design"_s));
        QVERIFY(click(picker, u"选择成员组 Design"_s));
        QTRY_COMPARE(picker->summaryText(), u"将新增 2 人"_s);
        QTRY_VERIFY(button(picker, u"取消选择所有成员组"_s));
        shot(picker, u"picker-groups"_s);
        QPointer<PeoplePicker> guard(picker);
        // This time validation succeeds and closes the picker. The callback runs exactly once,
        // with Ann and Bob in that order.
        picker->validateSelection();
        QTRY_VERIFY(!guard);
        QCOMPARE(calls, 1);
        QStringList names;
        for (const PayeeProfile &person : added)
            names << person.username;
        QCOMPARE(names, (QStringList{u"ann"_s, u"bob"_s}));
    }

    // A group's header line is washed with the accent while the pointer is
    // anywhere on it (its check box and expand button too), and clear while
    // it rests on a person row of the group or elsewhere; the expand button
    // itself is plain and adds no tint of its own.
    void pickerGroupHeaderHighlightsUnderThePointer_data()
    {
        // `target` is the accessible name of the widget to point at; "header" means the header's
        // left margin, and an empty string means elsewhere. `highlighted` is whether the group
        // must then count as hovered.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("the header's margin") << u"header"_s << true;
        QTest::newRow("its expand button") << u"收起 Design"_s << true;
        QTest::newRow("its check box") << u"选择成员组 Design"_s << true;
        QTest::newRow("a person row of the group") << u"Ann Lee"_s << false;
        QTest::newRow("elsewhere") << QString() << false;
    }
    void pickerGroupHeaderHighlightsUnderThePointer()
    {
        QFETCH(QString, target);
        QFETCH(bool, highlighted);
        openGuest();
        PickerSetup setup;
        setup.allowsGroups = true;
        auto *picker = PeoplePicker::present(m_store.get(), setup, {}, m_window.get());
        activate(picker);
        // The window system gives the pointer to the picker alone, as it
        // stands over its window; the offscreen one would give it to the
        // first window there.
        m_window->move(picker->frameGeometry().right() + 40, m_window->y());
        QVERIFY(click(picker, u"展开 Design"_s));
        QAbstractButton *expand = nullptr;
        QTRY_VERIFY((expand = button(picker, u"收起 Design"_s)));
        // The header line is taken as the expand button's parent, so its pixels are read in the
        // header's own coordinates.
        QWidget *header = expand->parentWidget();
        // Left of the check box, clear of everything the line holds.
        const QPoint spot(4, header->height() / 2);
        // Pointing at the picker's corner (2, 2) puts the pointer off every header, so the idle
        // colour and the "no hovered group" state are measured first.
        UiTest::pointTo(picker, QPoint(2, 2));
        const QColor idle = UiTest::pixelOf(header, spot);
        QVERIFY(!picker->hoveredGroupID());

        if (target == u"header"_s)
            UiTest::pointTo(header, spot);
        else if (!target.isEmpty()) {
            QWidget *on = findVisibleByAccessibleName(picker, target);
            QVERIFY2(on, qPrintable(target));
            UiTest::pointTo(on, on->rect().center());
        }
        QCOMPARE(picker->hoveredGroupID().has_value(), highlighted);
        if (highlighted)
            QCOMPARE(*picker->hoveredGroupID(), m_store->memberGroups().first().id);
        // A hovered header is washed with a 0.06 tint. Any other target must leave the line
        // untouched.
        QVERIFY(UiTest::showsTint(header, spot, idle, highlighted ? 0.06 : 0));
        // The expand button draws nothing over the line.
        const QPoint onExpand = expand->mapTo(header, QPoint(expand->width() - 30, 3));
        QVERIFY(UiTest::showsTint(header, onExpand, idle, highlighted ? 0.06 : 0));

        // Moving the pointer away clears the hovered group and the tint.
        UiTest::pointTo(picker, QPoint(2, 2));
        QVERIFY(!picker->hoveredGroupID());
        QVERIFY(UiTest::showsTint(header, spot, idle, 0));
        picker->reject();
    }

    // A member who left the team is named as the reason and can be taken out.
    void groupEditorNamesADepartedMember()
    {
        openGuest();
        MemberGroup group = m_store->memberGroups().first();
        // A fresh random ID matches no profile in the workspace, so this member counts as
        // departed.
        const QUuid departed = QUuid::createUuid();
        group.memberIDs.append(departed);
        WorkspaceRecordWriter(*m_store).setMemberGroups({group});
        auto *editor = MemberGroupEditor::present(m_store.get(), group, m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QCOMPARE(editor->departedMembers(), QList<QUuid>{departed});
        shot(editor, u"group-editor-departed"_s);
        // The save is refused, and the same departed message is shown both in the editor and in
        // its footer.
        editor->save();
        QTRY_COMPARE(editor->error(), MemberGroupEditor::departedMessage);
        QCOMPARE(editor->footer()->error(), MemberGroupEditor::departedMessage);
        // The departed member has no profile, so the button that removes them is named for an
        // unknown member.
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(editor, u"移出 未知成员"_s));
        QVERIFY(click(editor, u"移出 未知成员"_s));
        QVERIFY(editor->departedMembers().isEmpty());
        QPointer<MemberGroupEditor> guard(editor);
        editor->save();
        QTRY_VERIFY(!guard);
        // Once the departed member is removed, the save goes through and their ID is gone from the
        // stored group.
        QVERIFY(!m_store->memberGroups().first().memberIDs.contains(departed));
    }

    // Being a team manager gives no right over a group one does not
    // administer: the editor is read-only and only closes.
    void groupEditorIsReadOnlyForOthers()
    {
        openGuest();
        MemberGroup group = m_store->memberGroups().first();
        // Only Ann administers the group. The user is still recorded as its owner, yet the editor
        // must open as read-only details.
        group.administratorIDs = QList<QUuid>{m_ann.accountID};
        WorkspaceRecordWriter(*m_store).setMemberGroups({group});
        auto *editor = MemberGroupEditor::present(m_store.get(), group, m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QCOMPARE(editor->accessibleName(), u"成员组详情"_s);
        // A read-only editor has no footer, only a "关闭" button. The role, invitation-code and
        // name-editing controls are all absent.
        QVERIFY(!editor->footer());
        QVERIFY(button(editor, u"关闭"_s));
        QVERIFY(!findVisibleByAccessibleName<QAbstractButton>(editor, u"设置管理员"_s));
        QVERIFY(!findVisibleByAccessibleName<QAbstractButton>(editor, u"生成成员组邀请码"_s));
        QVERIFY(!findVisibleByAccessibleName<UniformTextField>(editor, u"成员组名称"_s));
    }

    void groupEditorRefusesABlankName()
    {
        openGuest();
        auto *editor = MemberGroupEditor::present(
            m_store.get(), MemberGroupEditor::newGroup(*m_store), m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QCOMPARE(editor->accessibleName(), u"新建成员组"_s);
        // A group that has not been saved yet has nothing to delete, so its footer has no
        // destructive button.
        QVERIFY(!editor->footer()->destructiveButton());
        // A name made only of spaces counts as blank. The save is refused with `refusedMessage`,
        // the editor does not stay busy, and the store still holds only the one group.
        editor->setName(u"   "_s);
        editor->save();
        QTRY_COMPARE(editor->error(), MemberGroupEditor::refusedMessage);
        QVERIFY(!editor->isBusy());
        QCOMPARE(m_store->memberGroups().size(), 1);
    }

    // "保存" pressed from the keyboard and refused: the keyboard goes to the
    // field at fault (a blank name), else stays on "保存" with its ring,
    // never nowhere until the next Tab.
    void refusedSaveKeepsTheKeyboard_data()
    {
        // `blankName` selects the refusal: an unnamed new group, or a stored group that holds a
        // departed member.
        QTest::addColumn<bool>("blankName");
        QTest::newRow("blank name") << true;
        QTest::newRow("a member who left") << false;
    }
    void refusedSaveKeepsTheKeyboard()
    {
        QFETCH(bool, blankName);
        openGuest();
        MemberGroup group = m_store->memberGroups().first();
        // The blank case uses a new group saved without a name being set. The other case adds a
        // random, profile-less member to the stored group.
        if (blankName) {
            group = MemberGroupEditor::newGroup(*m_store);
        } else {
            group.memberIDs.append(QUuid::createUuid());
            WorkspaceRecordWriter(*m_store).setMemberGroups({group});
        }
        auto *editor = MemberGroupEditor::present(m_store.get(), group, m_window.get());
        activate(editor);
        AppButton *save = editor->footer()->confirmButton();
        QTRY_VERIFY(save->isVisible());
        // Focus is given with the Tab reason, so "保存" shows its keyboard ring before Space presses
        // it.
        save->setFocus(Qt::TabFocusReason);
        QVERIFY(save->hasVisibleFocus());
        QTest::keyClick(save, Qt::Key_Space);
        // The test waits until the refusal message is shown and the editor is idle again. Only
        // then is the focus read.
        QTRY_VERIFY(!editor->error().isEmpty() && !editor->isBusy());
        QWidget *focus = editor->focusWidget();
        QVERIFY(focus && focus->isVisible() && focus->hasFocus());
        // A blank name moves the keyboard to the "成员组名称" field. The departed-member refusal leaves
        // it on "保存", ring included.
        if (blankName) {
            QVERIFY(qobject_cast<UniformTextField *>(focus));
            QCOMPARE(UiTest::accessibleNameOf(focus), u"成员组名称"_s);
        } else {
            QCOMPARE(focus, save);
            QVERIFY(save->hasVisibleFocus());
        }
    }

    // A new group saved at the end of a long list: the keyboard goes to its
    // new row, which the page scrolls into view.
    void savedNewGroupRowIsScrolledIntoView()
    {
        openGuest();
        QList<MemberGroup> groups = m_store->memberGroups();
        // Five copies of Design, each with a new ID and name, make six groups, a list longer than
        // the 560-px-tall page.
        for (const QString &name : {u"Alpha"_s, u"Beta"_s, u"Gamma"_s, u"Delta"_s, u"Epsilon"_s}) {
            MemberGroup more = groups.first();
            more.id = QUuid::createUuid();
            more.name = name;
            groups.append(more);
        }
        WorkspaceRecordWriter(*m_store).setMemberGroups(groups);
        auto *page = new ScrollablePage(m_window.get());
        // The screen gets no parent here. `addWidget` puts it inside the scrollable page, whose
        // scroll bar is checked at the end.
        auto *screen = new PersonnelManagementScreen(m_store.get());
        page->addWidget(screen);
        page->resize(1000, 560);
        page->show();
        QAbstractButton *create = button(screen, u"新建成员组"_s);
        QVERIFY(create);
        create->setFocus(Qt::TabFocusReason);
        // Space on "新建成员组" opens the editor for a new group. `newGroup` is not called directly.
        QTest::keyClick(create, Qt::Key_Space);
        auto *editor = waitForSheet<MemberGroupEditor>(m_window.get());
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        editor->setName(u"Zeta"_s);
        QPointer<MemberGroupEditor> guard(editor);
        editor->save();
        QTRY_VERIFY(!guard);
        auto *list = screen->findChild<MemberGroupsScreen *>();
        QWidget *row = nullptr;
        // After the save, the keyboard lands on the new "Zeta" row inside the group list. The row
        // is found by name because it is created by the save.
        QTRY_VERIFY((row = m_window->focusWidget()) && row->isVisible() &&
                    list->isAncestorOf(row) && UiTest::accessibleNameOf(row) == u"Zeta"_s);
        // The row is fully on screen: its visible region covers its whole rectangle. The page's
        // scroll bar has also moved down to show it.
        QTRY_COMPARE(row->visibleRegion().boundingRect(), row->rect());
        QVERIFY(page->verticalScrollBar()->value() > 0);
    }

    void personnelEmptyTexts_data()
    {
        // `status` is the current team's membership status, and "-" means no team record at all.
        // The two application columns are the user's own and Ann's application statuses. The last
        // two columns are the expected empty-state texts.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("ownApplication");
        QTest::addColumn<QString>("otherApplication");
        // The status of another team in the team menu; empty for none.
        QTest::addColumn<QString>("menuStatus");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        const QString waiting = u"等待入组审核"_s;
        const QString notIn = u"尚未加入团队"_s;
        const QString rejected = u"申请未通过或已被移出团队，可通过新的邀请码重新申请。"_s;
        const QString pending = u"管理员通过申请后，你将可以访问获授权的预算和成员组。"_s;
        const QString none =
            u"请使用左侧栏的团队菜单创建团队、输入邀请码申请加入，或切换到已有团队。"_s;
        // The user's own rejected application turns a pending status into the "rejected"
        // description. Ann's rejected application, listed first, changes nothing.
        QTest::newRow("pending") << u"pending"_s << u"pending"_s << QString() << QString()
                                 << waiting << pending;
        QTest::newRow("pending, own application rejected")
            << u"pending"_s << u"rejected"_s << QString() << QString() << waiting << rejected;
        QTest::newRow("pending, someone else's rejected application first")
            << u"pending"_s << u"pending"_s << u"rejected"_s << QString() << waiting << pending;
        QTest::newRow("rejected") << u"rejected"_s << QString() << QString() << QString() << waiting
                                  << rejected;
        QTest::newRow("no team") << u"-"_s << QString() << QString() << QString() << notIn << none;
        QTest::newRow("other status")
            << u"left"_s << QString() << QString() << QString() << notIn << none;
        // A new applicant stays in its own space; the team menu lists the
        // team it applied to as "（待加入）", but only the current team speaks.
        QTest::newRow("own space, application waiting in the team menu")
            << u"active"_s << QString() << QString() << u"pending"_s << notIn << none;
        QTest::newRow("own space, another active team in the menu")
            << u"active"_s << QString() << QString() << u"active"_s << notIn << none;
    }
    void personnelEmptyTexts()
    {
        QFETCH(QString, status);
        QFETCH(QString, ownApplication);
        QFETCH(QString, otherApplication);
        QFETCH(QString, menuStatus);
        QFETCH(QString, title);
        QFETCH(QString, description);
        WorkspaceStore store(std::nullopt, true);
        WorkspaceRecordWriter writer(store);
        writer.setProfile(m_me);
        // For "-", neither a team record nor a team menu is written, so only the profile exists.
        if (status != u"-"_s) {
            CloudTeam team;
            team.id = u"own"_s;
            team.name = u"Lab"_s;
            team.membershipStatus = status;
            // Builds a join application with just the applicant and its status, which is all these
            // rows vary.
            const auto application = [](const QUuid &userID, const QString &applicationStatus) {
                JoinApplication made;
                made.userID = userID;
                made.status = applicationStatus;
                return made;
            };
            // Ann's application is appended before the user's own, so the own one must be found
            // even when it is not first.
            if (!otherApplication.isEmpty())
                team.applications.append(application(m_ann.accountID, otherApplication));
            if (!ownApplication.isEmpty())
                team.applications.append(application(m_me.accountID, ownApplication));
            writer.setTeam(team);
            // The menu always lists the current team with its own status, and lists a second team
            // only when `menuStatus` is set. The second team must not change the texts.
            QList<CloudTeamSummary> menu{{u"own"_s, u"Lab"_s, status, false}};
            if (!menuStatus.isEmpty())
                menu.append({u"other"_s, u"Test Team"_s, menuStatus, false});
            writer.setTeams(menu);
        }
        // `emptyTexts` is called directly on the store, with no screen built.
        const PersonnelEmptyTexts texts = PersonnelManagementScreen::emptyTexts(store);
        QCOMPARE(texts.title, title);
        QCOMPARE(texts.description, description);
    }

    // The empty state's texts wrap over as many lines as they need, in the
    // narrowest window and the default one.
    void personnelEmptyStateWrapsItsTexts_data()
    {
        // `width` is the screen's width, from a 360-px narrow panel to the 900-px default.
        // `applied` chooses whether Carol has a pending application elsewhere.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("applied");
        QTest::newRow("minimum window, not in a team") << 700 << false;
        QTest::newRow("default window, not in a team") << 900 << false;
        QTest::newRow("narrow panel, not in a team") << 360 << false;
        QTest::newRow("minimum window, applied") << 700 << true;
    }
    void personnelEmptyStateWrapsItsTexts()
    {
        QFETCH(int, width);
        QFETCH(bool, applied);
        // Carol left her team and waits in her own space; having applied with
        // a code, the team she applied to is listed in her team menu, which
        // the empty state does not read: she is in no team yet.
        if (applied) {
            carolAppliesToAlicesTeam();
        } else {
            m_backend = std::make_unique<FakeBackend>();
            m_backend->addUser(u"carol"_s, u"pw-carol-1"_s);
            const auto carol = TestSupport::signedInClient(*m_backend, u"carol"_s);
            QVERIFY(TestSupport::await(carol->mutateTeam(u"leave"_s, TeamMutation{})));
        }
        signIn(u"carol"_s);
        WorkspaceStore &store = *m_session.store;
        auto *screen = new PersonnelManagementScreen(&store, m_window.get());
        screen->resize(width, 600);
        screen->show();
        // The "刷新申请状态" button appears only in the empty state, so the test waits for it before
        // reading the view.
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"刷新申请状态"_s));
        auto *empty = screen->findChild<ContentUnavailableView *>();
        QVERIFY(empty);
        QCOMPARE(empty->title(), u"尚未加入团队"_s);
        QCOMPARE(empty->description(),
                 u"请使用左侧栏的团队菜单创建团队、输入邀请码申请加入，或切换到已有团队。"_s);
        // Every visible wrapping label in the empty view is counted. Each must be at least as tall
        // as its text needs at its width, and no wider than the view's maximum text width.
        int paragraphs = 0;
        for (PaletteLabel *label : empty->findChildren<PaletteLabel *>()) {
            if (label->wrap() != TextWrap::wrap || !label->isVisibleTo(screen))
                continue;
            ++paragraphs;
            const int needed = label->heightForWidth(label->width());
            QVERIFY2(label->height() >= needed,
                     qPrintable(label->text() + u": "_s + QString::number(label->height()) +
                                u" < "_s + QString::number(needed)));
            QVERIFY(label->width() <= ContentUnavailableView::metrics().maximumTextWidth);
            // Where the panel leaves it room, a wrapped paragraph is set in
            // even lines: any narrower and it would need one more.
            if (label->width() == label->sizeHint().width())
                QVERIFY2(label->PaletteLabel::heightForWidth(label->width() - 6) > needed,
                         qPrintable(label->text()));
        }
        // Exactly two wrapping paragraphs are shown.
        QCOMPARE(paragraphs, 2);
        shot(screen,
             u"personnel-empty-"_s + QString::number(width) + (applied ? u"-applied"_s : u""_s));
    }

    // An account without an active team sees the empty state in place of
    // the tree, and its button fetches the workspace again.
    void applicantSeesTheEmptyState()
    {
        // Carol left the first team and applies again: an applicant
        // without an active team.
        carolAppliesToAlicesTeam();
        signIn(u"carol"_s);
        // After signing in, Carol has no active team, so the screen must show the empty state and
        // no team node.
        QVERIFY(!m_session.store->hasActiveTeam());
        auto *screen = new PersonnelManagementScreen(m_session.store.get(), m_window.get());
        screen->resize(1000, 700);
        screen->show();
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"刷新申请状态"_s));
        QVERIFY(!findVisibleByAccessibleName<QAbstractButton>(screen, u"Test Team"_s));
        shot(screen, u"personnel-no-team"_s);
        // The texts follow the team record: a pending membership waits.
        CloudTeam pending = *m_session.store->team();
        pending.isPersonalSpace = false;
        pending.name = u"Test Team"_s;
        pending.membershipStatus = u"pending"_s;
        WorkspaceRecordWriter(*m_session.store).setTeam(pending);
        QTRY_VERIFY(showsEmptyState(screen, u"等待入组审核"_s));
        shot(screen, u"personnel-waiting"_s);
        // The request log is cleared first, so any request seen afterwards was sent by the refresh
        // button.
        m_backend->clearRequests();
        QVERIFY(click(screen, u"刷新申请状态"_s));
        QTRY_VERIFY(!m_backend->requests().isEmpty());
    }

    // A manager approves an application: the decision goes out as "review"
    // and the row goes with the reply.
    void managerApprovesAnApplication()
    {
        carolAppliesToAlicesTeam();
        signIn(u"alice"_s);
        auto *panel = new JoinApplicationsPanel(m_session.store.get(), m_window.get());
        panel->resize(900, 300);
        panel->show();
        // Alice sees exactly one application to review: Carol's.
        QCOMPARE(m_session.store->reviewableJoinApplications().size(), 1);
        // Each button names the applicant it decides.
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(panel, u"通过 Carol Ng 的申请"_s));
        QVERIFY(findVisibleByAccessibleName<QAbstractButton>(panel, u"拒绝 Carol Ng 的申请"_s));
        shot(panel, u"join-applications"_s);
        QVERIFY(click(panel, u"通过 Carol Ng 的申请"_s));
        // `busyID` is set while a decision is in flight and cleared when the reply arrives.
        QTRY_VERIFY(!panel->busyID());
        const auto reviews = m_backend->requests(u"POST"_s, u"v1/team/review"_s);
        QCOMPARE(reviews.size(), 1);
        // Exactly one review request is sent. Its body says approve, carries no `groupID`, and the
        // application then disappears from the store.
        QCOMPARE(reviews.first().json().value(u"approve"_s).toBool(), true);
        QVERIFY(!reviews.first().json().contains(u"groupID"_s));
        QVERIFY(m_session.store->reviewableJoinApplications().isEmpty());
    }

    // Approving from the keyboard leaves the keyboard on no decision, where
    // a second Return would decide the next request: the panel keeps it and
    // tells its page, which takes it to a place of its own. A refused
    // approval is back on the request's "通过".
    void approvalLeavesTheKeyboardOnNoDecision_data()
    {
        // `another` adds Dave as a second applicant, and `refused` makes the backend reject the
        // review.
        QTest::addColumn<bool>("another");
        QTest::addColumn<bool>("refused");
        QTest::newRow("next request") << true << false;
        QTest::newRow("last request") << false << false;
        QTest::newRow("refused") << true << true;
    }
    void approvalLeavesTheKeyboardOnNoDecision()
    {
        QFETCH(bool, another);
        QFETCH(bool, refused);
        carolAppliesToAlicesTeam();
        if (another) {
            // Alice creates an invitation that expires 86400 s (one day) from now. Dave is
            // registered, leaves his own team, and applies with its code, making a second
            // reviewable application.
            const auto alice = TestSupport::signedInClient(*m_backend, u"alice"_s);
            const auto invitation = TestSupport::await(alice->createInvitation(
                Date::fromSecondsSince1970(Clock::now().secondsSince1970() + 86400), 5,
                std::nullopt));
            QVERIFY(invitation);
            m_backend->addUser(u"dave"_s, u"pw-dave-1"_s,
                               {{u"firstName"_s, u"Dave"_s}, {u"lastName"_s, u"Ho"_s}});
            const auto dave = TestSupport::signedInClient(*m_backend, u"dave"_s);
            QVERIFY(TestSupport::await(dave->mutateTeam(u"leave"_s, TeamMutation{})));
            TeamMutation apply;
            apply.code = invitation->code;
            QVERIFY(TestSupport::await(dave->mutateTeam(u"apply"_s, apply)));
        }
        signIn(u"alice"_s);
        // Buttons before and after the panel give Tab somewhere to go on both sides, so a focus
        // that leaves the panel would be seen.
        auto *before = new AppButton(u"前一个"_s, m_window.get());
        auto *panel = new JoinApplicationsPanel(m_session.store.get(), m_window.get());
        auto *after = new AppButton(u"后一个"_s, m_window.get());
        before->move(0, 0);
        panel->setGeometry(0, 50, 900, 400);
        after->move(0, 460);
        before->show();
        panel->show();
        after->show();
        // Records `decisionMade`, which the panel emits after a decision so that its page can move
        // the keyboard.
        QSignalSpy decided(panel, &JoinApplicationsPanel::decisionMade);
        QCOMPARE(m_session.store->reviewableJoinApplications().size(), another ? 2 : 1);
        QTRY_VERIFY(button(panel, u"通过 Carol Ng 的申请"_s));
        // The review reply is made to fail with a 500 status and a message body.
        if (refused)
            m_backend->fail(u"POST"_s, u"v1/team/review"_s,
                            FakeReply(500, R"({"message":"申请已被处理"})"));
        before->setFocus(Qt::TabFocusReason);
        QVERIFY(tabToButton(u"通过 Carol Ng 的申请"_s));
        QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!panel->busyID());
        // After a refusal, focus is back on Carol's "通过" inside the panel, and no decision is
        // announced.
        if (refused) {
            QTRY_COMPARE(UiTest::accessibleNameOf(QApplication::focusWidget()),
                         u"通过 Carol Ng 的申请"_s);
            QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));
            QCOMPARE(decided.size(), 0);
            return;
        }
        // One decision is announced, with the Tab focus reason as its argument, and the
        // application count drops by one.
        QTRY_COMPARE(decided.size(), 1);
        QCOMPARE(decided.first().first().value<Qt::FocusReason>(), Qt::TabFocusReason);
        QCOMPARE(m_session.store->reviewableJoinApplications().size(), another ? 1 : 0);
        // Focus rests on the panel itself, not on any decision button. It stays there after Dave's
        // buttons have appeared.
        QCOMPARE(QApplication::focusWidget(), panel);
        if (another)
            QVERIFY(button(panel, u"通过 Dave Ho 的申请"_s));
        QCOMPARE(QApplication::focusWidget(), panel);
    }

    // Saving team settings keeps an administrator that another manager
    // added while the sheet was open, unless the user changed the set.
    void teamSettingsKeepAnotherManagersChange_data()
    {
        // `rename` renames the team in the sheet, and `editAdministrators` changes the
        // administrator set there.
        QTest::addColumn<bool>("rename");
        QTest::addColumn<bool>("editAdministrators");
        QTest::newRow("name only") << true << false;
        QTest::newRow("name and administrators") << true << true;
        QTest::newRow("administrators only, renamed meanwhile") << false << true;
    }
    void teamSettingsKeepAnotherManagersChange()
    {
        QFETCH(bool, rename);
        QFETCH(bool, editAdministrators);
        m_backend = std::make_unique<FakeBackend>();
        // Three users. Alice, signed in on a separate client, makes herself and Bob the team's
        // administrators before the sheet opens.
        const QUuid aliceID = m_backend->addUser(u"alice"_s, u"pw-alice-1"_s).accountID;
        const QUuid bobID = m_backend->addUser(u"bob"_s, u"pw-bob-1"_s).accountID;
        const QUuid carolID = m_backend->addUser(u"carol"_s, u"pw-carol-1"_s).accountID;
        const auto aliceElsewhere = TestSupport::signedInClient(*m_backend, u"alice"_s);
        TeamMutation twoAdmins;
        twoAdmins.administratorIDs = QList<QUuid>{aliceID, bobID};
        QVERIFY(TestSupport::await(aliceElsewhere->mutateTeam(u"settings"_s, twoAdmins)));

        signIn(u"alice"_s);
        auto *sheet = TeamManagementSheet::present(m_session.store.get(), m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QCOMPARE(sheet->accessibleName(), u"管理团队"_s);
        QCOMPARE(sheet->administrators(), (QSet<QUuid>{aliceID, bobID}));
        shot(sheet, u"team-sheet"_s);

        // Bob renames the team and makes Carol an administrator meanwhile.
        const auto bob = TestSupport::signedInClient(*m_backend, u"bob"_s);
        TeamMutation threeAdmins;
        threeAdmins.name = u"Bob's Lab"_s;
        threeAdmins.administratorIDs = QList<QUuid>{aliceID, bobID, carolID};
        QVERIFY(TestSupport::await(bob->mutateTeam(u"settings"_s, threeAdmins)));
        m_backend->clearRequests();

        if (rename)
            sheet->setName(u"Renamed Lab"_s);
        if (editAdministrators)
            sheet->setAdministrator(bobID, false);
        QPointer<TeamManagementSheet> guard(sheet);
        sheet->saveAction();
        QTRY_VERIFY(!guard);
        const auto sent = m_backend->requests(u"POST"_s, u"v1/team/settings"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.first().json();
        // The save sends `name` only if it was edited, and `administratorIDs` only if the set was
        // edited.
        QCOMPARE(body.contains(u"name"_s), rename);
        if (rename)
            QCOMPARE(body.value(u"name"_s).toString(), u"Renamed Lab"_s);
        QCOMPARE(body.contains(u"administratorIDs"_s), editAdministrators);
        const QSet<QUuid> now = idSet(m_session.store->team()->administratorIDs);
        // If the set was edited, the sheet's own {Alice, Bob} minus Bob is sent, so Carol is
        // dropped as well and only Alice remains. Otherwise Bob's three administrators stay.
        if (editAdministrators)
            QCOMPARE(now, (QSet<QUuid>{aliceID}));
        else
            QCOMPARE(now, (QSet<QUuid>{aliceID, bobID, carolID}));
        // The displayed name is the sheet's rename if there was one, else Bob's rename from the
        // backend.
        QCOMPARE(m_session.store->teamDisplayName(), rename ? u"Renamed Lab"_s : u"Bob's Lab"_s);
    }

    // In a page taller than its content the one application stays a row at
    // the top of a card as tall as its rows.
    void joinApplicationRowsStackFromTheTop()
    {
        carolAppliesToAlicesTeam();
        signIn(u"alice"_s);
        auto *scroll = new QScrollArea(m_window.get());
        // A resizable scroll area stretches the panel to the 700-px viewport, which is taller than
        // its single application.
        scroll->setWidgetResizable(true);
        auto *panel = new JoinApplicationsPanel(m_session.store.get());
        scroll->setWidget(panel);
        scroll->resize(900, 700);
        scroll->show();
        QAbstractButton *approve = button(panel, u"通过 Carol Ng 的申请"_s);
        QVERIFY(approve);
        // Once the panel is stretched past 600 px, the approve button must sit within 120 px of
        // its top, and the card must stay under 200 px tall instead of filling the height.
        QTRY_VERIFY(panel->height() > 600);
        const int top = approve->mapTo(panel, QPoint(0, 0)).y();
        QVERIFY2(top < 120, qPrintable(QString::number(top)));
        Panel *card = panel->findChild<Panel *>();
        QVERIFY(card);
        QVERIFY2(card->height() < 200, qPrintable(QString::number(card->height())));
        shot(scroll, u"join-applications-tall"_s);
    }

    // A failed rejection keeps the sheet open with the reason: the backend's
    // message, or "处理失败，请重试。" when the store gave none.
    void failedRejectionKeepsTheSheetOpen_data()
    {
        // `storeGone` destroys the store while the rejection is in flight. `shown` is the error
        // the sheet must then display.
        QTest::addColumn<bool>("storeGone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("backend refuses") << false << u"申请已被处理"_s;
        QTest::newRow("store gone meanwhile") << true << JoinApplicationsPanel::rejectFailedMessage;
    }
    void failedRejectionKeepsTheSheetOpen()
    {
        QFETCH(bool, storeGone);
        QFETCH(QString, shown);
        carolAppliesToAlicesTeam();
        signIn(u"alice"_s);
        auto *panel = new JoinApplicationsPanel(m_session.store.get(), m_window.get());
        panel->resize(900, 300);
        panel->show();
        // The delay of 400 ms keeps the request in flight long enough for the store to be reset.
        // The other row instead fails the request with the backend's message.
        if (storeGone)
            m_backend->delay(u"POST"_s, u"v1/team/review"_s, std::chrono::milliseconds(400));
        else
            m_backend->fail(u"POST"_s, u"v1/team/review"_s,
                            FakeReply(500, R"({"message":"申请已被处理"})"));
        // The reject button opens a destructive confirmation sheet. For this decision it has no
        // typed-confirmation field.
        QVERIFY(click(panel, u"拒绝 Carol Ng 的申请"_s));
        auto *sheet = waitForSheet<DestructiveConfirmationSheet>(m_window.get());
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(!sheet->confirmationField());
        QPointer<DestructiveConfirmationSheet> guard(sheet);
        sheet->run();
        if (storeGone) {
            // The test waits until the sheet is busy, meaning the request has gone out, and only
            // then destroys the session's store.
            QTRY_VERIFY(sheet->isBusy());
            m_session.store.reset();
        }
        // The sheet stays open and idle, showing the error.
        QTRY_COMPARE(sheet->error(), shown);
        QVERIFY(guard);
        QVERIFY(!sheet->isBusy());
        const auto sent = m_backend->requests(u"POST"_s, u"v1/team/review"_s);
        QCOMPARE(sent.size(), 1);
        // The default of true means a missing `approve` key would fail this check. Only an
        // explicit false passes.
        QCOMPARE(sent.first().json().value(u"approve"_s).toBool(true), false);
        sheet->reject();
    }

    // Saving a group sends the member list as it stands on the backend,
    // with only the user's own additions and removals applied, so a member
    // another administrator added while the editor was open stays.
    void groupEditorKeepsAMemberAddedMeanwhile_data()
    {
        // `picked` is the full member list the user chooses in the editor, and empty means no
        // choice is made. `saved` is the list the backend must end up with, given that Carol was
        // added meanwhile.
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("renamed only")
            << QStringList() << QStringList{u"alice"_s, u"bob"_s, u"carol"_s};
        QTest::newRow("one added") << QStringList{u"alice"_s, u"bob"_s, u"dave"_s}
                                   << QStringList{u"alice"_s, u"bob"_s, u"carol"_s, u"dave"_s};
        QTest::newRow("one removed")
            << QStringList{u"alice"_s} << QStringList{u"alice"_s, u"carol"_s};
    }
    void groupEditorKeepsAMemberAddedMeanwhile()
    {
        QFETCH(QStringList, picked);
        QFETCH(QStringList, saved);
        m_backend = std::make_unique<FakeBackend>();
        QMap<QString, QUuid> ids;
        for (const QString &name : {u"alice"_s, u"bob"_s, u"carol"_s, u"dave"_s})
            ids.insert(name, m_backend->addUser(name, u"pw-"_s + name + u"-1"_s).accountID);
        // Builds the backend's record for the group. IDs are written uppercase without braces,
        // with Alice as owner and only administrator.
        auto groupJson = [&](const QStringList &members) {
            QJsonArray memberIDs;
            for (const QString &name : members)
                memberIDs.append(ids.value(name).toString(QUuid::WithoutBraces).toUpper());
            return QJsonObject{
                {u"id"_s, u"5B1D3C7E-2F4A-4B6C-9D8E-0A1B2C3D4E5F"_s},
                {u"name"_s, u"Design"_s},
                {u"ownerID"_s, ids.value(u"alice"_s).toString(QUuid::WithoutBraces).toUpper()},
                {u"memberIDs"_s, memberIDs},
                {u"administratorIDs"_s,
                 QJsonArray{ids.value(u"alice"_s).toString(QUuid::WithoutBraces).toUpper()}},
            };
        };
        // The backend starts with Alice and Bob in the group, so the editor opens on those two.
        m_backend->setCollection(u"memberGroups"_s, QJsonArray{groupJson({u"alice"_s, u"bob"_s})});
        signIn(u"alice"_s);
        WorkspaceStore &store = *m_session.store;
        QCOMPARE(store.memberGroups().size(), 1);
        auto *editor =
            MemberGroupEditor::present(&store, store.memberGroups().first(), m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(editor));

        // Another administrator adds Carol; the refresh brings her in.
        m_backend->setCollection(u"memberGroups"_s,
                                 QJsonArray{groupJson({u"alice"_s, u"bob"_s, u"carol"_s})});
        // After the backend gains Carol, a store refresh brings her in while the editor stays
        // open.
        TestSupport::await(store.refresh());
        QCOMPARE(store.memberGroups().first().memberIDs.size(), 3);

        // Every row renames the group, so a save is always sent. The rows differ only in member
        // choices.
        editor->setName(u"Design team"_s);
        if (!picked.isEmpty()) {
            QList<PayeeProfile> people;
            // The usernames are turned into profiles. Every picked name must match one, otherwise
            // the counts differ.
            for (const PayeeProfile &person : store.allProfiles())
                if (picked.contains(person.username))
                    people.append(person);
            QCOMPARE(people.size(), picked.size());
            editor->takeMembers(people);
        }
        QPointer<MemberGroupEditor> guard(editor);
        editor->save();
        QTRY_VERIFY(!guard);

        const QJsonArray groups = m_backend->collection(u"memberGroups"_s).toArray();
        QCOMPARE(groups.size(), 1);
        const QJsonObject group = groups.first().toObject();
        QCOMPARE(group.value(u"name"_s).toString(), u"Design team"_s);
        QSet<QUuid> expected;
        for (const QString &name : saved)
            expected.insert(ids.value(name));
        QSet<QUuid> members;
        // The saved member IDs are read back from the backend's collection and compared as a set,
        // so order does not matter.
        for (const QJsonValue &id : group.value(u"memberIDs"_s).toArray())
            members.insert(QUuid::fromString(id.toString()));
        QCOMPARE(members, expected);
    }

    // The list the editor computes, without a backend.
    void membersToSaveAppliesTheUsersChange()
    {
        // Four independent IDs. The current group has owner `a`, and `b` is listed twice.
        const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(),
                    d = QUuid::createUuid();
        MemberGroup current;
        current.ownerID = a;
        // With administrators {a, b} and no picked list, the result is b, c, a. The repeated `b`
        // appears once, and the owner `a` is appended.
        current.memberIDs = {b, c, b};
        // The owner stands as the administrator and is listed.
        QCOMPARE(MemberGroupEditor::membersToSave(current, {a, b}, std::nullopt),
                 (QList<QUuid>{b, c, a}));
        // With the picked list {a, d}, the result is c, a, d. `b` leaves, `c` stays, the owner `a`
        // stays, and `d` is added.
        QCOMPARE(MemberGroupEditor::membersToSave(current, {a, b}, QList<QUuid>{a, d}),
                 (QList<QUuid>{c, a, d}));
    }

    void teamSheetRefusesABlankNameAndGuardsRemoval()
    {
        openGuest();
        auto *sheet = TeamManagementSheet::present(m_store.get(), m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        // In the guest workspace the sheet offers no team invitation code.
        QVERIFY(!findVisibleByAccessibleName<QAbstractButton>(sheet, u"生成团队邀请码"_s));
        // A name made only of spaces is refused as soon as it is saved, with `nameMissingMessage`.
        // The sheet is not left busy.
        sheet->setName(u"  "_s);
        sheet->saveAction();
        QCOMPARE(sheet->error(), TeamManagementSheet::nameMissingMessage);
        QVERIFY(!sheet->isBusy());

        // In removal mode the user's own row is locked, and "移除所选成员" stays disabled until Bob is
        // ticked.
        QVERIFY(click(sheet, u"移除成员"_s));
        QTRY_VERIFY(sheet->rowsView()->indexOfLabel(u"选择移除 Mia Wong"_s).isValid());
        QVERIFY(!rowEnabled(sheet->rowsView(), u"选择移除 Mia Wong"_s));
        QVERIFY(!button(sheet, u"移除所选成员"_s)->isEnabled());
        clickRow(sheet->rowsView(), u"选择移除 Bob Chan"_s);
        QTRY_VERIFY(button(sheet, u"移除所选成员"_s)->isEnabled());
        // `removeAction` yields a refusal message, or nothing when the removal went through. After
        // success the sheet leaves removal mode, and the store holds two profiles.
        const auto refusal = TestSupport::await(sheet->removeAction());
        QVERIFY2(!refusal, qPrintable(refusal.value_or(QString())));
        QVERIFY(!sheet->isRemoving());
        QCOMPARE(m_store->allProfiles().size(), 2);
    }

    void guestPersonnelShowsTheTree()
    {
        openGuest();
        auto *screen = new PersonnelManagementScreen(m_store.get(), m_window.get());
        screen->resize(1000, 800);
        screen->show();
        // The guest tree shows a team node labelled "Lab" and a "Design" group node.
        QTRY_VERIFY(findVisibleByAccessibleName<QAbstractButton>(screen, u"Lab"_s));
        QVERIFY(button(screen, u"Design"_s));
        // The team node counts each person once, the user among them.
        const QString count = u"3 位成员，"_s;
        QCOMPARE(QString::number(m_store->allProfiles().size()) + u" 位成员，"_s, count);
        bool counted = false;
        for (PaletteLabel *label : screen->findChildren<PaletteLabel *>())
            counted = counted || label->text().startsWith(count);
        QVERIFY(counted);
        shot(screen, u"personnel-guest"_s);
        // Pressing the team node opens the team sheet as a child of the screen, named "管理团队".
        QVERIFY(click(screen, u"Lab"_s));
        auto *sheet = waitForSheet<TeamManagementSheet>(screen);
        QVERIFY(sheet);
        QCOMPARE(sheet->accessibleName(), u"管理团队"_s);
        sheet->reject();
    }
};

// Creates the application and runs every private slot, with `initTestCase` first and `cleanup`
// after each one.
QTEST_MAIN(TestPeopleScreens)
#include "tst_PeopleScreens.moc"
