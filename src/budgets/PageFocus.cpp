#include "budgets/PageFocus.h"

#include "budgets/BatchBrowserTiles.h"
#include "ledger/MemberSpendingChart.h"
#include "ui/PaintedButton.h"

bool showsKeyboardFocus(const QWidget *widget)
{
    if (!widget || !widget->hasFocus())
        return false;
    if (const auto *button = qobject_cast<const PaintedButton *>(widget))
        return button->hasVisibleFocus();
    if (const auto *list = qobject_cast<const MemberSpendingList *>(widget))
        return list->showsFocus();
    if (const auto *tiles = qobject_cast<const BatchTileView *>(widget))
        return tiles->currentIndex().isValid() && tiles->showsFocus(tiles->currentIndex().row());
    return false;
}

KeptFocus keepPageFocus(QWidget *root, QWidget *within)
{
    KeptFocus kept(root, within);
    // A control the keyboard waits for while it is busy shows as it will.
    if (kept.isHeld() && kept.widget() && kept.widget()->hasFocus())
        kept.setShows(showsKeyboardFocus(kept.widget()));
    return kept;
}
