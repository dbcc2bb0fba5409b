/*
 * Qt Test suite for AppDatePicker. Each test builds a small form holding one picker, opens the
 * calendar popover with a click, and drives it through controls found by accessible name inside
 * the popup window. Time is fixed per test by Clock::setNow, and animations run on a manual clock,
 * so fades move only when a test calls Animations::advanceClock. The tests cover open, close and
 * page motion, where the popover is placed, the kinds of the panel's controls, the display text,
 * when picking closes the popup, typed dates, the reset on reopening, range limits, screenshots
 * and palette colours. Screenshots are written only when TestSupport::shotsFolder() is not empty.
 */
#include "model/Formatters.h"
#include "support/TestSupport.h"
#include "ui/Animation.h"
#include "ui/AppButton.h"
#include "ui/AppCalendarPanel.h"
#include "ui/AppDatePicker.h"
#include "ui/DatePickerStyle.h"
#include "ui/InteractiveSurface.h"
#include "ui/Palette.h"
#include "ui/PopoverPanel.h"
#include "ui/TextLink.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Failures print the instant in Hong Kong time.
char *toString(const Date &date)
{
    // Converts to QDateTime and then into the Hong Kong zone, so QCOMPARE failures show local
    // wall-clock time; QTest frees the returned buffer, as it does for any toString overload.
    return QTest::toString(date.toDateTime().toTimeZone(hongKongTimeZone()));
}

namespace {
// Builds an instant from Hong Kong wall-clock fields, with hour and minute defaulting to midnight,
// so hongKong(2026, 3, 1) is 00:00 local on 1 March.
Date hongKong(int y, int mo, int d, int h = 0, int mi = 0)
{
    return Date::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), hongKongTimeZone()));
}

// Returns the first descendant of type T whose accessible name matches and which is visible
// relative to root. A null root or no match gives nullptr, so checks like !form.control(...) pass
// whether a control was never made or is only hidden.
template <typename T = QWidget> T *named(QWidget *root, const QString &name)
{
    if (!root)
        return nullptr;
    for (T *child : root->findChildren<T *>()) {
        if (child->accessibleName() == name && child->isVisibleTo(root))
            return child;
    }
    return nullptr;
}

// How Chinese text reaches a field: committed by the input method.
void typeThroughInputMethod(QLineEdit *field, const QString &text)
{
    // Sends a commit string with no preedit, so the line edit inserts it in place of the current
    // selection. This is how the tests enter the Chinese date text; keyClicks is used only for
    // ASCII input.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

// Moves the open/close and page fades to their end on the test clock, so
// pictures show the end state.
void finishMotion()
{
    // 300 ms on the manual clock is twice the 0.15 s the tests give for opening, so any running
    // fade ends.
    Animations::advanceClock(300);
}

void saveShot(QWidget *widget, const QString &name)
{
    // An empty folder means screenshots are off. QVERIFY fails the test and returns from saveShot
    // only.
    const QString folder = TestSupport::shotsFolder();
    if (folder.isEmpty() || !widget)
        return;
    QVERIFY(widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// A small form holding one picker, shown like a screen would show it.
struct Form {
    // The picker is parented to the window and placed in a form row labelled with the title.
    // Waiting for exposure gives it real geometry before any click; a failed QVERIFY here returns
    // from the constructor only.
    Form(const Date &selection, std::optional<CalendarRange> range, bool includesTime,
         const QString &title = QStringLiteral("截止时间"))
    {
        window.resize(360, 140);
        auto *layout = new QFormLayout(&window);
        picker = new AppDatePicker(title, selection, range, includesTime, &window);
        layout->addRow(title, picker);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Call only while closed, because a second click on the field closes it, as
    // reopeningStartsFromTheSelection checks. Waiting for the panel's top-level window to be
    // exposed makes its controls clickable.
    void open()
    {
        QTest::mouseClick(picker, Qt::LeftButton);
        QVERIFY(picker->isOpen());
        QVERIFY(picker->panel());
        QVERIFY(QTest::qWaitForWindowExposed(picker->panel()->window()));
    }

    // Gives nullptr once the panel is gone, which the tests poll to confirm the popup was torn
    // down.
    [[nodiscard]] QWidget *popup() const
    {
        return picker->panel() ? picker->panel()->window() : nullptr;
    }
    // Searches only the popup window, defaulting to QAbstractButton; pass QLineEdit or
    // PaintedButton for other controls.
    template <typename T = QAbstractButton> T *control(const QString &name) const
    {
        return named<T>(popup(), name);
    }

    // The window owns the picker, so destroying the Form deletes both.
    QWidget window;
    AppDatePicker *picker = nullptr;
};
} // namespace

class TestAppDatePicker : public QObject {
    Q_OBJECT

private slots:
    // The manual clock holds for the whole run, so no animation advances on its own.
    void initTestCase() { Animations::setManualClock(true); }
    // Every test starts at 10:00 on 15 March 2026 Hong Kong time, which fixes what "今天" means and
    // which days are in range.
    void init() { Clock::setNow(hongKong(2026, 3, 15, 10, 0)); }
    void cleanup()
    {
        // Clears the fixed time and undoes any reduced-motion setting a data row turned on, so
        // later tests start clean.
        Clock::setNow(std::nullopt);
        Animations::setReducedMotion(false);
    }

    // The field's open and close motion and the grid's fade between pages
    // run on the shared motion: over 0.15 s, or with reduced motion not at
    // all, the end state showing at once.
    void motionFollowsTheMotionSetting_data()
    {
        QTest::addColumn<QString>("motion");
        QTest::addColumn<bool>("reduced");
        for (const QString &motion :
             {QStringLiteral("opening"), QStringLiteral("closing"), QStringLiteral("page")}) {
            QTest::addRow("%s, moving", qPrintable(motion)) << motion << false;
            QTest::addRow("%s, reduced motion", qPrintable(motion)) << motion << true;
        }
    }
    void motionFollowsTheMotionSetting()
    {
        QFETCH(QString, motion);
        QFETCH(bool, reduced);
        Animations::setReducedMotion(reduced);
        Form form(hongKong(2026, 3, 20, 9, 0), std::nullopt, false);
        // The waits below total 1.5 × duration: half to check a middle value, then a full duration
        // to pass the end.
        const int duration = DatePickerMetrics::openAnimationMs;
        if (motion == u"opening" || motion == u"closing") {
            const bool opening = motion == u"opening";
            // Closing is checked from a fully open state, so the open motion is finished first and
            // level 1.0 is confirmed.
            if (!opening) {
                form.open();
                finishMotion();
                QCOMPARE(form.picker->openLevel(), 1.0);
                form.picker->setOpen(false);
            } else {
                form.open();
            }
            const qreal end = opening ? 1.0 : 0.0;
            // With reduced motion the end value must hold right after the call, with no clock
            // advance.
            if (reduced) {
                QCOMPARE(form.picker->openLevel(), end);
                return;
            }
            // Without it the level still has its starting value, 0 for opening and 1 for closing,
            // because the clock has not moved.
            QCOMPARE(form.picker->openLevel(), 1.0 - end);
            Animations::advanceClock(duration / 2);
            QVERIFY(form.picker->openLevel() > 0.0 && form.picker->openLevel() < 1.0);
            Animations::advanceClock(duration);
            QCOMPARE(form.picker->openLevel(), end);
            return;
        }
        form.open();
        finishMotion();
        // The pointer is taken before the page turn and read after it, so the panel must keep the
        // same fade object across pages.
        const Animation *fade = form.picker->panel()->pageFade();
        QTest::mouseClick(form.control(QStringLiteral("下一页")), Qt::LeftButton);
        // "4月" being present confirms the view moved from March to April.
        QVERIFY(form.control(QStringLiteral("4月")));
        if (reduced) {
            QVERIFY(!fade->isRunning());
            QCOMPARE(fade->value(), 1.0);
            return;
        }
        QVERIFY(fade->isRunning());
        // A page turn restarts the fade from 0, then eases it back to 1 over modeFadeMs.
        QCOMPARE(fade->value(), 0.0);
        Animations::advanceClock(DatePickerMetrics::modeFadeMs / 2);
        QVERIFY(fade->value() > 0.0 && fade->value() < 1.0);
        Animations::advanceClock(DatePickerMetrics::modeFadeMs);
        QVERIFY(!fade->isRunning());
        QCOMPARE(fade->value(), 1.0);
    }

    // The popover sits under the field, its arrow on the middle of the
    // field's bottom edge; low in the window it sits over the field, its
    // arrow on the top edge; either way inside the window.
    void popoverBesideTheField_data()
    {
        QTest::addColumn<int>("fieldY");
        QTest::addColumn<bool>("above");
        QTest::newRow("room below") << 20 << false;
        QTest::newRow("low in the window") << 520 << true;
    }
    void popoverBesideTheField()
    {
        QFETCH(int, fieldY);
        QFETCH(bool, above);
        QWidget window;
        // The field is 240 px wide at x 300. At y 20 there is room below. At y 520 its bottom is
        // at 560 in a 580-tall window, leaving 20 px, so the popover must go above.
        window.move(40, 0);
        window.resize(560, 580);
        auto *picker = new AppDatePicker(QStringLiteral("截止时间"), hongKong(2026, 3, 20, 18, 0),
                                         std::nullopt, true, &window);
        picker->setGeometry(300, fieldY, 240, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(picker, Qt::LeftButton);
        QVERIFY(picker->popup());
        QCOMPARE(picker->popupOpensAbove(), above);
        const QRect field(picker->mapToGlobal(QPoint(0, 0)), picker->size());
        const QRect popup = picker->popup()->geometry();
        // Either way the popover's global rectangle lies wholly inside the window's.
        QVERIFY(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).contains(popup));
        const int gap = DatePickerMetrics::popupGap;
        const QPointF tip = picker->popupArrowTip();
        // The arrow tip is on the field's horizontal middle, 120 px in from its left for this 240
        // px field, and one gap beyond the edge it points at.
        QCOMPARE(tip.x(), qreal(field.left() + field.width() / 2));
        QCOMPARE(tip.y(), qreal(above ? field.top() - gap : field.top() + field.height() + gap));
        // QRect::bottom() is top + height − 1, so adding 1 gives the popup's lower boundary, which
        // must sit exactly one gap above the field.
        if (above)
            QCOMPARE(popup.bottom() + 1, field.top() - gap);
        else
            QCOMPARE(popup.top(), field.top() + field.height() + gap);
        picker->setOpen(false);
    }

    // The panel's buttons are the shared controls: the header, page and
    // cell buttons and the steppers are interactive surfaces, "今天" and
    // "跳转" text links, "完成" and "23:59" push buttons. Hover eases in over
    // 0.12 s, a press dragged off keeps its look, and the focus border shows
    // for keyboard focus only.
    void calendarControlsAreTheSharedControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("year button") << QStringLiteral("2026年") << QStringLiteral("surface");
        QTest::newRow("month button") << QStringLiteral("3月") << QStringLiteral("surface");
        QTest::newRow("previous page") << QStringLiteral("上一页") << QStringLiteral("surface");
        QTest::newRow("day cell") << QStringLiteral("2026年3月25日") << QStringLiteral("surface");
        QTest::newRow("hour stepper") << QStringLiteral("时加一") << QStringLiteral("surface");
        QTest::newRow("today") << QStringLiteral("今天") << QStringLiteral("link");
        QTest::newRow("jump") << QStringLiteral("跳转") << QStringLiteral("link");
        QTest::newRow("done") << QStringLiteral("完成") << QStringLiteral("primary");
        QTest::newRow("last minute") << QStringLiteral("23:59") << QStringLiteral("secondary");
    }
    void calendarControlsAreTheSharedControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        // The pointer starts away from every control.
        QCursor::setPos(QPoint(-1000, -1000));
        Form form(hongKong(2026, 3, 20, 18, 0), std::nullopt, true);
        form.open();
        finishMotion();
        // PaintedButton gives the hover and press state common to every kind; the exact class is
        // then checked with qobject_cast.
        auto *control = form.control<PaintedButton>(name);
        QVERIFY(control);
        if (kind == u"surface") {
            auto *surface = qobject_cast<InteractiveSurface *>(control);
            QVERIFY(surface);
            QVERIFY(!surface->isRaised());
        } else if (kind == u"link") {
            QVERIFY(qobject_cast<TextLink *>(control));
        } else {
            auto *button = qobject_cast<AppButton *>(control);
            QVERIFY(button);
            QCOMPARE(button->effectiveKind(),
                     kind == u"primary" ? AppButtonKind::primary : AppButtonKind::secondary);
            QVERIFY(!button->buttonStyle().large);
        }

        // Hover eases in over 0.12 s.
        UiTest::hover(control);
        QVERIFY(control->isHovered());
        // The hovered flag is set at once, but the level starts at 0. After 60 ms, half of 120, it
        // is between 0 and 1, and after 60 ms more it reaches 1.0.
        QCOMPARE(control->hoverLevel(), 0.0);
        Animations::advanceClock(60);
        QVERIFY(control->hoverLevel() > 0.0 && control->hoverLevel() < 1.0);
        Animations::advanceClock(60);
        QCOMPARE(control->hoverLevel(), 1.0);
        if (kind == u"primary") {
            // Darker by the shared rule, not by a look-alike's own.
            auto *button = qobject_cast<AppButton *>(control);
            // At full hover the primary fill equals the palette's primary fill passed through the
            // shared adjustedBrightness with AppButton's hoverBrightness.
            QCOMPARE(button->fillColor(),
                     Palette::adjustedBrightness(Palette::primaryButtonFill(),
                                                 AppButton::metrics().hoverBrightness));
        }

        // A press dragged off keeps its look until released.
        QTest::mousePress(control, Qt::LeftButton, {}, control->rect().center());
        // Moving 30 px past the bottom-right corner takes the pointer outside the control while
        // the button is still held.
        QTest::mouseMove(control, control->rect().bottomRight() + QPoint(30, 30));
        QVERIFY(control->isPressed());
        if (auto *surface = qobject_cast<InteractiveSurface *>(control))
            QCOMPARE(surface->tintOpacity(), InteractiveSurface::metrics().pressedTint);
        // Released away from it: no click. (A click on "完成" would close.)
        QTest::mouseRelease(control, Qt::LeftButton, {},
                            control->rect().bottomRight() + QPoint(30, 30));
        QVERIFY(!control->isPressed());
        QVERIFY(form.picker->isOpen());

        // The focus border shows for keyboard focus only.
        if (control->focusPolicy() != Qt::NoFocus) {
            control->setFocus(Qt::MouseFocusReason);
            QVERIFY(control->hasFocus());
            QVERIFY(!control->hasVisibleFocus());
            UiTest::tabFocus(control);
            QVERIFY(control->hasVisibleFocus());
        }
        // Closes the popup so it does not outlive the Form.
        form.picker->setOpen(false);
    }

    void displayText_data()
    {
        QTest::addColumn<Date>("selection");
        QTest::addColumn<bool>("includesTime");
        QTest::addColumn<QString>("text");
        // 17:30 UTC on 1 January is 01:30 on 2 January in Hong Kong.
        const Date newYear =
            Date::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(17, 30), QTimeZone::utc()));
        QTest::newRow("date only") << newYear << false << QStringLiteral("2026年1月2日");
        // The time follows the date after two spaces, with hours and minutes zero-padded, so 9:05
        // shows as 09:05.
        QTest::newRow("with time") << newYear << true << QStringLiteral("2026年1月2日  01:30");
        QTest::newRow("last minute")
            << hongKong(2026, 11, 21, 23, 59) << true << QStringLiteral("2026年11月21日  23:59");
        QTest::newRow("morning") << hongKong(2026, 11, 21, 9, 5) << true
                                 << QStringLiteral("2026年11月21日  09:05");
    }
    void displayText()
    {
        QFETCH(Date, selection);
        QFETCH(bool, includesTime);
        QFETCH(QString, text);
        // The picker has no parent and is never shown; display text and accessibility must work
        // without a window.
        AppDatePicker picker(QStringLiteral("单据日期"), selection, std::nullopt, includesTime);
        QCOMPARE(picker.displayText(), text);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&picker);
        QVERIFY(accessible);
        // Assistive tools read the title as the Name and the displayed text as the Value.
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("单据日期"));
        QCOMPARE(accessible->text(QAccessible::Value), text);
    }

    void pickingADayClosesWithoutTime()
    {
        Form form(hongKong(2026, 3, 20, 9, 30), std::nullopt, false, QStringLiteral("单据日期"));
        QSignalSpy changed(form.picker, &AppDatePicker::selectionChanged);
        form.open();
        QVERIFY(form.control<QLineEdit>(QStringLiteral("输入日期")));
        QVERIFY(form.control(QStringLiteral("上一页")));
        QVERIFY(form.control(QStringLiteral("下一页")));
        QVERIFY(form.control(QStringLiteral("今天")));
        // A date-only picker has no "完成" button and no hour field.
        QVERIFY(!form.control(QStringLiteral("完成")));
        QVERIFY(!form.control<QLineEdit>(QStringLiteral("时")));

        auto *day = form.control(QStringLiteral("2026年3月25日"));
        QVERIFY(day);
        QTest::mouseClick(day, Qt::LeftButton);
        QVERIFY(!form.picker->isOpen());
        // Picking a day keeps the time of day, 09:30 here, closes at once, and emits
        // selectionChanged exactly once.
        QCOMPARE(form.picker->selection(), hongKong(2026, 3, 25, 9, 30));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(form.picker->text(), QStringLiteral("2026年3月25日"));
    }

    // The accent ring shows while the calendar is open; once a day is picked
    // it rests, unless the field holds keyboard focus, which shows its own.
    void ringRestsOnceClosed_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<bool>("ringAfter");
        QTest::newRow("opened by a click") << false << false;
        QTest::newRow("opened from keyboard focus") << true << true;
    }
    void ringRestsOnceClosed()
    {
        QFETCH(bool, byKeyboard);
        QFETCH(bool, ringAfter);
        Form form(hongKong(2026, 3, 20, 9, 30), std::nullopt, false, QStringLiteral("单据日期"));
        // The window must be active for setFocus to give the field real focus.
        form.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        // The field's top edge, clear of its text: where the ring lies.
        const auto edge = [&] {
            // Samples the top row at the field's horizontal middle, where the ring is drawn and no
            // text lies.
            return form.picker->grab().toImage().pixelColor(form.picker->width() / 2, 0);
        };
        // Focus is cleared first so the resting colour is sampled with no ring at all.
        form.picker->clearFocus();
        const QColor resting = edge();
        if (byKeyboard) {
            form.picker->setFocus(Qt::TabFocusReason);
            QVERIFY(edge() != resting);
            // Space opens the calendar from keyboard focus.
            QTest::keyClick(form.picker, Qt::Key_Space);
            QVERIFY(form.picker->isOpen());
            QVERIFY(QTest::qWaitForWindowExposed(form.popup()));
        } else {
            form.open();
        }
        finishMotion();
        QVERIFY(edge() != resting);

        QTest::mouseClick(form.control(QStringLiteral("2026年3月25日")), Qt::LeftButton);
        QVERIFY(!form.picker->isOpen());
        // QTRY_VERIFY polls the event loop until the popup window is gone; isOpen turning false
        // alone does not show the window was removed.
        QTRY_VERIFY(!form.popup());
        finishMotion();
        // Focus returns to the field in both rows; only a keyboard-started open keeps the ring
        // visible afterwards.
        QTRY_VERIFY(form.picker->hasFocus());
        QCOMPARE(edge() != resting, ringAfter);
    }

    void withTimeStaysOpenUntilDone()
    {
        Form form(hongKong(2026, 3, 20, 18, 0), std::nullopt, true);
        form.open();
        // With time enabled, picking 2 March keeps 18:00, leaves the popup open and writes the day
        // into the input as yyyy-MM-dd.
        QTest::mouseClick(form.control(QStringLiteral("2026年3月2日")), Qt::LeftButton);
        QVERIFY(form.picker->isOpen());
        QCOMPARE(form.picker->selection(), hongKong(2026, 3, 2, 18, 0));
        QCOMPARE(form.control<QLineEdit>(QStringLiteral("输入日期"))->text(),
                 QStringLiteral("2026-03-02"));

        // The hour stepper changes the selection and the field text at once, from 18:00 to 19:00,
        // while the popup stays open.
        QTest::mouseClick(form.control(QStringLiteral("时加一")), Qt::LeftButton);
        QCOMPARE(form.picker->selection(), hongKong(2026, 3, 2, 19, 0));
        QCOMPARE(form.picker->text(), QStringLiteral("2026年3月2日  19:00"));

        QTest::mouseClick(form.control(QStringLiteral("完成")), Qt::LeftButton);
        QVERIFY(!form.picker->isOpen());
        QTRY_VERIFY(!form.popup());
    }

    void typedDateInThePanel()
    {
        // The range ends at 23:59 on 31 December 2026, so any 2027 date is out of range.
        Form form(hongKong(2026, 3, 20, 18, 0),
                  CalendarRange{hongKong(2026, 1, 1), hongKong(2026, 12, 31, 23, 59)}, true);
        form.open();
        auto *field = form.control<QLineEdit>(QStringLiteral("输入日期"));
        QCOMPARE(field->text(), QStringLiteral("2026-03-20"));
        QWidget *row = field->parentWidget();
        // The hint tooltip sits on the row holding the input, not on the input itself.
        QCOMPARE(row->toolTip(), QStringLiteral("回车跳转到该日期"));

        field->setFocus();
        field->selectAll();
        // 2027-01-01 is past the range end. The row's tooltip turns to the refusal text, the
        // selection stays unchanged, and the typed text is kept for correction.
        QTest::keyClicks(field, QStringLiteral("2027-01-01"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(row->toolTip(), QStringLiteral("无法识别或不在可选范围内"));
        QCOMPARE(form.picker->selection(), hongKong(2026, 3, 20, 18, 0));
        QCOMPARE(field->text(), QStringLiteral("2027-01-01"));
        saveShot(form.popup(), QStringLiteral("date-picker-typed-refused"));

        field->selectAll();
        // The Chinese form is accepted, and the "跳转" link applies it like Return. The day becomes
        // 21 November with the 18:00 time kept, and the grid moves to November while the popup
        // stays open.
        typeThroughInputMethod(field, QStringLiteral("2026年11月21日"));
        QTest::mouseClick(form.control(QStringLiteral("跳转")), Qt::LeftButton);
        QCOMPARE(row->toolTip(), QStringLiteral("回车跳转到该日期"));
        QCOMPARE(form.picker->selection(), hongKong(2026, 11, 21, 18, 0));
        QCOMPARE(field->text(), QStringLiteral("2026-11-21"));
        QVERIFY(form.control(QStringLiteral("11月")));
        QVERIFY(form.picker->isOpen());
    }

    void reopeningStartsFromTheSelection()
    {
        Form form(hongKong(2026, 3, 20, 9, 0), std::nullopt, false);
        form.open();
        QTest::mouseClick(form.control(QStringLiteral("下一页")), Qt::LeftButton);
        QVERIFY(form.control(QStringLiteral("4月")));
        // The year button switches the grid to a page of years, whose label shows the span
        // 2016–2027.
        QTest::mouseClick(form.control(QStringLiteral("2026年")), Qt::LeftButton);
        QVERIFY(form.control(QStringLiteral("2016–2027年")));
        auto *field = form.control<QLineEdit>(QStringLiteral("输入日期"));
        field->setFocus();
        field->selectAll();
        // Unparseable text sets the model's typedInvalid flag, which reopening must clear.
        QTest::keyClicks(field, QStringLiteral("nonsense"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(form.picker->panel()->model()->typedInvalid());

        // Escape dismisses the popup like a click outside it.
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!form.picker->isOpen());

        // Reopening resets the state built up above: day mode, the selection's month (midnight on
        // 1 March local), no invalid flag, and the input back to the selected date.
        form.open();
        CalendarPanelModel *model = form.picker->panel()->model();
        QCOMPARE(model->mode(), CalendarMode::Days);
        QCOMPARE(model->month(), hongKong(2026, 3, 1));
        QVERIFY(!model->typedInvalid());
        QCOMPARE(form.control<QLineEdit>(QStringLiteral("输入日期"))->text(),
                 QStringLiteral("2026-03-20"));
        QVERIFY(form.control(QStringLiteral("3月")));

        // A second click on the field closes it again.
        QTest::mouseClick(form.picker, Qt::LeftButton);
        QVERIFY(!form.picker->isOpen());
    }

    void outsideTheRange()
    {
        // Today, 15 March, is before the range start of 1 April, so "今天" is disabled. The view
        // opens on May, the month of the selection, so 31 March is not shown.
        Form form(hongKong(2026, 5, 10, 8, 0),
                  CalendarRange{hongKong(2026, 4, 1), hongKong(2026, 6, 30)}, false);
        form.open();
        QVERIFY(!form.control(QStringLiteral("今天"))->isEnabled());
        QVERIFY(!form.control(QStringLiteral("2026年3月31日")));
        QTest::mouseClick(form.control(QStringLiteral("上一页")), Qt::LeftButton);
        // After paging back to April, March is wholly out of range, so previous-page is disabled.
        // 31 March shows as a leading cell but is disabled, while 1 April is enabled.
        QVERIFY(!form.control(QStringLiteral("上一页"))->isEnabled());
        QVERIFY(!form.control(QStringLiteral("2026年3月31日"))->isEnabled());
        QVERIFY(form.control(QStringLiteral("2026年4月1日"))->isEnabled());
    }

    void screenshots()
    {
        // Skipped unless a screenshot folder is configured, so normal runs do no file output.
        if (TestSupport::shotsFolder().isEmpty())
            QSKIP("VESTRANO_TEST_SHOTS is not set");

        Form form(hongKong(2026, 3, 20, 17, 30),
                  CalendarRange{hongKong(2026, 3, 4, 12, 0), hongKong(2027, 6, 30, 23, 59)}, true);
        saveShot(&form.window, QStringLiteral("date-picker-field"));
        form.open();
        finishMotion();
        saveShot(&form.window, QStringLiteral("date-picker-field-open"));
        saveShot(form.popup(), QStringLiteral("date-picker-days"));

        // The month button shows the months page and the year button the years page. Each is given
        // finishMotion so the picture shows the settled page.
        QTest::mouseClick(form.control(QStringLiteral("3月")), Qt::LeftButton);
        finishMotion();
        saveShot(form.popup(), QStringLiteral("date-picker-months"));

        QTest::mouseClick(form.control(QStringLiteral("2026年")), Qt::LeftButton);
        finishMotion();
        saveShot(form.popup(), QStringLiteral("date-picker-years"));
        // Escape sent to the popup window also closes the picker.
        QTest::keyClick(form.popup(), Qt::Key_Escape);
        QTRY_VERIFY(!form.picker->isOpen());

        Form dateOnly(hongKong(2026, 3, 20), std::nullopt, false, QStringLiteral("单据日期"));
        // The field's error state is set before the first picture so the error look is captured.
        dateOnly.picker->setFieldHasError(true);
        saveShot(&dateOnly.window, QStringLiteral("date-picker-field-error"));
        dateOnly.open();
        finishMotion();
        saveShot(dateOnly.popup(), QStringLiteral("date-picker-date-only"));
    }

    void colorsAreThePaletteRolesOfTheAppearance_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("light") << int(Appearance::Scheme::light);
        QTest::newRow("dark") << int(Appearance::Scheme::dark);
    }
    void colorsAreThePaletteRolesOfTheAppearance()
    {
        QFETCH(int, scheme);
        // The data column stores the scheme as int, cast back here.
        const auto s = Appearance::Scheme(scheme);
        Appearance::setOverride(s);
        // The override is set only around forWidget with a null widget, so the colours come from
        // the override. It is reset before any QCOMPARE, which could return early and leave it
        // set.
        const DatePickerColors colors = DatePickerColors::forWidget(nullptr);
        Appearance::setOverride(std::nullopt);
        QCOMPARE(colors.accent, Palette::color(PaletteRole::accent, s));
        QCOMPARE(colors.background, Palette::color(PaletteRole::background, s));
        QCOMPARE(colors.surface, Palette::color(PaletteRole::surface, s));
        QCOMPARE(colors.primaryText, Palette::color(PaletteRole::primaryText, s));
        QCOMPARE(colors.secondaryText, Palette::color(PaletteRole::secondaryText, s));
        QCOMPARE(colors.border, Palette::color(PaletteRole::border, s));
        QCOMPARE(colors.errorRed, Palette::systemRed(s));
        // The text colour on the accent is system white in both schemes.
        QCOMPARE(colors.onAccent, Palette::systemWhite());
        QCOMPARE(colors.primaryButtonFill, Palette::primaryButtonFill(s));
    }
};

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAppDatePicker)
#include "tst_AppDatePicker.moc"
