// The date filter of claim lists: presets close the popover except custom,
// the button's look and texts follow the preset, a reversed custom range is
// named, and a single basis shows no tabs.

#include "ledger/ClaimQuery.h"
#include "ledger/LedgerFilterControls.h"
#include "model/Formatters.h"
#include "ui/Animation.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"
#include "ui/Appearance.h"
#include "ui/FormField.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QListView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
struct Fixture {
    UiTest::Stage stage;
    DateRangeFilter *filter;

    explicit Fixture(QList<ClaimDateBasis> bases)
        : filter(new DateRangeFilter(ClaimQuery::starting(bases.value(0)), bases, &stage))
    {
        filter->move(10, 10);
        stage.resize(420, 80);
        stage.showActive();
    }

    DateRangePopover *open()
    {
        QTest::mouseClick(filter, Qt::LeftButton);
        if (!QTest::qWaitFor(
                [this] { return filter->popover() && filter->popover()->isVisible(); }))
            return nullptr;
        return filter->popover();
    }

    void clickPreset(DateRangePreset preset)
    {
        QListView *list = filter->popover()->presetList();
        const QModelIndex index =
            list->model()->index(int(allDateRangePresets().indexOf(preset)), 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
};
} // namespace

class TestDateRangeFilter : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Appearance::setOverride(Appearance::Scheme::light);
        Clock::setNow(Date::fromSecondsSince1970(1773280800)); // 2026-03-12 10:00 in Hong Kong
    }
    void cleanup()
    {
        Appearance::setOverride(std::nullopt);
        Clock::setNow(std::nullopt);
    }

    // The button and the preset rows are clickable surfaces: the soft tint
    // under the pointer, the strong one while held down (also dragged off),
    // none idle or disabled.
    void buttonAndPresetsWearTheSurfaceTints_data()
    {
        QTest::addColumn<bool>("preset");
        QTest::addColumn<int>("touch");
        for (bool preset : {false, true})
            for (UiTest::SurfaceTouch touch : UiTest::allSurfaceTouches())
                QTest::newRow(qPrintable((preset ? u"preset, "_s : u"button, "_s) +
                                         UiTest::surfaceTouchName(touch)))
                    << preset << int(touch);
    }
    void buttonAndPresetsWearTheSurfaceTints()
    {
        QFETCH(bool, preset);
        QFETCH(int, touch);
        const auto how = UiTest::SurfaceTouch(touch);
        Animations::setReducedMotion(true);
        const auto motion = qScopeGuard([] { Animations::setReducedMotion(false); });
        Fixture f({ClaimDateBasis::submission});
        QWidget *target = f.filter;
        // Inside the outline, left of the chevron.
        QPoint spot(f.filter->width() - 30, f.filter->height() / 2);
        QPoint away(f.filter->width() + 20, f.filter->height() / 2);
        if (preset) {
            QVERIFY(f.open());
            QListView *list = f.filter->popover()->presetList();
            target = list->viewport();
            // The right end of the second preset, not the one in effect.
            const QRect rect = list->visualRect(list->model()->index(1, 0));
            spot = QPoint(rect.right() - 6, rect.center().y());
            away = QPoint(rect.center().x(), target->height() + 30);
        }
        if (how == UiTest::SurfaceTouch::disabled)
            target->setEnabled(false);
        UiTest::touchSurface(target, away, away, UiTest::SurfaceTouch::rest);
        const QColor idle = UiTest::pixelOf(target, spot);
        UiTest::touchSurface(target, spot, away, how);
        QVERIFY(UiTest::showsTint(target, spot, idle, UiTest::surfaceTintFor(how)));
        UiTest::letGoSurface(target, spot, away, how);
    }

    void presetsCloseThePopoverButCustom()
    {
        Fixture f({ClaimDateBasis::submission, ClaimDateBasis::document});
        QCOMPARE(UiTest::accessibleNameOf(f.filter), u"日期"_s);
        QVERIFY(!f.filter->isHighlighted());
        QCOMPARE(f.filter->summaryText(), dateRangePresetTitle(DateRangePreset::all));
        QSignalSpy changed(f.filter, &DateRangeFilter::queryChanged);

        DateRangePopover *popover = f.open();
        QVERIFY(popover);
        QVERIFY(popover->basisTabs());
        f.clickPreset(DateRangePreset::custom);
        QTRY_COMPARE(f.filter->query().datePreset, DateRangePreset::custom);
        QVERIFY(f.filter->popover() && f.filter->popover()->isVisible());
        QTRY_VERIFY(popover->startPicker()->isVisible());
        QVERIFY(!popover->errorLabel()->message());
        // A fresh query's custom range: 30 days back to the moment it was made.
        QCOMPARE(f.filter->summaryText(), formatDate(f.filter->query().startDate) + u" – "_s +
                                              formatDate(f.filter->query().endDate));

        f.clickPreset(DateRangePreset::last7);
        QTRY_VERIFY(!f.filter->popover());
        QCOMPARE(f.filter->query().datePreset, DateRangePreset::last7);
        QCOMPARE(f.filter->summaryText(), u"最近 7 天"_s);
        QVERIFY(f.filter->isHighlighted());
        QCOMPARE(UiTest::accessibleValueOf(f.filter), u"提交日期 最近 7 天"_s);
        QCOMPARE(changed.count(), 2);
    }

    // Opened with Space, the popover takes the keyboard at the preset in
    // effect: Down and Return choose the next one, with no Tab first.
    void popoverTakesTheKeyboard()
    {
        Fixture f({ClaimDateBasis::submission, ClaimDateBasis::document});
        f.filter->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(f.filter->hasFocus());
        QTest::keyClick(f.filter, Qt::Key_Space);
        QTRY_VERIFY(f.filter->popover() && f.filter->popover()->isVisible());
        DateRangePopover *popover = f.filter->popover();
        QTRY_COMPARE(QApplication::focusWidget(), popover->presetList());
        QCOMPARE(popover->presetList()->currentIndex().row(),
                 int(allDateRangePresets().indexOf(DateRangePreset::all)));
        // Keys go to the popup's window, as typed keys do.
        QTest::keyClick(popover->windowHandle(), Qt::Key_Down);
        QTest::keyClick(popover->windowHandle(), Qt::Key_Return);
        QCOMPARE(f.filter->query().datePreset, DateRangePreset::last7);
        QTRY_VERIFY(!f.filter->popover());
    }

    void reversedCustomRangeIsNamed()
    {
        Fixture f({ClaimDateBasis::submission, ClaimDateBasis::document});
        DateRangePopover *popover = f.open();
        QVERIFY(popover);
        f.clickPreset(DateRangePreset::custom);
        QTRY_COMPARE(f.filter->query().datePreset, DateRangePreset::custom);
        const Date start = f.filter->query().endDate.addingSeconds(3 * 86400);
        f.filter->setCustomDates(start, f.filter->query().endDate);
        QCOMPARE(popover->errorLabel()->message(),
                 std::optional<QString>(u"开始日期不能晚于结束日期。"_s));
        QVERIFY(!f.filter->query().isCustomRangeValid());
        // Picking dates keeps the preset.
        QCOMPARE(f.filter->query().datePreset, DateRangePreset::custom);
        f.filter->setCustomDates(f.filter->query().endDate.addingSeconds(-86400),
                                 f.filter->query().endDate);
        QVERIFY(!popover->errorLabel()->message());
        popover->close();
    }

    // The popover stays inside the window: under the button where there is
    // room, over it low in the window (as in the review history at the
    // window's least size), flush with the button's right edge at the right
    // edge. Showing the custom range, it grows away from the button.
    void popoverStaysInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("button");
        QTest::addColumn<bool>("leftwards");
        QTest::addColumn<bool>("above");
        QTest::newRow("top left") << QSize(700, 560) << QPoint(10, 10) << false << false;
        QTest::newRow("right edge") << QSize(700, 560) << QPoint(520, 10) << true << false;
        QTest::newRow("low in the window") << QSize(700, 560) << QPoint(10, 500) << false << true;
        QTest::newRow("bottom right corner") << QSize(700, 560) << QPoint(520, 500) << true << true;
    }
    void popoverStaysInsideTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(QPoint, button);
        QFETCH(bool, leftwards);
        QFETCH(bool, above);
        Fixture f({ClaimDateBasis::review});
        f.stage.move(40, 20);
        f.stage.resize(window);
        f.filter->setFixedWidth(180);
        f.filter->move(button);
        QVERIFY(f.open());
        const QRect control(f.filter->mapToGlobal(QPoint(0, 0)), f.filter->size());
        const QRect inWindow(f.stage.mapToGlobal(QPoint(0, 0)), f.stage.size());
        const LedgerFilterMetrics &m = ClaimSearchField::metrics();
        const auto check = [&] {
            const QRect popover = f.filter->popover()->geometry();
            QVERIFY(inWindow.contains(popover));
            if (leftwards)
                QCOMPARE(popover.right(), control.right());
            else
                QCOMPARE(popover.left(), control.left());
            if (above)
                QCOMPARE(popover.bottom(), control.top() - 1 - m.popoverGap);
            else
                QCOMPARE(popover.top(), control.bottom() + 1 + m.popoverGap);
        };
        check();
        const int presetsOnly = f.filter->popover()->height();
        f.clickPreset(DateRangePreset::custom);
        QTRY_VERIFY(f.filter->popover()->startPicker()->isVisible());
        QVERIFY(f.filter->popover()->height() > presetsOnly);
        check();
        f.filter->popover()->close();
    }

    void oneBasisShowsNoTabs()
    {
        Fixture f({ClaimDateBasis::review});
        DateRangePopover *popover = f.open();
        QVERIFY(popover);
        QVERIFY(!popover->basisTabs());
        QVERIFY(UiTest::accessibleValueOf(f.filter).startsWith(
            claimDateBasisTitle(ClaimDateBasis::review) + u' '));
        QVERIFY(f.filter->height() >= 36);
        QVERIFY(f.filter->width() >= 170);
        popover->close();
    }
};

QTEST_MAIN(TestDateRangeFilter)
#include "tst_DateRangeFilter.moc"
