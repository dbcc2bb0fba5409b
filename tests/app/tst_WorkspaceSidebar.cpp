/*
 * Tests WorkspaceSidebar and its SidebarTeamSwitcher by feeding them a State, usually built by
 * stateWith, and checking section dividers, badges, selection, clicks, keyboard focus, fitting at
 * the window's least height, the switching state, tab order, texts and the switcher menu. The
 * sidebar only emits signals such as pageChosen, editProfile, selectTeam, createTeam and
 * applyToTeam; where a test needs the window's part, it feeds the chosen page back through
 * setState. Menus are flattened into MenuEntry lists by entriesOf so whole menus compare with
 * QCOMPARE, and the QTest::toString specialisation prints them on failure.
 */
#include "app/SidebarTeamSwitcher.h"
#include "app/WorkspaceSidebar.h"
#include "model/PeopleRules.h"
#include "ui/Animation.h"
#include "ui/InteractiveSurface.h"
#include "ui/KeptFocus.h"
#include "ui/PaletteLabel.h"
#include "ui/SidebarRow.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using PageList = QList<WorkspacePage>;
using TeamList = QList<CloudTeamSummary>;

namespace {
// Names are given in odd case; brandAndProfileTexts expects fullName to render them as "Member
// One".
PayeeProfile person()
{
    PayeeProfile profile;
    profile.firstName = u"member"_s;
    profile.lastName = u"ONE"_s;
    profile.username = u"member.one"_s;
    return profile;
}

// The base state: this person, the given pages, team "Lab", overview selected, and no badges or
// teams; tests change fields from here.
WorkspaceSidebar::State stateWith(const PageList &pages)
{
    WorkspaceSidebar::State state;
    state.profile = person();
    state.pages = pages;
    state.teamName = u"Lab"_s;
    state.page = WorkspacePage::overview;
    return state;
}

// One menu action as entriesOf sees it: text is the action's raw text, so an ampersand appears
// doubled, and checked is derived from the action rather than its checkable flag.
struct MenuEntry {
    QString text;
    bool enabled = true;
    bool checked = false; // shows the checkmark
    friend bool operator==(const MenuEntry &, const MenuEntry &) = default;
};
using Entries = QList<MenuEntry>;

// Separators become an enabled, unchecked "—" entry. An action counts as checked when it has an
// icon and is disabled, which is how the current team is shown in the expected entries.
Entries entriesOf(QMenu *menu)
{
    Entries entries;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            entries.append({u"—"_s, true, false});
        else
            entries.append({action->text(), action->isEnabled(),
                            !action->icon().isNull() && !action->isEnabled()});
    }
    return entries;
}

// Returns the first action whose text matches exactly, or nullptr; callers dereference it
// unchecked, so a missing name crashes the test.
QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}
} // namespace

namespace QTest {
// Prints an entry in failure messages; for example {"R&&D", false, true} prints "R&&D (disabled)
// ✓". qstrdup is used because QTest frees the returned string with delete[].
template <> char *toString(const MenuEntry &entry)
{
    return qstrdup(qPrintable(entry.text + (entry.enabled ? u""_s : u" (disabled)"_s) +
                              (entry.checked ? u" ✓"_s : u""_s)));
}
} // namespace QTest

class TestWorkspaceSidebar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setReducedMotion(true); }

    void dividersFallBetweenSections_data();
    void dividersFallBetweenSections();
    void badgesAndSelection();
    void clickingRowsAndProfile();
    void clickTakesTheKeyboardAlong();
    void everyRowInSightAtTheWindowsHeight_data();
    void everyRowInSightAtTheWindowsHeight();
    void switchingDisablesRowsOnly();
    void tabReadsTheSidebarFromTheTop();
    void brandAndProfileTexts();
    void switcherMenu_data();
    void switcherMenu();
    void switcherChoicesReachTheSidebar();
    void switcherStates();
    void switcherShots();
};

// Each row lists the pages that a divider comes right before; with every page there are three,
// before budgets, people and developer.
void TestWorkspaceSidebar::dividersFallBetweenSections_data()
{
    using enum WorkspacePage;
    QTest::addColumn<PageList>("pages");
    QTest::addColumn<PageList>("dividers");

    QTest::newRow("every page") << allWorkspacePages() << PageList{budgets, people, developer};
    QTest::newRow("member") << PageList{notifications, overview, payouts, people}
                            << PageList{people};
    QTest::newRow("approvals alone among the management pages")
        << PageList{notifications, overview, payouts, approvals, people}
        << PageList{approvals, people};
    // No divider goes above the first row, even when that row is a management page.
    QTest::newRow("a management page first")
        << PageList{budgets, approvals, people} << PageList{people};
    // A divider falls both when leaving the member pages and when returning to them, so overview,
    // claimLedger, payouts gives two.
    QTest::newRow("back from management to a member page")
        << PageList{overview, claimLedger, payouts} << PageList{claimLedger, payouts};
    QTest::newRow("developer right after the member pages")
        << PageList{notifications, developer} << PageList{developer};
    QTest::newRow("nothing") << PageList{} << PageList{};
}

void TestWorkspaceSidebar::dividersFallBetweenSections()
{
    QFETCH(PageList, pages);
    QFETCH(PageList, dividers);
    WorkspaceSidebar sidebar;
    sidebar.setState(stateWith(pages));
    // The divider list and the divider count must agree.
    QCOMPARE(sidebar.pagesAfterDividers(), dividers);
    QCOMPARE(sidebar.sectionDividerCount(), dividers.size());
}

void TestWorkspaceSidebar::badgesAndSelection()
{
    using enum WorkspacePage;
    WorkspaceSidebar sidebar;
    WorkspaceSidebar::State state = stateWith(allWorkspacePages());
    // Zero and negative counts show no badge, and budgets has no entry at all.
    state.badges = {{notifications, 12}, {approvals, 12}, {overview, 0}, {payouts, -3}};
    sidebar.setState(state);

    // The same count of 12 is worded differently for notifications and approvals.
    QCOMPARE(sidebar.row(notifications)->accessibleDescription(), u"12 条未读"_s);
    QCOMPARE(sidebar.row(approvals)->accessibleDescription(), u"12 项待处理"_s);
    QVERIFY(!sidebar.row(overview)->showsBadge());
    QVERIFY(!sidebar.row(payouts)->showsBadge());
    QVERIFY(!sidebar.row(budgets)->showsBadge());
    QVERIFY(sidebar.row(overview)->isSelected());

    // An absent page, or one the list does not hold, marks no row.
    for (std::optional<WorkspacePage> page :
         {std::optional<WorkspacePage>(), std::optional(developer)}) {
        state.pages = PageList{notifications, overview, payouts, people};
        state.page = page;
        sidebar.setState(state);
        for (SidebarRow *row : sidebar.findChildren<SidebarRow *>())
            QVERIFY(!row->isSelected());
    }
}

void TestWorkspaceSidebar::clickingRowsAndProfile()
{
    using enum WorkspacePage;
    // The stage is shown active so mouse clicks reach the rows.
    UiTest::Stage stage;
    stage.resize(260, 800);
    auto *sidebar = new WorkspaceSidebar(&stage);
    sidebar->setGeometry(stage.rect());
    sidebar->setState(stateWith(allWorkspacePages()));
    stage.showActive();

    QSignalSpy chosen(sidebar, &WorkspaceSidebar::pageChosen);
    QTest::mouseClick(sidebar->row(reports), Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).value<WorkspacePage>(), reports);
    // The sidebar only reports the click; the window decides the selection.
    QVERIFY(!sidebar->row(reports)->isSelected());

    QSignalSpy edit(sidebar, &WorkspaceSidebar::editProfile);
    QTest::mouseClick(sidebar->profileRow(), Qt::LeftButton);
    QCOMPARE(edit.size(), 1);
}

// The keyboard on a row chosen with Return comes along to a row clicked
// next, without a ring: the row left no longer stands out, and Space
// chooses the page clicked, not the one left.
void TestWorkspaceSidebar::clickTakesTheKeyboardAlong()
{
    using enum WorkspacePage;
    UiTest::Stage stage;
    stage.resize(260, 800);
    auto *sidebar = new WorkspaceSidebar(&stage);
    sidebar->setGeometry(stage.rect());
    WorkspaceSidebar::State state = stateWith(allWorkspacePages());
    sidebar->setState(state);
    // As the window does: the page chosen is the one shown.
    connect(sidebar, &WorkspaceSidebar::pageChosen, sidebar, [sidebar, &state](WorkspacePage page) {
        state.page = page;
        sidebar->setState(state);
    });
    stage.showActive();

    auto *payoutsRow = UiTest::findByAccessibleName<SidebarRow>(sidebar, u"我的到账"_s);
    auto *budgetsRow = UiTest::findByAccessibleName<SidebarRow>(sidebar, u"预算管理"_s);
    QVERIFY(payoutsRow && budgetsRow);
    // Focusing by Tab and pressing Return chooses payouts and leaves the visible focus ring on
    // that row.
    UiTest::tabFocus(payoutsRow);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(state.page, std::optional(payouts));
    QVERIFY(payoutsRow->hasVisibleFocus());

    // The spy starts after the Return, so it counts only the click and the later Space.
    QSignalSpy chosen(sidebar, &WorkspaceSidebar::pageChosen);
    QTest::mouseClick(budgetsRow, Qt::LeftButton);
    QCOMPARE(state.page, std::optional(budgets));
    QCOMPARE(QApplication::focusWidget(), budgetsRow);
    for (QWidget *widget : stage.findChildren<QWidget *>())
        QVERIFY2(!showsFocusRing(widget), qPrintable(UiTest::accessibleNameOf(widget)));

    // Space on the clicked row chooses budgets again, making two choices, both budgets.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(chosen.size(), 2);
    for (const QList<QVariant> &choice : std::as_const(chosen))
        QCOMPARE(choice.at(0).value<WorkspacePage>(), budgets);
    QCOMPARE(state.page, std::optional(budgets));
}

void TestWorkspaceSidebar::everyRowInSightAtTheWindowsHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("badged");
    QTest::addColumn<bool>("compact");
    // 700 is the window's least height; the sidebar runs its whole height.
    QTest::newRow("least window height") << 700 << false << true;
    // Badges make their rows a little taller: still no scroll bar, whose
    // room would push the badges aside.
    QTest::newRow("least window height, every page badged") << 700 << true << true;
    // Same data as the row above; its tag ends in "later", which makes the test apply the badges
    // only after the sidebar is shown.
    QTest::newRow("least window height, badges come later") << 700 << true << true;
    QTest::newRow("tall window") << 1000 << true << false;
}

void TestWorkspaceSidebar::everyRowInSightAtTheWindowsHeight()
{
    QFETCH(int, height);
    QFETCH(bool, badged);
    QFETCH(bool, compact);
    // The "later" case is read from the data tag, since it has no column of its own.
    const bool later = QByteArray(QTest::currentDataTag()).endsWith("later");
    UiTest::Stage stage;
    stage.resize(260, height);
    auto *sidebar = new WorkspaceSidebar(&stage);
    sidebar->setGeometry(stage.rect());
    WorkspaceSidebar::State state = stateWith(allWorkspacePages());
    if (badged) {
        for (WorkspacePage page : allWorkspacePages())
            state.badges.insert(page, 128);
    }
    // In the later case the sidebar is shown first without badges and must re-fit when they
    // arrive.
    sidebar->setState(later ? stateWith(allWorkspacePages()) : state);
    stage.showActive();
    if (later)
        sidebar->setState(state);

    QTRY_COMPARE(sidebar->isCompact(), compact);
    auto *scroll = sidebar->findChild<QScrollArea *>();
    QVERIFY(scroll);
    // A maximum of 0 means everything fits; QTRY waits because the layout may settle on later
    // turns.
    QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
    QVERIFY(!scroll->verticalScrollBar()->isVisible());
    const QRect visible = scroll->viewport()->rect();
    for (WorkspacePage page : allWorkspacePages()) {
        SidebarRow *row = sidebar->row(page);
        const QRect at(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
        QVERIFY2(visible.contains(at), qPrintable(row->accessibleName()));
        // The rows take the list's whole width: no bar beside them.
        QCOMPARE(at.right(), visible.right() - WorkspaceSidebar::metrics().listHorizontalPadding);
    }
    if (compact) {
        // Closed up, the rows leave no room standing empty under them that
        // one more pixel in every gap would take: the gaps have it.
        const WorkspaceSidebarMetrics &m = WorkspaceSidebar::metrics();
        SidebarRow *last = sidebar->row(allWorkspacePages().last());
        // Height used by the list: the bottom of the last row, in viewport coordinates, plus the
        // bottom padding.
        const int used =
            last->mapTo(scroll->viewport(), QPoint(0, last->height())).y() + m.listBottomPadding;
        // One gap between each pair of neighbours, dividers counted among the items; for example
        // 10 pages and 3 dividers give 12 gaps. Leftover space of 12 px or more would let each gap
        // grow by a pixel, which fails the check.
        const int gaps = int(allWorkspacePages().size()) + sidebar->sectionDividerCount() - 1;
        QVERIFY2(visible.height() - used < gaps,
                 qPrintable(u"%1 px left under the list"_s.arg(visible.height() - used)));
    }

    // Growing the window opens the rows up again.
    stage.resize(260, 1000);
    sidebar->setGeometry(stage.rect());
    QTRY_VERIFY(!sidebar->isCompact());
}

void TestWorkspaceSidebar::switchingDisablesRowsOnly()
{
    using enum WorkspacePage;
    UiTest::Stage stage;
    stage.resize(260, 800);
    auto *sidebar = new WorkspaceSidebar(&stage);
    sidebar->setGeometry(stage.rect());
    WorkspaceSidebar::State state = stateWith(allWorkspacePages());
    // While switching teams, rows and the switcher are disabled even though canSelectTeam is set,
    // while the profile row stays enabled.
    state.switchingTeam = true;
    state.canSelectTeam = true;
    sidebar->setState(state);
    stage.showActive();

    QSignalSpy chosen(sidebar, &WorkspaceSidebar::pageChosen);
    SidebarRow *row = sidebar->row(budgets);
    QVERIFY(!row->isEnabled());
    UiTest::hover(row);
    // A disabled row takes no hover highlight.
    QCOMPARE(row->hoverLevel(), 0.0);
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(chosen.size(), 0);
    QVERIFY(sidebar->profileRow()->isEnabled());
    QVERIFY(!sidebar->teamSwitcher()->isEnabled());
    UiTest::saveShot(UiTest::grab(&stage), u"WorkspaceSidebar-switching"_s);

    // Clearing the switching flag makes the same row clickable again.
    state.switchingTeam = false;
    sidebar->setState(state);
    QVERIFY(row->isEnabled());
    QTest::mouseClick(row, Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
}

// Tab goes from the switcher down the rows to the profile row at the bottom,
// and from there on to the page beside the sidebar, also once the rows are
// made again for other pages.
void TestWorkspaceSidebar::tabReadsTheSidebarFromTheTop()
{
    using enum WorkspacePage;
    UiTest::Stage stage;
    stage.resize(520, 800);
    auto *sidebar = new WorkspaceSidebar(&stage);
    // The sidebar takes the left 260 px; the field sits to its right.
    sidebar->setGeometry(0, 0, 260, 800);
    // The page beside it is made after the sidebar, as the window does.
    auto *pageField = new QLineEdit(&stage);
    pageField->setAccessibleName(u"页面字段"_s);
    pageField->setGeometry(280, 20, 200, 30);
    WorkspaceSidebar::State state = stateWith({notifications, overview, payouts, people});
    state.canSelectTeam = true;
    sidebar->setState(state);
    stage.showActive();

    // Starts focus on the switcher and presses Tab count - 1 times, recording the focus widget
    // each time, so the list holds count widgets.
    const auto tabStops = [&](int count) {
        sidebar->teamSwitcher()->setFocus(Qt::TabFocusReason);
        QWidgetList stops{QApplication::focusWidget()};
        for (int i = 1; i < count; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops.append(QApplication::focusWidget());
        }
        return stops;
    };
    QWidget *switcher = sidebar->teamSwitcher();
    QWidget *profile = sidebar->profileRow();
    // Seven stops: the switcher, the four rows, the profile row, then the page field.
    QCOMPARE(tabStops(7),
             (QWidgetList{switcher, sidebar->row(notifications), sidebar->row(overview),
                          sidebar->row(payouts), sidebar->row(people), profile, pageField}));

    // The pages change (a budget administrator now): new rows, same order.
    state.pages = {notifications, overview, payouts, budgets, people};
    sidebar->setState(state);
    // Waits until the rebuilt rows are shown before walking the tab chain again.
    QTRY_VERIFY(sidebar->row(budgets)->isVisible());
    QCOMPARE(tabStops(8),
             (QWidgetList{switcher, sidebar->row(notifications), sidebar->row(overview),
                          sidebar->row(payouts), sidebar->row(budgets), sidebar->row(people),
                          profile, pageField}));
}

void TestWorkspaceSidebar::brandAndProfileTexts()
{
    WorkspaceSidebar sidebar;
    sidebar.setState(stateWith(PageList{WorkspacePage::overview}));
    // The bare version text, the label with a "v" prefix, and its accessible name must all carry
    // the same number.
    QCOMPARE(WorkspaceSidebar::versionText(), u"1.0.0"_s);
    auto *version = sidebar.findChild<PaletteLabel *>(u"versionLabel"_s);
    QVERIFY(version);
    QCOMPARE(version->text(), u"v1.0.0"_s);
    QCOMPARE(version->accessibleName(), u"版本 1.0.0"_s);
    const auto labels = sidebar.findChildren<PaletteLabel *>();
    // Some label in the sidebar must show the brand name.
    QVERIFY(std::any_of(labels.begin(), labels.end(),
                        [](PaletteLabel *label) { return label->text() == u"Vestrano"_s; }));

    InteractiveSurface *profile = sidebar.profileRow();
    QCOMPARE(fullName(person()), u"Member One"_s);
    QCOMPARE(UiTest::accessibleNameOf(profile), u"编辑 Member One 的个人资料"_s);
    QCOMPARE(profile->toolTip(), u"编辑个人资料（@member.one）"_s);
}

void TestWorkspaceSidebar::switcherMenu_data()
{
    QTest::addColumn<TeamList>("teams");
    QTest::addColumn<std::optional<QString>>("teamID");
    QTest::addColumn<Entries>("entries");

    const MenuEntry create{u"创建团队"_s};
    const MenuEntry apply{u"输入邀请码"_s};
    const MenuEntry divider{u"—"_s};

    // With no teams the menu has no team entries and no divider, only the two actions; the team ID
    // need not match any team.
    QTest::newRow("no teams") << TeamList{} << std::optional<QString>(u"t1"_s)
                              << Entries{create, apply};
    const TeamList teams{
        {u"t1"_s, u"Alpha"_s, u"pending"_s, false},
        {u"t2"_s, u"Beta"_s, u"rejected"_s, false},
        {u"t3"_s, u"Gamma"_s, u"active"_s, false},
        {u"t4"_s, u"R&D"_s, u"active"_s, true},
    };
    // Pending and rejected teams get a suffix and active ones none; the ampersand is doubled so it
    // is not read as a mnemonic, and the current team is disabled and marked.
    QTest::newRow("marks, escaping and the current team")
        << teams << std::optional<QString>(u"t4"_s)
        << Entries{{u"Alpha（待加入）"_s},
                   {u"Beta（未加入）"_s},
                   {u"Gamma"_s},
                   {u"R&&D"_s, false, true},
                   divider,
                   create,
                   apply};
    // Without a current team every team is enabled and none is marked.
    QTest::newRow("no current team")
        << teams << std::optional<QString>() << Entries{{u"Alpha（待加入）"_s},
                                                        {u"Beta（未加入）"_s},
                                                        {u"Gamma"_s},
                                                        {u"R&&D"_s},
                                                        divider,
                                                        create,
                                                        apply};
}

void TestWorkspaceSidebar::switcherMenu()
{
    QFETCH(TeamList, teams);
    QFETCH(std::optional<QString>, teamID);
    QFETCH(Entries, entries);

    SidebarTeamSwitcher switcher;
    switcher.setState(
        {.name = u"Lab"_s, .teamID = teamID, .teams = teams, .switching = false, .enabled = true});
    // The unique_ptr deletes the returned menu when the test ends.
    std::unique_ptr<QMenu> menu(switcher.buildMenu());
    QCOMPARE(entriesOf(menu.get()), entries);
}

void TestWorkspaceSidebar::switcherChoicesReachTheSidebar()
{
    WorkspaceSidebar sidebar;
    WorkspaceSidebar::State state = stateWith(allWorkspacePages());
    state.teams = {{u"t1"_s, u"Alpha"_s, u"active"_s, false},
                   {u"t2"_s, u"Beta"_s, u"active"_s, false}};
    state.teamID = u"t1"_s;
    state.canSelectTeam = true;
    sidebar.setState(state);

    QSignalSpy select(&sidebar, &WorkspaceSidebar::selectTeam);
    QSignalSpy create(&sidebar, &WorkspaceSidebar::createTeam);
    QSignalSpy apply(&sidebar, &WorkspaceSidebar::applyToTeam);
    std::unique_ptr<QMenu> menu(sidebar.teamSwitcher()->buildMenu());
    // Triggering a disabled action does nothing, so Alpha, the current team, emits no selectTeam.
    actionNamed(menu.get(), u"Alpha"_s)->trigger(); // the current team: disabled
    actionNamed(menu.get(), u"Beta"_s)->trigger();
    actionNamed(menu.get(), u"创建团队"_s)->trigger();
    actionNamed(menu.get(), u"输入邀请码"_s)->trigger();
    // Only Beta's choice reaches selectTeam, carrying its ID "t2".
    QCOMPARE(select.size(), 1);
    QCOMPARE(select.at(0).at(0).toString(), u"t2"_s);
    QCOMPARE(create.size(), 1);
    QCOMPARE(apply.size(), 1);
}

void TestWorkspaceSidebar::switcherStates()
{
    UiTest::Stage stage;
    stage.resize(260, 80);
    auto *switcher = new SidebarTeamSwitcher(&stage);
    // 232 px leaves 14 px on each side of the 260 px stage.
    switcher->setGeometry(14, 14, 232, switcher->sizeHint().height());
    SidebarTeamSwitcher::State state{
        .name = u"Lab"_s, .teamID = u"t1"_s, .teams = {}, .switching = false, .enabled = true};
    switcher->setState(state);
    stage.showActive();

    QCOMPARE(UiTest::accessibleNameOf(switcher), u"切换团队，当前团队：Lab"_s);
    QCOMPARE(switcher->toolTip(), u"当前团队：Lab；切换后将显示对应团队的预算与报销。"_s);
    QCOMPARE(switcher->faceText(), u"Lab"_s);
    QTest::mouseClick(switcher, Qt::LeftButton);
    // openMenu is non-null while the menu is shown and null again once it closes.
    QTRY_VERIFY(switcher->openMenu() && switcher->openMenu()->isVisible());
    switcher->openMenu()->close();
    QTRY_VERIFY(!switcher->openMenu());

    // Switching: the progress text, and closed to clicks whatever `enabled` says.
    state.switching = true;
    // The switching flag overrides enabled: the face shows progress text and the switcher stops
    // taking clicks.
    switcher->setState(state);
    QCOMPARE(switcher->faceText(), u"正在切换…"_s);
    QVERIFY(!switcher->isEnabled());
    QTest::mouseClick(switcher, Qt::LeftButton);
    QVERIFY(!switcher->openMenu());

    // Not enabled (guest mode, a save running): the menu cannot open.
    state.switching = false;
    state.enabled = false;
    switcher->setState(state);
    QTest::mouseClick(switcher, Qt::LeftButton);
    QVERIFY(!switcher->openMenu());

    // A long name gives way; the face keeps its height and the chevron.
    state.enabled = true;
    state.name = u"A team whose name is far too long for the sidebar column"_s;
    switcher->setState(state);
    // A minimum size hint narrower than the switcher means a long name can shrink instead of
    // widening the sidebar.
    QVERIFY(switcher->minimumSizeHint().width() < switcher->width());
}

void TestWorkspaceSidebar::switcherShots()
{
    // Runs only when shots are taken.
    UI_TEST_SHOTS_ONLY();
    for (Appearance::Scheme scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        Appearance::setOverride(scheme);
        UiTest::Stage stage;
        stage.resize(260, 140);
        SidebarTeamSwitcher::State state{.name = u"A team whose name is far too long"_s,
                                         .teamID = u"t1"_s,
                                         .teams = {},
                                         .switching = false,
                                         .enabled = true};
        auto *idle = new SidebarTeamSwitcher(&stage);
        idle->setState(state);
        idle->setGeometry(14, 14, 232, idle->sizeHint().height());
        auto *busy = new SidebarTeamSwitcher(&stage);
        state.switching = true;
        busy->setState(state);
        // The busy switcher sits below the idle one, from y 76, so both appear in one picture.
        busy->setGeometry(14, 76, 232, busy->sizeHint().height());
        stage.showActive();
        const QString suffix = scheme == Appearance::Scheme::dark ? u"dark"_s : u"light"_s;
        UiTest::saveShot(UiTest::grab(&stage), u"SidebarTeamSwitcher-"_s + suffix);
    }
    // Clears the scheme override so later tests start from the system appearance.
    Appearance::setOverride(std::nullopt);
}

QTEST_MAIN(TestWorkspaceSidebar)
#include "tst_WorkspaceSidebar.moc"
