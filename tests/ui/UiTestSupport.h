#pragma once

// Helpers shared by the widget tests of the shared controls.

#include "support/TestSupport.h"
#include "ui/Palette.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace UiTest {
// A top-level window painted in the page background, on which controls are
// put into their states with real input events and photographed.
class Stage : public QWidget {
public:
    Stage()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(320, 120);
    }

    void showActive()
    {
        // Park the pointer away from every window first: a window that opens
        // under a pointer left there by an earlier test would get an enter
        // event that no later move takes back.
        QCursor::setPos(QPoint(-1000, -1000));
        QCoreApplication::processEvents();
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
};

inline QString accessibleNameOf(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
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

inline void hover(QWidget *widget, QPoint pos = QPoint(-1, -1))
{
    QTest::mouseMove(widget, pos.x() < 0 ? widget->rect().center() : pos);
    QCoreApplication::processEvents();
}

// Moves the pointer to a corner of the window, away from every control.
inline void unhover(QWidget *window)
{
    QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2));
    QCoreApplication::processEvents();
}

// Gives `widget` keyboard focus as the Tab key would.
inline void tabFocus(QWidget *widget)
{
    widget->clearFocus();
    widget->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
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
