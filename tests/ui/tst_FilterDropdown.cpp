// The filter dropdown: what its list shows for a search, its look while a
// filter is active, its sizes, and the search kept across closing the list;
// a press let go elsewhere in its list, or in the date filter's presets,
// which are the same list.

#include "ledger/ClaimQuery.h"
#include "ledger/LedgerFilterControls.h"
#include "ui/Animation.h"
#include "ui/Appearance.h"
#include "ui/FilterDropdown.h"
#include "ui/Palette.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Scheme = Appearance::Scheme;

namespace {
QList<FilterOption> people()
{
    return {
        {u"all"_s, u"全部成员"_s, {}, {}, {}},
        {u"emile"_s, u"Émile Zola"_s, u"person"_s, {}, u"成员"_s},
        {u"ann"_s, u"Ann Lee"_s, u"person"_s, {}, u"成员"_s},
        {u"zoe"_s, u"Zoë Chan"_s, u"person"_s, {}, u"成员"_s},
    };
}

struct Fixture {
    UiTest::Stage stage;
    FilterDropdown *dropdown;

    explicit Fixture(bool searchable = true)
        : dropdown(new FilterDropdown(u"成员"_s, &stage))
    {
        dropdown->setOptions(people());
        dropdown->setCurrentValue(u"all"_s);
        dropdown->setSearchable(searchable);
        dropdown->setMarksActive(true);
        dropdown->setButtonWidths(200, std::nullopt);
        dropdown->move(10, 10);
        stage.resize(420, 80);
        stage.showActive();
    }

    FilterDropdownPopup *open()
    {
        QTest::mouseClick(dropdown, Qt::LeftButton);
        if (!QTest::qWaitFor(
                [this] { return dropdown->popup() && dropdown->popup()->isVisible(); }))
            return nullptr;
        return dropdown->popup();
    }
};
} // namespace

class TestFilterDropdown : public QObject {
    Q_OBJECT

private slots:
    void init() { Appearance::setOverride(Scheme::light); }
    void cleanup() { Appearance::setOverride(std::nullopt); }

    // A press let go over another option, or off the list, chooses nothing
    // and leaves the keyboard's row where it was: Return then chooses the
    // option it was on, not the one pressed.
    void pressLetGoElsewhereChoosesNothing_data()
    {
        QTest::addColumn<bool>("presets");
        QTest::addColumn<bool>("offTheList");
        QTest::newRow("dropdown, let go over another option") << false << false;
        QTest::newRow("dropdown, let go off the list") << false << true;
        QTest::newRow("date presets, let go over another preset") << true << false;
        QTest::newRow("date presets, let go off the list") << true << true;
    }
    void pressLetGoElsewhereChoosesNothing()
    {
        QFETCH(bool, presets);
        QFETCH(bool, offTheList);
        UiTest::Stage stage;
        stage.resize(420, 80);
        FilterDropdown *dropdown = nullptr;
        DateRangeFilter *dates = nullptr;
        if (presets) {
            dates = new DateRangeFilter(ClaimQuery::starting(ClaimDateBasis::submission),
                                        {ClaimDateBasis::submission}, &stage);
            dates->move(10, 10);
        } else {
            dropdown = new FilterDropdown(u"成员"_s, &stage);
            dropdown->setOptions(people());
            dropdown->setCurrentValue(u"all"_s);
            dropdown->move(10, 10);
        }
        stage.showActive();
        QWidget *button = presets ? static_cast<QWidget *>(dates) : dropdown;
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(presets ? dates->popover() != nullptr : dropdown->popup() != nullptr);
        QListView *list = presets ? dates->popover()->presetList() : dropdown->popup()->list();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        const QModelIndex before = list->currentIndex();
        QCOMPARE(before.row(), 0);
        int chosen = 0;
        if (presets)
            connect(dates, &DateRangeFilter::queryChanged, &stage, [&chosen] { ++chosen; });
        else
            connect(dropdown, &FilterDropdown::valueChosen, &stage, [&chosen] { ++chosen; });

        // "Ann Lee" (the heading stands at 1), or "最近 30 天".
        const QModelIndex pressed = list->model()->index(presets ? 2 : 3, 0);
        const QModelIndex other = list->model()->index(presets ? 3 : 4, 0);
        QWidget *viewport = list->viewport();
        const QPoint down = list->visualRect(pressed).center();
        const QPoint up = offTheList ? QPoint(viewport->width() + 30, down.y())
                                     : list->visualRect(other).center();
        QTest::mouseMove(viewport, down);
        QTest::mousePress(viewport, Qt::LeftButton, {}, down);
        QTest::mouseMove(viewport, up);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, up);
        QCOMPARE(chosen, 0);
        QCOMPARE(list->currentIndex(), before);
        QVERIFY(list->isVisible());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(chosen, 1);
        if (presets)
            QCOMPARE(dates->query().datePreset, DateRangePreset::all);
        else
            QCOMPARE(dropdown->currentValue().toString(), u"all"_s);
    }

    // What the list holds for a typed search: accents and case do not
    // count, blanks around it neither, and a search that keeps nothing says so.
    void searchListsMatches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("listed");
        QTest::newRow("nothing typed") << QString() << QList<int>{0, 1, 2, 3};
        QTest::newRow("only spaces and a tab") << u"  \t "_s << QList<int>{0, 1, 2, 3};
        QTest::newRow("no match") << u"xyz"_s << QList<int>{};
        QTest::newRow("accent left out") << u"emile"_s << QList<int>{1};
        QTest::newRow("other case and accent") << u"ZOE"_s << QList<int>{3};
        QTest::newRow("accent typed") << u"Émi"_s << QList<int>{1};
        QTest::newRow("blanks around") << u" lee "_s << QList<int>{2};
        QTest::newRow("Chinese") << u"全部"_s << QList<int>{0};
    }
    void searchListsMatches()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, listed);
        Fixture f;
        FilterDropdownPopup *popup = f.open();
        QVERIFY(popup);
        QVERIFY(popup->searchField());
        QCOMPARE(popup->searchField()->placeholderText(), u"搜索"_s);
        // As typed or pasted: the field's text changes.
        popup->searchField()->insert(typed);
        QCOMPARE(popup->visibleOptions(), listed);
        QCOMPARE(popup->showsNoMatch(), listed.isEmpty());
        const QAbstractItemModel *model = popup->list()->model();
        if (listed.isEmpty()) {
            QCOMPARE(model->rowCount(), 1);
            QCOMPARE(model->index(0, 0).data().toString(), u"没有匹配的选项"_s);
            // The line is no option: activating it chooses nothing.
            QSignalSpy chosen(f.dropdown, &FilterDropdown::valueChosen);
            emit popup->list()->activated(model->index(0, 0));
            QCOMPARE(chosen.count(), 0);
        }
        if (listed == QList<int>{1}) {
            // The section heading stays above a single match.
            QCOMPARE(model->rowCount(), 2);
            QCOMPARE(model->index(0, 0).data().toString(), u"成员"_s);
        }
        popup->close();
    }

    // Filled and outlined in the accent while the selection is not the
    // first option (or matches none), and only when asked to mark it.
    void activeLook_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("marksActive");
        QTest::addColumn<Scheme>("scheme");
        QTest::addColumn<bool>("active");
        QTest::newRow("first option") << u"all"_s << true << Scheme::light << false;
        QTest::newRow("another option") << u"ann"_s << true << Scheme::light << true;
        QTest::newRow("another option, dark") << u"ann"_s << true << Scheme::dark << true;
        QTest::newRow("no option matches") << u"gone"_s << true << Scheme::light << true;
        QTest::newRow("not marking") << u"ann"_s << false << Scheme::light << false;
    }
    void activeLook()
    {
        QFETCH(QString, value);
        QFETCH(bool, marksActive);
        QFETCH(Scheme, scheme);
        QFETCH(bool, active);
        Appearance::setOverride(scheme);
        Fixture f;
        f.dropdown->setMarksActive(marksActive);
        f.dropdown->setCurrentValue(value);
        QCOMPARE(f.dropdown->isMarkedActive(), active);
        UiTest::unhover(&f.stage);
        const FilterDropdownMetrics &m = FilterDropdown::metrics();
        // Inside the outline, clear of the texts and the chevron.
        const QPoint inside(f.dropdown->width() - 4, f.dropdown->height() / 2);
        const QColor fill = UiTest::pixelOf(f.dropdown, inside);
        const QColor expectedFill =
            active ? UiTest::over(Palette::tint(PaletteRole::accent, m.activeFillTint),
                                  Palette::surface())
                   : Palette::surface();
        QVERIFY2(UiTest::near(fill, expectedFill),
                 qPrintable(UiTest::describe(fill) + u" vs "_s + UiTest::describe(expectedFill)));
        const QColor outline = UiTest::pixelOf(f.dropdown, QPoint(f.dropdown->width() / 2, 0));
        const QColor expectedOutline =
            active ? UiTest::over(Palette::tint(PaletteRole::accent, m.activeBorderTint),
                                  UiTest::over(Palette::tint(PaletteRole::accent, m.activeFillTint),
                                               Palette::surface()))
                   : UiTest::over(Palette::border(), Palette::surface());
        QVERIFY2(
            UiTest::near(outline, expectedOutline, 24),
            qPrintable(UiTest::describe(outline) + u" vs "_s + UiTest::describe(expectedOutline)));
        if (value == u"gone"_s)
            QCOMPARE(UiTest::accessibleValueOf(f.dropdown), QString());
    }

    void sizes()
    {
        Fixture f;
        QList<FilterOption> many = people();
        for (int i = 0; i < 40; ++i)
            many.append({i, u"预算 %1"_s.arg(i), {}, {}, u"预算"_s});
        f.dropdown->setOptions(many);
        f.dropdown->setButtonWidths(120, std::nullopt);
        QCOMPARE(f.dropdown->sizeHint().height(), 36);
        QCOMPARE(f.dropdown->height(), 36);
        FilterDropdownPopup *popup = f.open();
        QVERIFY(popup);
        QCOMPARE(popup->width(), 280);
        QVERIFY(popup->list()->height() <= 340);
        QVERIFY(popup->list()->height() > 200);
        popup->close();
        QTRY_VERIFY(!f.dropdown->popup());

        // A short list is no taller than its rows.
        f.dropdown->setOptions(people().mid(0, 2));
        popup = f.open();
        QVERIFY(popup);
        QVERIFY(popup->list()->height() < 120);
        popup->close();
    }

    // The search outlives the list: closing it by other means keeps the
    // text, choosing an option empties it.
    void searchKeptWhileTheListClosesAndReopens()
    {
        Fixture f;
        FilterDropdownPopup *popup = f.open();
        QVERIFY(popup);
        QTest::keyClicks(popup->searchField(), u"emi"_s);
        QTest::keyClick(popup->searchField(), Qt::Key_Escape);
        QTRY_VERIFY(!f.dropdown->popup());
        QCOMPARE(f.dropdown->query(), u"emi"_s);

        popup = f.open();
        QVERIFY(popup);
        QCOMPARE(popup->searchField()->text(), u"emi"_s);
        QCOMPARE(popup->visibleOptions(), QList<int>{1});

        QSignalSpy chosen(f.dropdown, &FilterDropdown::valueChosen);
        const QModelIndex emile = popup->list()->model()->index(1, 0);
        QTest::mouseClick(popup->list()->viewport(), Qt::LeftButton, {},
                          popup->list()->visualRect(emile).center());
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toString(), u"emile"_s);
        QTRY_VERIFY(!f.dropdown->popup());
        QCOMPARE(f.dropdown->query(), QString());
        QVERIFY(f.dropdown->isMarkedActive());
        QCOMPARE(UiTest::accessibleValueOf(f.dropdown), u"Émile Zola"_s);

        popup = f.open();
        QVERIFY(popup);
        QCOMPARE(popup->searchField()->text(), QString());
        QCOMPARE(popup->visibleOptions().size(), 4);
        popup->close();
    }

    // The list is 280 wide and stays inside the window: from the button's
    // left edge where there is room, else flush with its right edge; under
    // the button, else over it.
    void listStaysInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("button");
        QTest::addColumn<bool>("leftwards");
        QTest::addColumn<bool>("above");
        QTest::newRow("top left") << QSize(600, 400) << QPoint(10, 10) << false << false;
        // As measured: a 190-wide button at the right edge of a 600-wide
        // window opened its list past the window.
        QTest::newRow("right edge") << QSize(600, 400) << QPoint(400, 10) << true << false;
        QTest::newRow("bottom edge") << QSize(600, 400) << QPoint(10, 354) << false << true;
        QTest::newRow("bottom right corner") << QSize(600, 400) << QPoint(400, 354) << true << true;
        QTest::newRow("narrow window, middle")
            << QSize(320, 500) << QPoint(100, 200) << true << false;
    }
    void listStaysInsideTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(QPoint, button);
        QFETCH(bool, leftwards);
        QFETCH(bool, above);
        UiTest::Stage stage;
        stage.move(60, 40);
        stage.resize(window);
        auto *dropdown = new FilterDropdown(u"排序"_s, &stage);
        dropdown->setOptions(people());
        dropdown->setCurrentValue(u"all"_s);
        dropdown->setButtonWidths(190, 190);
        dropdown->move(button);
        stage.showActive();
        QTest::mouseClick(dropdown, Qt::LeftButton);
        QTRY_VERIFY(dropdown->popup() && dropdown->popup()->isVisible());
        FilterDropdownPopup *popup = dropdown->popup();

        const FilterDropdownMetrics &m = FilterDropdown::metrics();
        QCOMPARE(popup->width(), m.popupWidth);
        const QRect list = popup->geometry();
        const QRect inWindow(stage.mapToGlobal(QPoint(0, 0)), stage.size());
        const QRect control(dropdown->mapToGlobal(QPoint(0, 0)), dropdown->size());
        QVERIFY2(
            inWindow.contains(list),
            qPrintable(
                u"%1,%2 %3x%4"_s.arg(list.x()).arg(list.y()).arg(list.width()).arg(list.height())));
        if (leftwards)
            QCOMPARE(list.right(), control.right());
        else
            QCOMPARE(list.left(), control.left());
        if (above)
            QCOMPARE(list.bottom(), control.top() - 1 - m.popupGap);
        else
            QCOMPARE(list.top(), control.bottom() + 1 + m.popupGap);
        popup->close();
    }

    // A dropdown that offers nothing reads as a filter that is set.
    void noOptionsMarksActive()
    {
        Fixture f;
        f.dropdown->setOptions({});
        QVERIFY(f.dropdown->isMarkedActive());
        f.dropdown->setMarksActive(false);
        QVERIFY(!f.dropdown->isMarkedActive());
    }

    // The button and the rows of its list are clickable surfaces: the soft
    // tint under the pointer, the strong one while held down (also dragged
    // off), none idle or disabled; the chosen row's backing lies beneath.
    void buttonAndRowsWearTheSurfaceTints_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("touch");
        // -1 is the button; the list's rows: 0 "全部成员" (chosen), 1 the
        // section heading, 3 "Ann Lee".
        const QList<std::pair<int, QString>> surfaces = {
            {-1, u"button"_s}, {0, u"chosen row"_s}, {3, u"row"_s}};
        for (const auto &[row, name] : surfaces)
            for (UiTest::SurfaceTouch touch : UiTest::allSurfaceTouches())
                QTest::newRow(qPrintable(name + u", "_s + UiTest::surfaceTouchName(touch)))
                    << row << int(touch);
    }
    void buttonAndRowsWearTheSurfaceTints()
    {
        QFETCH(int, row);
        QFETCH(int, touch);
        const auto how = UiTest::SurfaceTouch(touch);
        Animations::setReducedMotion(true);
        const auto motion = qScopeGuard([] { Animations::setReducedMotion(false); });
        Fixture f(false);
        QWidget *target = f.dropdown;
        QPoint spot(f.dropdown->width() - 4, f.dropdown->height() / 2);
        QPoint away(f.dropdown->width() + 20, f.dropdown->height() / 2);
        if (row >= 0) {
            FilterDropdownPopup *popup = f.open();
            QVERIFY(popup);
            QListView *list = popup->list();
            target = list->viewport();
            // Right of the title, left of the chosen row's check mark.
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            const FilterDropdownMetrics &m = FilterDropdown::metrics();
            spot = QPoint(rect.right() - m.horizontalPadding / 2 - m.checkmarkSize - 4,
                          rect.center().y());
            // The section heading, which is no button.
            away = list->visualRect(list->model()->index(1, 0)).center();
        }
        if (how == UiTest::SurfaceTouch::disabled)
            target->setEnabled(false);
        UiTest::touchSurface(target, away, away, UiTest::SurfaceTouch::rest);
        const QColor idle = UiTest::pixelOf(target, spot);
        UiTest::touchSurface(target, spot, away, how);
        QVERIFY(UiTest::showsTint(target, spot, idle, UiTest::surfaceTintFor(how)));
        UiTest::letGoSurface(target, spot, away, how);
    }

    // Only a button of fixed width names the chosen title in its tooltip.
    void tooltipOnlyAtAFixedWidth()
    {
        Fixture f;
        f.dropdown->setCurrentValue(u"ann"_s);
        QVERIFY(f.dropdown->toolTip().isEmpty());
        f.dropdown->setButtonWidths(120, 160);
        QVERIFY(f.dropdown->toolTip().contains(u"Ann Lee"_s));
    }
};

QTEST_MAIN(TestFilterDropdown)
#include "tst_FilterDropdown.moc"
