/*
 * Tests the budget scope a screen stores and filters by, and the picker that sets it. A scope is
 * all budgets, one group or one budget; it round-trips through a text key kept in QSettings, is
 * checked against a WorkspaceStore so that a budget the profile doesn't administer, or a group
 * holding none it does, reads as all, and gives the set of budget IDs to filter by, or no set for
 * all. The Fixture builds one store of groups and budgets the profile does and doesn't administer,
 * which the option, validation and picker tests read. initTestCase gives QSettings a store of this
 * test's own and clears it before any test runs. Two small tests check the day key of an instant
 * and the status set built from a list.
 */
#include "budgets/BudgetScope.h"
#include "budgets/BudgetScopePicker.h"
#include "model/Json.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "ui/FilterDropdown.h"
#include "ui/UiTestSupport.h"

#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using Scheme = Appearance::Scheme;

namespace {
// A fixed UUID for the parsing and key tests; the Fixture's store holds no group or budget with
// this ID, so it also serves as an unknown group.
const QUuid someID = QUuid::fromString(QStringLiteral("6f1c2a9e-3b4d-4e5f-8a7b-9c0d1e2f3a4b"));

// A budget with the given name and administrators; archived is written only when true, so a budget
// that isn't archived keeps the field's default instead of storing false.
Budget budget(const QString &name, const QList<QUuid> &admins, bool archived = false)
{
    Budget b;
    b.name = name;
    b.administratorIDs = admins;
    if (archived)
        b.archived = true;
    return b;
}

// A group whose budgetIDs are those of the given budgets, in the order given.
BudgetGroup group(const QString &name, const QList<Budget> &budgets)
{
    BudgetGroup g;
    g.name = name;
    for (const Budget &b : budgets)
        g.budgetIDs.append(b.id);
    return g;
}

// A workspace where the profile administers two batches of a travel group,
// an archived standalone budget and a standalone budget, but neither the
// other batch of the travel group nor anything of the equipment group.
struct Fixture {
    // Each Fixture builds its own store, so no test sees records another test wrote.
    WorkspaceStore store{std::nullopt, true};
    QUuid me;
    Budget spring, summer, autumn, archived, standalone, equipment;
    BudgetGroup travel, kit;

    Fixture()
    {
        // The profile's account is the one the scope rules check administration against.
        me = store.profile().accountID;
        const QUuid other = QUuid::createUuid();
        // Spring and autumn carry the group's "差旅 · " prefix and summer doesn't; the options test
        // shows the prefix dropped only where it is present.
        spring = budget(QStringLiteral("差旅 · 春季"), {me});
        summer = budget(QStringLiteral("夏季差旅"), {me});
        // Administered only by another account: hidden from the options, yet still inside the
        // travel group's filter.
        autumn = budget(QStringLiteral("差旅 · 秋季"), {other});
        // Archived but administered, so it stays a valid scope and is listed with the archived
        // suffix.
        archived = budget(QStringLiteral("旧设备"), {me}, true);
        standalone = budget(QStringLiteral("会议"), {me, other});
        equipment = budget(QStringLiteral("器材 · 一"), {other});
        travel = group(QStringLiteral("差旅"), {spring, summer, autumn});
        kit = group(QStringLiteral("器材"), {equipment});
        // The order given here is the order the standalone section lists: the archived budget
        // before the meeting budget.
        WorkspaceRecordWriter(store).setBudgets(
            {spring, archived, summer, autumn, standalone, equipment});
        // Kit comes before travel here, yet only travel is offered, because the profile
        // administers nothing in kit.
        WorkspaceRecordWriter(store).setGroups({kit, travel});
    }
};

// The titles of the options in order, so a whole list is compared at once.
QStringList titles(const QList<FilterOption> &options)
{
    QStringList result;
    for (const FilterOption &option : options)
        result.append(option.title);
    return result;
}

// The section each option sits under, in order; the all option has an empty section.
QStringList sections(const QList<FilterOption> &options)
{
    QStringList result;
    for (const FilterOption &option : options)
        result.append(option.section);
    return result;
}

// count budgets named 预算 1 to 预算 count, all administered by me and in no group.
QList<Budget> administered(const QUuid &me, int count)
{
    QList<Budget> budgets;
    for (int i = 0; i < count; ++i)
        budgets.append(budget(QStringLiteral("预算 %1").arg(i + 1), {me}));
    return budgets;
}

// The first row whose display text equals title exactly, searched from row 0; an invalid index
// when no row does.
QModelIndex rowTitled(QListView *list, const QString &title)
{
    const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                       title, 1, Qt::MatchExactly);
    return found.isEmpty() ? QModelIndex() : found.first();
}
} // namespace

// Each private slot is a test; Qt Test runs initTestCase first and cleanup after each test.
class TestBudgetScope : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // An organisation and application name of its own give QSettings a store only this test
        // uses; clearing it lets StoredBudgetScope start with no saved keys.
        QCoreApplication::setOrganizationName(QStringLiteral("VestranoTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_BudgetScope"));
        QSettings().clear();
        // Reduced motion turns animations off, so waits on the popup need not outlast one.
        Animations::setReducedMotion(true);
        // Activating accessibility lets queryAccessibleInterface return the interfaces whose Value
        // and Description texts the picker test reads.
        QAccessible::setActive(true);
    }
    // Undoes the scheme the shots test forces, after every test.
    void cleanup() { Appearance::setOverride(std::nullopt); }

    void parsesStoredText_data()
    {
        // Json::uuidText gives the upper-case form, the one storageKey writes; the lower-case copy
        // shows that parsing ignores the UUID's case.
        const QString upper = Json::uuidText(someID);
        const QString lower = upper.toLower();
        QTest::addColumn<QString>("text");
        QTest::addColumn<BudgetScope>("expected");
        QTest::newRow("all") << "all" << BudgetScope::all();
        // An empty text, as for a key never stored, reads as all.
        QTest::newRow("empty") << "" << BudgetScope::all();
        QTest::newRow("group") << "group:" + upper << BudgetScope::group(someID);
        QTest::newRow("budget in lower case") << "budget:" + lower << BudgetScope::budget(someID);
        // Each of these rows falls back to all: the prefix must be exactly lower-case group: or
        // budget:, followed by a bare UUID with no braces, spaces or second prefix.
        QTest::newRow("group with no UUID") << "group:travel" << BudgetScope::all();
        QTest::newRow("budget alone") << "budget:" << BudgetScope::all();
        QTest::newRow("prefix in upper case") << "GROUP:" + upper << BudgetScope::all();
        QTest::newRow("prefix capitalised") << "Budget:" + upper << BudgetScope::all();
        QTest::newRow("UUID in braces") << "group:{" + upper + "}" << BudgetScope::all();
        QTest::newRow("trailing space") << "budget:" + upper + " " << BudgetScope::all();
        QTest::newRow("group prefix, budget text") << "group:budget:" + upper << BudgetScope::all();
    }
    void parsesStoredText()
    {
        QFETCH(QString, text);
        QFETCH(BudgetScope, expected);
        QCOMPARE(BudgetScope::fromStorageKey(text), expected);
    }

    // storageKey writes the prefix and the UUID in upper case without braces, and the all scope as
    // the word all.
    void storesUpperCaseText()
    {
        QCOMPARE(BudgetScope::group(someID).storageKey(),
                 QStringLiteral("group:6F1C2A9E-3B4D-4E5F-8A7B-9C0D1E2F3A4B"));
        QCOMPARE(BudgetScope::budget(someID).storageKey(),
                 QStringLiteral("budget:6F1C2A9E-3B4D-4E5F-8A7B-9C0D1E2F3A4B"));
        QCOMPARE(BudgetScope::all().storageKey(), QStringLiteral("all"));

        // A scope kept in QSettings under the given key; with nothing stored yet it reads as all.
        StoredBudgetScope ledger(QStringLiteral("ledgerScope"));
        QCOMPARE(ledger.value(), BudgetScope::all());
        ledger.setValue(BudgetScope::budget(someID));
        QCOMPARE(QSettings().value(QStringLiteral("ledgerScope")).toString(),
                 QStringLiteral("budget:6F1C2A9E-3B4D-4E5F-8A7B-9C0D1E2F3A4B"));
        // A new StoredBudgetScope on the same key reads back what the first one wrote.
        QCOMPARE(StoredBudgetScope(QStringLiteral("ledgerScope")).value(),
                 BudgetScope::budget(someID));
        // Stored text that doesn't parse reads as all instead of failing.
        QSettings().setValue(QStringLiteral("approvalScope"), QStringLiteral("nonsense"));
        QCOMPARE(StoredBudgetScope(QStringLiteral("approvalScope")).value(), BudgetScope::all());
    }

    void validatesAndFilters()
    {
        Fixture f;
        using IDs = std::optional<QSet<QUuid>>;
        // budgetIDs gives no set for all, meaning no filter, and the single ID for a budget the
        // profile administers.
        QCOMPARE(BudgetScope::all().budgetIDs(f.store), IDs());
        QCOMPARE(BudgetScope::budget(f.spring.id).budgetIDs(f.store), IDs({f.spring.id}));
        // Another's budget reads as all and filters nothing.
        QCOMPARE(BudgetScope::budget(f.autumn.id).validated(f.store), BudgetScope::all());
        QCOMPARE(BudgetScope::budget(f.autumn.id).budgetIDs(f.store), IDs());
        // A managed group filters by all of its budgets, also another's.
        QCOMPARE(BudgetScope::group(f.travel.id).budgetIDs(f.store),
                 IDs({f.spring.id, f.summer.id, f.autumn.id}));
        // The kit group holds only another's budget, so a scope on it isn't valid; an unknown
        // group filters nothing.
        QCOMPARE(BudgetScope::group(f.kit.id).validated(f.store), BudgetScope::all());
        QCOMPARE(BudgetScope::group(someID).budgetIDs(f.store), IDs());
        // An archived budget still counts.
        QCOMPARE(BudgetScope::budget(f.archived.id).validated(f.store),
                 BudgetScope::budget(f.archived.id));
    }

    void offersSectionsInOrder()
    {
        Fixture f;
        // budgetScopeOptions lists the all option, then the groups, then each group's administered
        // budgets under its name, then the standalone budgets.
        const QList<FilterOption> options = budgetScopeOptions(f.store);
        // Traced: travel is listed and kit isn't; spring shows as 春季 with the prefix dropped,
        // summer keeps its full name, autumn is another's and left out; archived gets the 已归档
        // suffix; equipment sits in kit and is left out.
        QCOMPARE(titles(options),
                 (QStringList{"全部预算", "差旅", "春季", "夏季差旅", "旧设备（已归档）", "会议"}));
        QCOMPARE(sections(options), (QStringList{"", "预算组", "预算（差旅）", "预算（差旅）",
                                                 "独立预算", "独立预算"}));
        QCOMPARE(options[0].value.value<BudgetScope>(), BudgetScope::all());
        // Each kind of option carries its own symbol; only group options carry the group tint.
        QCOMPARE(options[0].symbol, QStringLiteral("wallet.bifold"));
        QCOMPARE(options[1].value.value<BudgetScope>(), BudgetScope::group(f.travel.id));
        QCOMPARE(options[1].symbol, QStringLiteral("link"));
        QCOMPARE(options[1].tint, std::optional(PaletteRole::groupTint));
        QCOMPARE(options[2].value.value<BudgetScope>(), BudgetScope::budget(f.spring.id));
        QVERIFY(!options[2].tint);
    }

    void searchableAboveEightBudgets_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("searchable");
        // Eight budgets give no search field; a ninth budget adds one.
        QTest::newRow("8") << 8 << false;
        QTest::newRow("9") << 9 << true;
    }
    void searchableAboveEightBudgets()
    {
        QFETCH(int, count);
        QFETCH(bool, searchable);
        WorkspaceStore store(std::nullopt, true);
        WorkspaceRecordWriter(store).setBudgets(administered(store.profile().accountID, count));
        // No groups, so the budgets follow the all option and option i is 预算 i, which is why only
        // index 9 survives the search for "9".
        WorkspaceRecordWriter(store).setGroups({});
        UiTest::Stage stage;
        // The stage owns the picker; the test reaches the dropdown by its accessible name.
        new BudgetScopePicker(&store, BudgetScope::all(), &stage);
        stage.showActive();
        auto *dropdown =
            UiTest::findByAccessibleName<FilterDropdown>(&stage, QStringLiteral("预算范围"));
        QVERIFY(dropdown);
        QTest::mouseClick(dropdown, Qt::LeftButton);
        // The popup opens on a later turn of the event loop, so the test polls for it.
        QTRY_VERIFY(dropdown->popup() && dropdown->popup()->isVisible());
        // A search field exists only in the searchable case.
        QCOMPARE(dropdown->popup()->searchField() != nullptr, searchable);
        if (searchable) {
            QTest::keyClicks(dropdown->popup()->searchField(), QStringLiteral("9"));
            // Only "预算 9" holds a 9; the all option is hidden too.
            QCOMPARE(dropdown->popup()->visibleOptions(), QList<int>{9});
        }
        dropdown->popup()->close();
    }

    // Picking a group from the popup emits scopeChanged once and marks the dropdown as filtering.
    void pickingWritesTheScreensScope()
    {
        Fixture f;
        UiTest::Stage stage;
        // In a stage 320 wide the dropdown takes a width of 240.
        stage.resize(320, 80);
        auto *picker = new BudgetScopePicker(&f.store, BudgetScope::all(), &stage);
        picker->move(20, 20);
        QSignalSpy picked(picker, &BudgetScopePicker::scopeChanged);
        stage.showActive();
        auto *dropdown =
            UiTest::findByAccessibleName<FilterDropdown>(&stage, QStringLiteral("预算范围"));
        QCOMPARE(dropdown->width(), 240);
        QCOMPARE(QAccessible::queryAccessibleInterface(dropdown)->text(QAccessible::Value),
                 QStringLiteral("全部预算"));
        // The all scope leaves the dropdown unmarked.
        QVERIFY(!dropdown->isMarkedActive());

        QTest::mouseClick(dropdown, Qt::LeftButton);
        QTRY_VERIFY(dropdown->popup() && dropdown->popup()->isVisible());
        QListView *list = dropdown->popup()->list();
        const QModelIndex row = rowTitled(list, QStringLiteral("差旅"));
        QVERIFY(row.isValid());
        // Clicks the centre of the travel row, as a user would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        // One scopeChanged carrying the group scope, which the picker also keeps as its own scope.
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.first().first().value<BudgetScope>(), BudgetScope::group(f.travel.id));
        QCOMPARE(picker->scope(), BudgetScope::group(f.travel.id));
        // Picking closes the popup; then the dropdown is marked active and reads the group's title
        // as its value.
        QTRY_VERIFY(!dropdown->popup());
        QVERIFY(dropdown->isMarkedActive());
        QCOMPARE(QAccessible::queryAccessibleInterface(dropdown)->text(QAccessible::Value),
                 QStringLiteral("差旅"));
        // The chosen title is the value; the tooltip that shows it is no
        // description, least of all as markup.
        QVERIFY(!dropdown->toolTip().isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(dropdown)->text(QAccessible::Description),
                 QString());

        // Section headings cannot be picked.
        QTest::mouseClick(dropdown, Qt::LeftButton);
        QTRY_VERIFY(dropdown->popup() && dropdown->popup()->isVisible());
        list = dropdown->popup()->list();
        const QModelIndex heading = rowTitled(list, QStringLiteral("独立预算"));
        QVERIFY(heading.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(heading).center());
        // The heading click emitted nothing: the count stays at the one earlier pick.
        QCOMPARE(picked.size(), 1);
        dropdown->popup()->close();
    }

    void staleScopeShowsAsAllAndFollowsTheStore()
    {
        Fixture f;
        UiTest::Stage stage;
        auto *picker = new BudgetScopePicker(&f.store, BudgetScope::budget(f.summer.id), &stage);
        // At first the shown scope is the screen's scope, summer, which the profile administers.
        QCOMPARE(picker->shownScope(), BudgetScope::budget(f.summer.id));
        // The user stops administering the budget.
        QList<Budget> budgets = f.store.budgets();
        for (Budget &b : budgets) {
            if (b.id == f.summer.id)
                b.administratorIDs.clear();
        }
        // Writing the budgets back without the profile as administrator makes the picker check the
        // scope again at once.
        WorkspaceRecordWriter(f.store).setBudgets(budgets);
        QCOMPARE(picker->shownScope(), BudgetScope::all());
        // The screen's own scope (and what it stored) stays until a new pick.
        QCOMPARE(picker->scope(), BudgetScope::budget(f.summer.id));
        // The option list no longer offers summer.
        QVERIFY(!titles(picker->dropdown()->options()).contains(QStringLiteral("夏季差旅")));
    }

    void dayKeyUsesHongKongDays_data()
    {
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("expected");
        // The day flips at 16:00 UTC, eight hours ahead of UTC: 15:59 stays on its day, 23:59 is
        // already the next day, and 16:00 on a year's last day gives the next year's first day.
        QTest::newRow("just before midnight UTC")
            << QDateTime(QDate(2024, 3, 1), QTime(23, 59), QTimeZone::utc()) << "2024-03-02";
        QTest::newRow("15:59 UTC")
            << QDateTime(QDate(2024, 3, 1), QTime(15, 59), QTimeZone::utc()) << "2024-03-01";
        QTest::newRow("16:00 UTC")
            << QDateTime(QDate(2024, 12, 31), QTime(16, 0), QTimeZone::utc()) << "2025-01-01";
    }
    void dayKeyUsesHongKongDays()
    {
        QFETCH(QDateTime, instant);
        QFETCH(QString, expected);
        // dayKey writes the day as year, month and day joined by hyphens, each padded.
        QCOMPARE(dayKey(Date::fromDateTime(instant)), expected);
    }

    void statusSets()
    {
        // An empty list gives an empty set; duplicates collapse, so approved, draft, approved
        // gives two statuses.
        QCOMPARE(claimStatusSetFromArray({}), QSet<ClaimStatus>());
        QCOMPARE(claimStatusSetFromArray(
                     {ClaimStatus::approved, ClaimStatus::draft, ClaimStatus::approved}),
                 (QSet<ClaimStatus>{ClaimStatus::approved, ClaimStatus::draft}));
    }

    void shots_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(Scheme::light);
        QTest::newRow("dark") << int(Scheme::dark);
    }
    void shots()
    {
        // Runs only when shots are asked for, and is skipped otherwise.
        UI_TEST_SHOTS_ONLY();
        QFETCH(int, scheme);
        // The scheme under test, undone by cleanup.
        Appearance::setOverride(Scheme(scheme));
        Fixture f;
        UiTest::Stage stage;
        stage.resize(300, 380);
        // Spring is picked, so the shot shows a chosen option.
        auto *picker = new BudgetScopePicker(&f.store, BudgetScope::budget(f.spring.id), &stage);
        picker->move(20, 20);
        stage.showActive();
        // showPopup opens the popup without a click.
        picker->dropdown()->showPopup();
        FilterDropdownPopup *popup = picker->dropdown()->popup();
        QTRY_VERIFY(popup && popup->isVisible());
        // The popup is grabbed on its own and painted onto the stage's grab at its position mapped
        // through global coordinates, so the shot shows both.
        QImage shot = UiTest::grab(&stage);
        {
            QPainter painter(&shot);
            painter.drawImage(stage.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))),
                              UiTest::grab(popup));
        }
        // The shot is named after the scheme, dark or light.
        UiTest::saveShot(shot, QStringLiteral("budget-scope-%1")
                                   .arg(Scheme(scheme) == Scheme::dark ? "dark" : "light"));
        popup->close();
    }
};

QTEST_MAIN(TestBudgetScope)
#include "tst_BudgetScope.moc"
