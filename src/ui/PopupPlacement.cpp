#include "ui/PopupPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
// `start` moved as little as needed for a span of `length` to lie in
// [low, high]; the low end wins where the span is longer.
int clampedSpan(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length + 1));
}

bool spanFits(int start, int length, int low, int high)
{
    return start >= low && start + length - 1 <= high;
}
} // namespace

PopupPlacement PopupPlacement::place(const QRect &anchor, QSize size, const QRect &window,
                                     const QRect &screen, Alignment alignment, int gap)
{
    const QRect inWindow =
        window.intersected(screen).isEmpty() ? screen : window.intersected(screen);
    // Across: inside the window where the popup is no wider than it.
    const QRect across = size.width() <= inWindow.width() ? inWindow : screen;
    int x = 0;
    if (alignment == Alignment::centred) {
        x = anchor.left() + anchor.width() / 2 - size.width() / 2;
    } else {
        x = anchor.left();
        // Wider than the room after the control's leading edge: it opens
        // towards the other side, flush with the control's trailing edge.
        if (!spanFits(x, size.width(), across.left(), across.right()))
            x = anchor.right() + 1 - size.width();
    }
    x = clampedSpan(x, size.width(), across.left(), across.right());

    // Down: under the control, else over it, inside the window; where the
    // window is too short for either, inside the screen; where even that
    // fails, on the side with more room.
    const int below = anchor.bottom() + 1 + gap;
    const int over = anchor.top() - gap - size.height();
    const int h = size.height();
    PopupPlacement placement;
    int y = below;
    if (spanFits(below, h, inWindow.top(), inWindow.bottom())) {
        y = below;
    } else if (spanFits(over, h, inWindow.top(), inWindow.bottom())) {
        y = over;
        placement.above = true;
    } else if (spanFits(below, h, screen.top(), screen.bottom())) {
        y = below;
    } else if (spanFits(over, h, screen.top(), screen.bottom())) {
        y = over;
        placement.above = true;
    } else if (anchor.top() - screen.top() > screen.bottom() - anchor.bottom()) {
        y = clampedSpan(over, h, screen.top(), screen.bottom());
        placement.above = true;
    } else {
        y = clampedSpan(below, h, screen.top(), screen.bottom());
    }
    placement.geometry = QRect(QPoint(x, y), size);
    return placement;
}

QWidget *PopupPlacement::boundingWindow(const QWidget *widget)
{
    QWidget *window = widget ? widget->window() : nullptr;
    while (window && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

PopupPlacement PopupPlacement::beside(const QWidget *anchor, QSize size, Alignment alignment,
                                      int gap)
{
    const QRect control(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QWidget *window = boundingWindow(anchor);
    const QRect windowRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QScreen *screen = anchor->screen();
    const QRect available = screen ? screen->availableGeometry() : windowRect;
    return place(control, size, windowRect, available, alignment, gap);
}
