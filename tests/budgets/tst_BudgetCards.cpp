/*
 * Tests the budget page's cards. budgetStatus and BudgetStatusLabel turn a budget's deadline,
 * early end and archive flag into a text, a symbol and a colour, and a tile's corner shows an
 * arrow, a tag or a new highlight depending on its arguments. Other tests cover click opening, the
 * keyboard focus ring of a new tile, the row heights of BudgetTileGrid, and how budgetHeadingTitle
 * shortens a name under its group. Every tile comes from the tile() helper, or from arguments
 * built the same way, with a fixed amount detail. The clock is fixed at one moment, and cleanup
 * clears the appearance override after each test.
 */
#include "budgets/BudgetCards.h"
#include "model/BudgetRules.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "ui/InteractiveSurface.h"
#include "ui/PageHeading.h"
#include "ui/UiTestSupport.h"

#include <QTest>
#include <QVBoxLayout>

using Scheme = Appearance::Scheme;

namespace {
// The fixed moment for Clock::setNow; all deadlines and early ends below are offsets from it.
const Date now = Date::fromDateTime(QDateTime(QDate(2025, 3, 10), QTime(12, 0), QTimeZone::utc()));
constexpr double day = 24 * 3600;

// Offsets are in days and negative ones lie in the past. For example, budgetNamed("a", -2, -1) has
// a deadline two days ago and an early end one day ago, which is after that deadline.
Budget budgetNamed(const QString &name, double deadlineInDays,
                   std::optional<double> endedEarlyInDays = std::nullopt, bool archived = false)
{
    Budget budget;
    budget.name = name;
    budget.deadline = now.addingSeconds(deadlineInDays * day);
    if (endedEarlyInDays)
        budget.endedEarlyAt = now.addingSeconds(*endedEarlyInDays * day);
    if (archived)
        budget.archived = true;
    return budget;
}

// The label wraps, so a detail with more lines makes its tile taller; rowTilesShareTheTallerHeight
// relies on this.
QWidget *amountDetail(QWidget *parent, const QString &text)
{
    return new PaletteLabel(text, roleColor(PaletteRole::primaryText), uiFont(13, QFont::Medium),
                            TextWrap::wrap, parent);
}

// opens decides whether a.open is set at all; the cornerOfATile rows expect a tile with no open
// callback to have no button. When opened is given, each open adds one to it.
BudgetTile *tile(const Budget &budget, bool opens, std::optional<QString> tag, bool isNew,
                 QWidget *parent, int *opened = nullptr)
{
    BudgetTileArguments a;
    a.name = budget.name;
    a.budget = budget;
    if (opens)
        a.open = [opened] {
            if (opened)
                ++*opened;
        };
    a.showsSchedule = true;
    a.tag = std::move(tag);
    a.isNew = isNew;
    a.detail = [](QWidget *p) {
        return amountDetail(p, QStringLiteral("已用 HK$1,200.00"));
    };
    return new BudgetTile(a, parent);
}
} // namespace

class TestBudgetCards : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Clock::setNow(now);
        Animations::setReducedMotion(true);
    }
    void cleanup() { Appearance::setOverride(std::nullopt); }

    void statusOfABudget_data()
    {
        QTest::addColumn<Budget>("budget");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("color");
        const int secondary = int(PaletteRole::secondaryText);
        QTest::newRow("open") << budgetNamed("a", 5) << "接受申请中"
                              << "checkmark.circle" << int(PaletteRole::accent);
        QTest::newRow("archived, deadline ahead")
            << budgetNamed("a", 5, std::nullopt, true) << "已归档"
            << "lock" << secondary;
        // Ended a day ago with the deadline still five days ahead, so the early end decides the
        // status.
        QTest::newRow("ended early") << budgetNamed("a", 5, -1) << "已提前结束"
                                     << "lock" << secondary;
        // The early end came a day after a deadline that had already passed, so the status is the
        // same as for a plain past deadline.
        QTest::newRow("early end not before the deadline, past it")
            << budgetNamed("a", -2, -1) << "已截止"
            << "lock" << secondary;
        QTest::newRow("past its deadline") << budgetNamed("a", -1) << "已截止"
                                           << "lock" << secondary;
    }
    void statusOfABudget()
    {
        QFETCH(Budget, budget);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        QFETCH(int, color);
        // The status is compared as a whole, and the label must show the same text, symbol and
        // colour.
        QCOMPARE(budgetStatus(budget), (BudgetStatus{text, symbol, PaletteRole(color)}));
        BudgetStatusLabel label(budget);
        QCOMPARE(label.text(), text);
        QCOMPARE(label.symbolView()->symbol(), symbol);
        QCOMPARE(label.textLabel()->color(), Palette::color(PaletteRole(color)));
    }

    void cornerOfATile_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("arrow");
        QTest::addColumn<QString>("shownTag");
        QTest::addColumn<bool>("highlighted");
        // Expected corners: a tag hides the arrow, and a new tile without a tag shows "新" in its
        // place. A new tile with a tag shows that tag, and every new tile is highlighted.
        QTest::newRow("no action, no tag") << false << "" << false << false << "" << false;
        QTest::newRow("action, no tag") << true << "" << false << true << "" << false;
        QTest::newRow("action and tag") << true << "已报销" << false << false << "已报销" << false;
        QTest::newRow("new") << true << "" << true << false << "新" << true;
        QTest::newRow("new with a tag") << true << "已报销" << true << false << "已报销" << true;
    }
    void cornerOfATile()
    {
        QFETCH(bool, opens);
        QFETCH(QString, tag);
        QFETCH(bool, isNew);
        QFETCH(bool, arrow);
        QFETCH(QString, shownTag);
        QFETCH(bool, highlighted);
        UiTest::Stage stage;
        stage.resize(300, 160);
        // An empty tag in the data means no tag at all, not an empty one.
        BudgetTile *t = tile(budgetNamed(QStringLiteral("春季差旅"), 5), opens,
                             tag.isEmpty() ? std::nullopt : std::optional(tag), isNew, &stage);
        t->setGeometry(10, 10, 280, 140);
        stage.showActive();
        QCOMPARE(t->corner()->isArrowShown(), arrow);
        QCOMPARE(t->corner()->arrow()->isVisible(), arrow);
        // Hidden or not, the arrow keeps its place.
        QVERIFY(t->corner()->width() >= t->corner()->arrow()->sizeHint().width());
        QCOMPARE(t->corner()->tag() ? t->corner()->tag()->text() : QString(), shownTag);
        // A shown tag can also be found by its accessible name.
        if (!shownTag.isEmpty())
            QVERIFY(UiTest::findByAccessibleName(&stage, shownTag));
        QCOMPARE(t->highlight() && t->highlight()->isSelected(), highlighted);
        QCOMPARE(t->button() != nullptr, opens);
    }

    void tileOpensWhenClicked()
    {
        UiTest::Stage stage;
        stage.resize(300, 160);
        int opened = 0;
        BudgetTile *t = tile(budgetNamed(QStringLiteral("春季差旅"), 5), true, std::nullopt, false,
                             &stage, &opened);
        t->setGeometry(10, 10, 280, 140);
        stage.showActive();
        // The tile's clickable surface carries the budget's name as its accessible name.
        auto *button =
            UiTest::findByAccessibleName<InteractiveSurface>(&stage, QStringLiteral("春季差旅"));
        QVERIFY(button);
        // The point (40, 60) is in the button's own coordinates, inside the 280 by 140 tile.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(40, 60));
        QCOMPARE(opened, 1);
    }

    // A new tile's accent border lies where a card's keyboard ring goes. The
    // tile shows keyboard focus with a ring of its own inside the border,
    // a gap apart from it, so a focused tile never looks like a resting one;
    // focus taken by a click shows no ring.
    void newTileShowsKeyboardFocusApartFromItsBorder_data()
    {
        QTest::addColumn<Scheme>("scheme");
        QTest::newRow("light") << Scheme::light;
        QTest::newRow("dark") << Scheme::dark;
    }
    void newTileShowsKeyboardFocusApartFromItsBorder()
    {
        QFETCH(Scheme, scheme);
        Appearance::setOverride(scheme);
        UiTest::Stage stage;
        stage.resize(300, 160);
        BudgetTile *t =
            tile(budgetNamed(QStringLiteral("春季差旅"), 5), true, std::nullopt, true, &stage);
        t->setGeometry(10, 10, 280, 140);
        stage.showActive();
        QVERIFY(t->highlight());
        const QImage resting = t->grab().toImage();
        // Pixels are compared along one row through the tile's middle.
        const int y = t->height() / 2;
        // The sum of the absolute red, green and blue differences, from 0 for identical pixels up
        // to 765.
        const auto distance = [y](const QImage &a, const QImage &b, int x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            return qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) +
                   qAbs(p.blue() - q.blue());
        };
        const SelectionHighlightMetrics &m = SelectionHighlight::metrics();
        // The middle of the ring, and the middle of the gap before it.
        const int ring = int(m.borderWidth + m.focusGap + m.focusWidth / 2);
        const int gap = int(m.borderWidth + m.focusGap / 2);

        // Focus taken by the mouse must show no ring at all: the picture stays identical to the
        // resting one.
        t->button()->setFocus(Qt::MouseFocusReason);
        QVERIFY(!t->highlight()->showsFocus());
        QCOMPARE(t->grab().toImage(), resting);
        t->button()->clearFocus();

        t->button()->setFocus(Qt::TabFocusReason);
        QVERIFY(t->button()->hasVisibleFocus());
        QVERIFY(t->highlight()->showsFocus());
        const QImage focused = t->grab().toImage();
        // The ring pixel must change clearly (by more than 120), while the gap pixel must stay
        // close to rest (under 40), so the ring reads apart from the border.
        QVERIFY2(distance(focused, resting, ring) > 120,
                 qPrintable(QStringLiteral("ring %1").arg(distance(focused, resting, ring))));
        QVERIFY2(distance(focused, resting, gap) < 40,
                 qPrintable(QStringLiteral("gap %1").arg(distance(focused, resting, gap))));

        // Clearing focus restores the exact resting picture.
        t->button()->clearFocus();
        QVERIFY(!t->highlight()->showsFocus());
        QCOMPARE(t->grab().toImage(), resting);
    }

    void gridPairsTiles()
    {
        UiTest::Stage stage;
        stage.resize(520, 420);
        auto *layout = new QVBoxLayout(&stage);
        const QList<Budget> budgets = {budgetNamed("一", 5), budgetNamed("二", 5),
                                       budgetNamed("三", 5)};
        QList<BudgetTile *> tiles;
        auto *grid = new BudgetTileGrid(
            budgets,
            [&tiles](const Budget &b, QWidget *parent) {
                auto *t = tile(b, true, std::nullopt, false, parent);
                tiles.append(t);
                return t;
            },
            &stage);
        layout->addWidget(grid);
        layout->addStretch();
        stage.showActive();
        // Three tiles make two rows, with the third alone in the second row.
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(tiles.size(), 3);
        // The lone tile takes half the row, and its empty neighbour adds no height.
        QVERIFY(std::abs(tiles[2]->width() - tiles[0]->width()) <= 1);
        // The lone tile fills its row's height, so the empty half adds nothing.
        QCOMPARE(tiles[2]->height(), tiles[2]->parentWidget()->height());
        // The grid's height is the first row, the 12-pixel row gap and the second row, with
        // nothing more.
        QCOMPARE(grid->height(), tiles[0]->parentWidget()->height() + 12 + tiles[2]->height());

        // With no budgets the factory is not needed, and the grid reports no rows and a zero
        // height hint.
        BudgetTileGrid empty({}, [](const Budget &, QWidget *) { return nullptr; });
        QCOMPARE(empty.rowCount(), 0);
        QCOMPARE(empty.sizeHint().height(), 0);
    }

    void rowTilesShareTheTallerHeight()
    {
        UiTest::Stage stage;
        stage.resize(520, 420);
        auto *layout = new QVBoxLayout(&stage);
        QList<BudgetTile *> tiles;
        auto *grid = new BudgetTileGrid(
            {budgetNamed("一", 5), budgetNamed("二", 5)},
            [&tiles](const Budget &b, QWidget *parent) {
                BudgetTileArguments a;
                a.name = b.name;
                a.budget = b;
                // n is the number of tiles made so far: the first tile gets one line of detail and
                // the second three.
                a.detail = [n = tiles.size()](QWidget *p) {
                    return amountDetail(p, n == 0 ? QStringLiteral("一行")
                                                  : QStringLiteral("第一行\n第二行\n第三行"));
                };
                auto *t = new BudgetTile(a, parent);
                tiles.append(t);
                return t;
            },
            &stage);
        layout->addWidget(grid);
        layout->addStretch();
        stage.showActive();
        // The one-line tile takes the height of the three-line tile beside it.
        QCOMPARE(tiles[0]->height(), tiles[1]->height());
    }

    void headingTitleUnderItsGroup()
    {
        WorkspaceStore store(std::nullopt, true);
        Budget inGroup = budgetNamed(QStringLiteral("差旅 · 春季"), 5);
        Budget otherName = budgetNamed(QStringLiteral("夏季差旅"), 5);
        Budget alone = budgetNamed(QStringLiteral("差旅 · 会议"), 5);
        BudgetGroup group;
        group.name = QStringLiteral("差旅");
        // The group holds inGroup and otherName but not alone, even though alone's name starts
        // with the group's name.
        group.budgetIDs = {inGroup.id, otherName.id};
        WorkspaceRecordWriter(store).setBudgets({inGroup, otherName, alone});
        WorkspaceRecordWriter(store).setGroups({group});

        // Under its group, the "差旅 · " prefix is removed from the title, and one link note names
        // the group in its tint.
        auto [title, notes] = budgetHeadingTitle(inGroup, store);
        QCOMPARE(title, QStringLiteral("春季"));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0].symbol, QStringLiteral("link"));
        QCOMPARE(notes[0].text, QStringLiteral("差旅"));
        QCOMPARE(notes[0].color(), Palette::groupTint());

        // A member whose name lacks the prefix keeps its full title but still gets the group note.
        std::tie(title, notes) = budgetHeadingTitle(otherName, store);
        QCOMPARE(title, QStringLiteral("夏季差旅"));
        QCOMPARE(notes.size(), 1);

        // A budget outside the group keeps its full name and gets no note, prefix or not.
        std::tie(title, notes) = budgetHeadingTitle(alone, store);
        QCOMPARE(title, QStringLiteral("差旅 · 会议"));
        QVERIFY(notes.isEmpty());
    }

    void shots_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(Scheme::light);
        QTest::newRow("dark") << int(Scheme::dark);
    }
    void shots()
    {
        // This test runs only when screenshots are asked for.
        UI_TEST_SHOTS_ONLY();
        QFETCH(int, scheme);
        Appearance::setOverride(Scheme(scheme));
        UiTest::Stage stage;
        stage.resize(620, 520);
        auto *layout = new QVBoxLayout(&stage);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(18);
        layout->addWidget(
            new BudgetGroupHeader(QStringLiteral("差旅"), std::nullopt, true, &stage));
        layout->addWidget(new BudgetCardHeader(budgetNamed(QStringLiteral("差旅 · 春季"), 5),
                                               QStringLiteral("已报销"), false, &stage));
        const QList<Budget> budgets = {
            budgetNamed(QStringLiteral("春季差旅"), 5),
            budgetNamed(QStringLiteral("会议补贴"), -1, -3),
            budgetNamed(QStringLiteral("旧设备"), 5, std::nullopt, true),
            budgetNamed(QStringLiteral("培训"), -2),
            budgetNamed(QStringLiteral("交通"), 9),
        };
        // index counts the factory's calls, so i is the budget's position in the list. Tile 3 gets
        // no action, tile 1 gets a tag, and tiles 0 and 2 are new.
        int index = 0;
        layout->addWidget(new BudgetTileGrid(
            budgets,
            [&index](const Budget &b, QWidget *parent) -> QWidget * {
                const int i = index++;
                return tile(b, i != 3,
                            i == 1 ? std::optional(QStringLiteral("已报销")) : std::nullopt,
                            i == 0 || i == 2, parent);
            },
            &stage));
        layout->addStretch();
        stage.showActive();
        UiTest::saveShot(UiTest::grab(&stage),
                         QStringLiteral("budget-cards-%1")
                             .arg(Scheme(scheme) == Scheme::dark ? "dark" : "light"));
    }
};

QTEST_MAIN(TestBudgetCards)
#include "tst_BudgetCards.moc"
