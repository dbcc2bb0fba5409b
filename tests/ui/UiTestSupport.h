#pragma once

// Helpers shared by the widget tests of the shared controls.

#include "support/TestSupport.h"
#include "ui/DisabledFocus.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>

namespace UiTest {
// A top-level window painted in the page background, on which controls are
// put into their states with real input events and photographed.
class Stage : public QWidget {
public:
    Stage()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(320, 120);
        DisabledFocus::watch();
    }

    void showActive()
    {
        // Park the pointer away from every window first: a window that opens
        // under a pointer left there by an earlier test would get an enter
        // event that no later move takes back.
        QCursor::setPos(QPoint(-1000, -1000));
        show();
        QApplication::setActiveWindow(this);
        QVERIFY(QTest::qWaitForWindowActive(this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::background());
    }
    // As the app's window: a control disabled under the keyboard keeps it.
    bool focusNextPrevChild(bool next) override
    {
        return DisabledFocus::keeps(this) || QWidget::focusNextPrevChild(next);
    }
};

// Lays out now what the last steps added to shown layouts, which Qt
// otherwise does on a later turn of the event loop. Nothing asynchronous is
// awaited: only the geometry is brought up to date.
inline void layOut()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

inline QString accessibleNameOf(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The texts of `buttons` as they stand, leading to trailing.
template <typename T> QStringList textsLeftToRight(QList<T *> buttons)
{
    std::sort(buttons.begin(), buttons.end(),
              [](const T *a, const T *b) { return a->geometry().left() < b->geometry().left(); });
    QStringList texts;
    for (const T *button : std::as_const(buttons))
        texts.append(button->text());
    return texts;
}

// The first widget under `root` whose accessible name is `name`.
template <typename T = QWidget> T *findByAccessibleName(QWidget *root, const QString &name)
{
    auto candidates = root->findChildren<T *>();
    if (auto *self = qobject_cast<T *>(root))
        candidates.prepend(self);
    for (T *widget : candidates) {
        if (accessibleNameOf(widget) == name)
            return widget;
    }
    return nullptr;
}

// The first widget under `root` with that accessible name that would be seen
// while `root` is shown.
template <typename T = QWidget> T *findVisibleByAccessibleName(QWidget *root, const QString &name)
{
    for (T *widget : root->findChildren<T *>()) {
        if (accessibleNameOf(widget) == name && widget->isVisibleTo(root))
            return widget;
    }
    return nullptr;
}

// How long a press waits for its control: a page rebuilt on a later turn of
// the event loop, or a form disabled while its save runs, gives it only then.
inline constexpr std::chrono::milliseconds controlTimeout{5000};

// Waits until `control` is shown and enabled. False, with a warning that
// says why, when it has not come to that within `timeout` or went away.
[[nodiscard]] inline bool waitUntilEnabled(QWidget *control,
                                           std::chrono::milliseconds timeout = controlTimeout)
{
    const QPointer<QWidget> alive(control);
    (void)QTest::qWaitFor(
        [&] { return !alive || (alive->isVisibleTo(alive->window()) && alive->isEnabled()); },
        int(timeout.count()));
    if (!alive) {
        qWarning("the control went away before it was enabled");
        return false;
    }
    if (!alive->isVisibleTo(alive->window()) || !alive->isEnabled()) {
        qWarning("%s stayed %s", qPrintable(accessibleNameOf(alive)),
                 alive->isVisibleTo(alive->window()) ? "disabled" : "hidden");
        return false;
    }
    return true;
}

// The control of type T named `name` under `root` once it shows, enabled.
// Null, with a warning that says whether it never showed or stayed
// disabled, when that has not come within `timeout`.
template <typename T = QAbstractButton>
T *enabledByAccessibleName(QWidget *root, const QString &name,
                           std::chrono::milliseconds timeout = controlTimeout)
{
    T *found = nullptr;
    const auto ready = [&] {
        found = findVisibleByAccessibleName<T>(root, name);
        return found && found->isEnabled();
    };
    if (QTest::qWaitFor(ready, int(timeout.count())) || ready())
        return found;
    qWarning("%s %s", qPrintable(name), found ? "stayed disabled" : "never showed");
    return nullptr;
}

// Presses `button` once it shows, enabled; false (with a warning) when it
// never does, so that the test fails instead of its press being dropped.
// A press that the app must refuse is the test's own to send.
[[nodiscard]] inline bool click(QAbstractButton *button,
                                std::chrono::milliseconds timeout = controlTimeout)
{
    if (!button) {
        qWarning("no button to press");
        return false;
    }
    if (!waitUntilEnabled(button, timeout))
        return false;
    button->click();
    return true;
}

// Presses the button named `name` under `root` once it shows, enabled.
[[nodiscard]] inline bool click(QWidget *root, const QString &name,
                                std::chrono::milliseconds timeout = controlTimeout)
{
    QAbstractButton *button = enabledByAccessibleName<QAbstractButton>(root, name, timeout);
    if (!button)
        return false;
    button->click();
    return true;
}

inline QString accessibleValueOf(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Value) : QString();
}

inline QAccessible::Role accessibleRoleOf(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->role() : QAccessible::NoRole;
}

inline QAccessible::State accessibleStateOf(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->state() : QAccessible::State();
}

// `top` composited over the opaque `bottom`, as the painter does it.
inline QColor over(const QColor &top, const QColor &bottom)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QString describe(const QColor &c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

inline QImage grab(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour at `pos` of `widget` as it appears on its window.
inline QColor pixelOf(QWidget *widget, QPoint pos)
{
    QWidget *window = widget->window();
    const QImage image = grab(window);
    return image.pixelColor(widget->mapTo(window, pos));
}

// Puts the pointer on `widget` (on its centre unless `pos` says where);
// QTest delivers the window system's move before it returns.
inline void hover(QWidget *widget, QPoint pos = QPoint(-1, -1))
{
    QTest::mouseMove(widget, pos.x() < 0 ? widget->rect().center() : pos);
}

// Moves the pointer to a corner of the window, away from every control.
inline void unhover(QWidget *window)
{
    QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2));
}

// Gives `widget` keyboard focus as the Tab key would, and lets what the
// change of focus posted run, as it would before the user's next key.
inline void tabFocus(QWidget *widget)
{
    widget->clearFocus();
    widget->setFocus(Qt::TabFocusReason);
    QVERIFY(TestSupport::waitForPostedWork());
}

// The states a clickable surface is shown in by the pointer, and the accent
// tint it then wears (see InteractiveSurface and PaintedSurfaces).
enum class SurfaceTouch { rest, hovered, pressed, pressedDraggedOff, disabled };

inline const QList<SurfaceTouch> &allSurfaceTouches()
{
    static const QList<SurfaceTouch> all = {SurfaceTouch::rest, SurfaceTouch::hovered,
                                            SurfaceTouch::pressed, SurfaceTouch::pressedDraggedOff,
                                            SurfaceTouch::disabled};
    return all;
}

inline QString surfaceTouchName(SurfaceTouch touch)
{
    switch (touch) {
    case SurfaceTouch::rest:
        return QStringLiteral("idle");
    case SurfaceTouch::hovered:
        return QStringLiteral("hovered");
    case SurfaceTouch::pressed:
        return QStringLiteral("pressed");
    case SurfaceTouch::pressedDraggedOff:
        return QStringLiteral("pressed, dragged off");
    case SurfaceTouch::disabled:
        return QStringLiteral("disabled, hovered and pressed");
    }
    return {};
}

// The tint's opacity a surface shows for `touch`: the soft one hovered, the
// strong one pressed (also dragged off), none idle or disabled.
inline qreal surfaceTintFor(SurfaceTouch touch, qreal hoverTint = 0.035, qreal pressedTint = 0.08)
{
    switch (touch) {
    case SurfaceTouch::hovered:
        return hoverTint;
    case SurfaceTouch::pressed:
    case SurfaceTouch::pressedDraggedOff:
        return pressedTint;
    default:
        return 0;
    }
}

// Puts the surface under `spot` of `widget` (a view's viewport, say) into
// `touch` with real pointer events: the pointer rests on it, goes down on
// it, or goes down on it and moves to `away`. A disabled surface (the caller
// disabled it) is hovered and pressed too. Idle leaves the pointer at `away`.
// The pointer moves to `pos` of `widget` with no button held: the window
// system's move, and the same move told to the widget itself, which the
// window system may give to another window standing over it (a sheet's
// parent) in the offscreen tests.
inline void pointTo(QWidget *widget, QPoint pos)
{
    const QPointer<QWidget> alive(widget);
    QTest::mouseMove(widget, pos);
    if (!alive)
        return;
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

inline void touchSurface(QWidget *widget, QPoint spot, QPoint away, SurfaceTouch touch)
{
    if (touch == SurfaceTouch::rest) {
        pointTo(widget, away);
        return;
    }
    pointTo(widget, spot);
    if (touch != SurfaceTouch::hovered)
        QTest::mousePress(widget, Qt::LeftButton, {}, spot);
    if (touch == SurfaceTouch::pressedDraggedOff)
        QTest::mouseMove(widget, away);
}

// Ends what touchSurface() began: lets go where the pointer is. What the
// click does may close the widget's window (a list that closes on a choice).
inline void letGoSurface(QWidget *widget, QPoint spot, QPoint away, SurfaceTouch touch)
{
    const QPointer<QWidget> alive(widget);
    if (touch == SurfaceTouch::pressed || touch == SurfaceTouch::disabled)
        QTest::mouseRelease(widget, Qt::LeftButton, {}, spot);
    else if (touch == SurfaceTouch::pressedDraggedOff)
        QTest::mouseRelease(widget, Qt::LeftButton, {}, away);
    if (alive)
        pointTo(widget, away);
}

// Whether the pixel at `spot` of `widget` shows the accent at `tint` over
// `idle`, what it shows untouched; says what it saw when not.
inline bool showsTint(QWidget *widget, QPoint spot, const QColor &idle, qreal tint)
{
    const QColor seen = pixelOf(widget, spot);
    const QColor expected = over(Palette::tint(PaletteRole::accent, tint), idle);
    if (near(seen, expected, 2))
        return true;
    qWarning("%s where %s was due", qPrintable(describe(seen)), qPrintable(describe(expected)));
    return false;
}

// A test table with one row for each way a surface is touched, in a column
// "touch" (a SurfaceTouch).
inline void addSurfaceTouchRows()
{
    QTest::addColumn<int>("touch");
    for (SurfaceTouch touch : allSurfaceTouches())
        QTest::newRow(qPrintable(surfaceTouchName(touch))) << int(touch);
}

// Whether the surface at `spot` of `widget` wears the tint `touch` gives it,
// over what it shows with the pointer at `away`; lets go afterwards.
inline bool wearsSurfaceTint(QWidget *widget, QPoint spot, QPoint away, SurfaceTouch touch)
{
    touchSurface(widget, away, away, SurfaceTouch::rest);
    const QColor idle = pixelOf(widget, spot);
    touchSurface(widget, spot, away, touch);
    const bool wears = showsTint(widget, spot, idle, surfaceTintFor(touch));
    letGoSurface(widget, spot, away, touch);
    return wears;
}

// Opens a test function that only writes pictures to look at: it asserts
// nothing, so it runs only when VESTRANO_TEST_SHOTS names a folder.
#define UI_TEST_SHOTS_ONLY()                                                                       \
    do {                                                                                           \
        if (TestSupport::shotsFolder().isEmpty())                                                  \
            QSKIP("only writes pictures; set VESTRANO_TEST_SHOTS to run");                         \
    } while (false)

inline void saveShot(const QImage &image, const QString &name)
{
    const QString folder = TestSupport::shotsFolder();
    if (!folder.isEmpty())
        QVERIFY(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}
} // namespace UiTest
