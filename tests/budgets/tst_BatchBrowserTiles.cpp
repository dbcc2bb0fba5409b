/*
 * Tests the batch tile view: it lays tiles out two to a row, opens a tile's budget on a click, a
 * key or an accessibility press, and takes no input on an inert page. A TilesWindow puts the view
 * between two buttons so that Tab has somewhere to come from and go to, and it records each opened
 * budget's name in order. initTestCase fixes the clock and turns on reduced motion before any test
 * runs. cleanup clears the appearance override after each test, because the screenshot part of
 * tilesTwoByTwo sets one.
 */
#include "budgets/BatchBrowserTiles.h"
#include "budgets/BudgetCards.h"
#include "model/BudgetRules.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/AnimationEffects.h"
#include "ui/AppButton.h"
#include "ui/Appearance.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The fixed moment that initTestCase sets the clock to, so deadlines counted from it in batch()
// come out the same on every run.
const Date now = Date::fromDateTime(QDateTime(QDate(2025, 3, 10), QTime(12, 0), QTimeZone::utc()));
// Seconds in a day, used to turn a count of days into an offset for addingSeconds.
constexpr double day = 24 * 3600;

// The tile's name is the bare name, while its budget is named "Trip · " plus that name. Tests use
// this to tell what a tile shows (its accessible name) from what opening it reports (the budget
// name). For example, batch(u"第二批"_s, 9) sets a deadline 9 × 86400 = 777600 seconds after now.
BatchTile batch(const QString &name, double deadlineInDays, std::optional<QString> tag = {})
{
    Budget budget;
    budget.name = u"Trip · "_s + name;
    budget.deadline = now.addingSeconds(deadlineInDays * day);
    return BatchTile{name, budget, std::move(tag)};
}

// A button, the tiles and another button, one under another, with what the
// tiles opened.
struct TilesWindow {
    QWidget window;
    AppButton *before;
    BatchTileView *view;
    AppButton *after;
    // Budget names passed to the view's open callback, in order of opening; tests compare it both
    // to see which tile opened and to see that nothing else did.
    QStringList opened;

    explicit TilesWindow(QList<BatchTile> tiles, int width = 640)
    {
        auto *column = new QVBoxLayout(&window);
        before = new AppButton(u"之前"_s, &window);
        column->addWidget(before);
        // The callback captures this, so a TilesWindow must stay where it was built; a copy or
        // move would leave the view appending to the old object's list.
        view = new BatchTileView(
            std::move(tiles), [this](const Budget &budget) { opened.append(budget.name); },
            &window);
        column->addWidget(view);
        after = new AppButton(u"之后"_s, &window);
        column->addWidget(after);
        // The stretch keeps the buttons and the view at their own heights, so view->height() is
        // the height of its rows alone.
        column->addStretch(1);
        window.resize(width, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
};
} // namespace

class TestBatchBrowserTiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Clock::setNow(now);
        Animations::setReducedMotion(true);
    }
    void cleanup() { Appearance::setOverride(std::nullopt); }

    // Two by two in order, each row as tall as its taller tile, a last
    // tile alone taking half the row; the view is as tall as its rows.
    void tilesTwoByTwo()
    {
        // The second tile is tagged, which makes the first row taller; the third tile sits alone
        // in the second row.
        TilesWindow shown(
            {batch(u"第一批"_s, 5), batch(u"第二批"_s, 9, u"已完成"_s), batch(u"第三批"_s, 12)});
        BatchTileView *view = shown.view;
        const QRect first = view->tileRect(0), second = view->tileRect(1),
                    third = view->tileRect(2);
        // The view is expected to space its tiles with the same gap as BudgetTileGrid.
        const int spacing = BudgetTileGrid::metrics().spacing;
        QCOMPARE(first.top(), second.top());
        QCOMPARE(first.height(), second.height());
        // right() is inclusive, so the gap is left minus right minus one: if the first tile ends
        // at x = 313 and the spacing is 12, the second tile must start at 326.
        QCOMPARE(second.left() - first.right() - 1, spacing);
        // The second column reaches the viewport's last pixel, so the two columns and the gap
        // together fill the width.
        QCOMPARE(second.right(), view->viewport()->width() - 1);
        QCOMPARE(third.top() - first.bottom() - 1, spacing);
        QCOMPARE(third.left(), 0);
        QCOMPARE(third.width(), first.width());
        // The view ends right under its last row, with no extra height.
        QCOMPARE(view->height(), third.bottom() + 1);
        // The tagged tile's header is the taller: its row takes its height.
        QCOMPARE(first.height(), BatchTileDelegate::tileHeight(view->tiles().at(1), first.width()));
        QVERIFY(first.height() >=
                BatchTileDelegate::tileHeight(view->tiles().at(0), first.width()));

        // Screenshots are taken only when a shots folder is configured; the layout checks above
        // run either way.
        if (!TestSupport::shotsFolder().isEmpty()) {
            // Beside the widget tiles the budget pages show, for comparing.
            for (const Appearance::Scheme scheme :
                 {Appearance::Scheme::light, Appearance::Scheme::dark}) {
                Appearance::setOverride(scheme);
                QList<Budget> budgets;
                for (const BatchTile &tile : view->tiles())
                    budgets.append(tile.budget);
                QWidget pair;
                auto *column = new QVBoxLayout(&pair);
                // A second view of the same tiles, given an empty open callback because nothing is
                // clicked in the picture.
                column->addWidget(new BatchTileView(view->tiles(), {}, &pair));
                column->addWidget(new BudgetTileGrid(
                    budgets,
                    [&view](const Budget &budget, QWidget *parent) -> QWidget * {
                        BudgetTileArguments a;
                        for (const BatchTile &tile : view->tiles())
                            if (tile.budget.id == budget.id) {
                                a.name = tile.name;
                                a.tag = tile.tag;
                            }
                        a.budget = budget;
                        a.showsSchedule = true;
                        // An open callback that does nothing, so the budget tile is built with an
                        // action like the clickable batch tiles.
                        a.open = [] {
                        };
                        return new BudgetTile(a, parent);
                    },
                    &pair));
                pair.resize(640, 500);
                pair.show();
                QVERIFY(QTest::qWaitForWindowExposed(&pair));
                UiTest::saveShot(UiTest::grab(&pair), scheme == Appearance::Scheme::light
                                                          ? u"BatchTiles-light"_s
                                                          : u"BatchTiles-dark"_s);
            }
        }
    }

    // A click opens the tile under it; a press dragged off its tile, or a
    // click between tiles, opens nothing. Hovering lights the tile.
    void pointer()
    {
        TilesWindow shown({batch(u"第一批"_s, 5), batch(u"第二批"_s, 9)});
        BatchTileView *view = shown.view;
        QWidget *viewport = view->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, view->tileRect(1).center());
        QCOMPARE(shown.opened, QStringList{u"Trip · 第二批"_s});

        // The press is held on tile 0 and then released over tile 1. The pressed state clears, and
        // the size check below shows that nothing was opened.
        QTest::mousePress(viewport, Qt::LeftButton, {}, view->tileRect(0).center());
        QVERIFY(view->isPressed(0));
        QTest::mouseMove(viewport, view->tileRect(1).center());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, view->tileRect(1).center());
        QVERIFY(!view->isPressed(0));
        // A point halfway across the spacing between the two tiles of the first row, over neither
        // tile.
        const QPoint between((view->tileRect(0).right() + view->tileRect(1).left()) / 2,
                             view->tileRect(0).center().y());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, between);
        QCOMPARE(shown.opened.size(), 1);

        UiTest::hover(viewport, view->tileRect(0).center());
        // The hover level is awaited with QTRY because it may take some turns of the event loop to
        // reach 1.0.
        QTRY_COMPARE(view->hoverLevel(0), 1.0);
        QCOMPARE(view->hoverLevel(1), 0.0);
        // The pointing-hand cursor shows only while the pointer is over a tile.
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        UiTest::hover(viewport, between);
        QTRY_COMPARE(view->hoverLevel(0), 0.0);
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
    }

    // On a page made inert while it moves away the tiles take no clicks yet
    // keep their look; disabled themselves, they fade.
    void tilesOnAnInertPageKeepTheirLook()
    {
        TilesWindow shown({batch(u"第一批"_s, 5), batch(u"第二批"_s, 9)});
        BatchTileView *view = shown.view;
        // The view's resting picture, compared pixel for pixel after the view is made inert and
        // again after it is disabled.
        const QImage atRest = UiTest::grab(view);

        // Inert is set on the window, not on the view, yet the click opens nothing and the picture
        // stays identical.
        Motion::setInert(&shown.window, true);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->tileRect(0).center());
        QVERIFY(shown.opened.isEmpty());
        QCOMPARE(UiTest::grab(view), atRest);

        Motion::setInert(&shown.window, false);
        view->setEnabled(false);
        QVERIFY(UiTest::grab(view) != atRest);
    }

    // Tab goes from tile to tile with the focus ring, then on; Return,
    // Enter and Space open the focused tile.
    void keyboard_data()
    {
        // The key is stored as an int and cast back to Qt::Key when it is pressed.
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void keyboard()
    {
        QFETCH(int, key);
        TilesWindow shown({batch(u"第一批"_s, 5), batch(u"第二批"_s, 9), batch(u"第三批"_s, 12)});
        BatchTileView *view = shown.view;
        // Focus starts on the button above, as if reached by Tab, so the next Tab enters the view
        // at its first tile.
        UiTest::tabFocus(shown.before);
        QTest::keyClick(shown.before, Qt::Key_Tab);
        QTRY_VERIFY(view->hasFocus());
        QVERIFY(view->showsFocus(0));
        // Inside the view, Tab moves the ring from tile to tile while the view itself keeps focus.
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(view->hasFocus());
        QVERIFY(view->showsFocus(1) && !view->showsFocus(0));
        QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(shown.opened, QStringList{u"Trip · 第二批"_s});
        // The first Tab moves to the third tile and the second leaves the view for the button
        // below.
        QTest::keyClick(view, Qt::Key_Tab);
        QTest::keyClick(view, Qt::Key_Tab);
        QTRY_VERIFY(shown.after->hasFocus());
        // Backtab from below enters the view at its last tile, not its first.
        QTest::keyClick(shown.after, Qt::Key_Backtab);
        QTRY_VERIFY(view->hasFocus());
        QVERIFY(view->showsFocus(2));
        // A click focuses nothing, as on the tiles' buttons.
        shown.after->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->tileRect(0).center());
        QVERIFY(!view->hasFocus());
    }

    // Each tile is an item named by its tile's name, the tag a part of it
    // and the first thing its description says; pressing an item opens its
    // batch.
    void accessibility()
    {
        TilesWindow shown({batch(u"第一批"_s, 5, u"已完成"_s), batch(u"第二批"_s, 9)});
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(shown.view);
        QVERIFY(list);
        QCOMPARE(list->childCount(), 2);
        QCOMPARE(list->child(0)->text(QAccessible::Name), u"第一批"_s);
        QCOMPARE(list->child(1)->text(QAccessible::Name), u"第二批"_s);
        // Only a tagged tile has a child item, and that child is named by the tag.
        QCOMPARE(list->child(0)->childCount(), 1);
        QCOMPARE(list->child(0)->child(0)->text(QAccessible::Name), u"已完成"_s);
        QCOMPARE(list->child(1)->childCount(), 0);
        const QString tagged = list->child(0)->text(QAccessible::Description);
        // The tagged tile's description starts with the tag and a full-width comma, then goes on
        // to the deadline wording.
        QVERIFY2(tagged.startsWith(u"已完成，"_s), qPrintable(tagged));
        QVERIFY(tagged.contains(u"截止"_s));
        QVERIFY(!list->child(1)->text(QAccessible::Description).contains(u"已完成"_s));
        QAccessibleActionInterface *actions = list->child(1)->actionInterface();
        QVERIFY(actions);
        // The press action opens the batch just as a click or a key does.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(shown.opened, QStringList{u"Trip · 第二批"_s});
    }
};

QTEST_MAIN(TestBatchBrowserTiles)
#include "tst_BatchBrowserTiles.moc"
