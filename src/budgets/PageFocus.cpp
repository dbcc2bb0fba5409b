#include "budgets/PageFocus.h"

bool showsKeyboardFocus(const QWidget *widget)
{
    return widget && widget->hasFocus() && showsFocusRing(widget);
}

KeptFocus keepPageFocus(QWidget *root, QWidget *within)
{
    KeptFocus kept(root, within);
    if (kept.isHeld())
        kept.setShows(showsKeyboardFocus(kept.widget()));
    return kept;
}
