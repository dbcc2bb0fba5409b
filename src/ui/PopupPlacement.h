#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a popup goes beside the control that opens it: under it when there
// is room, else over it, and inside the window horizontally. Every popup of
// the app (lists, date panels, popovers) is placed by this one rule.
struct PopupPlacement {
    enum class Alignment {
        // From the control's leading edge, or from its trailing edge where
        // the window has no room on the leading side's far end.
        leading,
        // Centred on the control.
        centred,
    };

    // Where the popup goes.
    QRect geometry;
    // It opens over the control (there was no room under it).
    bool above = false;

    // A popup of `size`, `gap` away from `anchor`. It stays inside `window`
    // where it fits there; in a direction where it does not, `screen` bounds
    // it. Under the anchor comes first, then over it.
    [[nodiscard]] static PopupPlacement place(const QRect &anchor, QSize size, const QRect &window,
                                              const QRect &screen, Alignment alignment, int gap);

    // The same for a top-level popup of `anchor`, in global coordinates:
    // bounded by the anchor's main window (the one a sheet belongs to) and the
    // available area of its screen.
    [[nodiscard]] static PopupPlacement beside(const QWidget *anchor, QSize size,
                                               Alignment alignment, int gap);

    // The window that bounds the popups of `widget`: its own window, or for
    // a sheet or a popup the window that holds it.
    [[nodiscard]] static QWidget *boundingWindow(const QWidget *widget);
};
