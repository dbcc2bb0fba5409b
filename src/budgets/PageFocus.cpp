#include "budgets/PageFocus.h"

bool showsKeyboardFocus(const QWidget *widget)
{
    return widget && widget->hasFocus() && showsFocusRing(widget);
}

KeptFocus keepPageFocus(QWidget *root, QWidget *within)
{
    KeptFocus kept(root, within);
    // A control the keyboard waits for while it is busy shows as it will.
    if (kept.isHeld() && kept.widget() && kept.widget()->hasFocus())
        kept.setShows(showsKeyboardFocus(kept.widget()));
    return kept;
}
