#include "budgets/PageFocus.h"

#include "budgets/BatchBrowserTiles.h"
#include "ledger/MemberSpendingChart.h"
#include "ui/PaintedButton.h"
#include "ui/ReadingOrder.h"
#include "ui/ScrollablePage.h"

#include <QApplication>

namespace {

Qt::FocusReason focusReason(bool shows)
{
    return shows ? Qt::TabFocusReason : Qt::OtherFocusReason;
}

} // namespace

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

bool focusFirstControl(QWidget *root, bool shows)
{
    if (!root)
        return false;
    const QList<QWidget *> stops = tabStopsInReadingOrder(root);
    if (stops.isEmpty())
        return false;
    stops.first()->setFocus(focusReason(shows));
    return true;
}

KeptFocus keepPageFocus(QWidget *root, QWidget *within)
{
    KeptFocus kept(root, within);
    if (kept.isHeld())
        kept.setShows(showsKeyboardFocus(kept.widget()));
    return kept;
}

void focusOpenedPage(QWidget *opener, const KeptFocus &kept)
{
    if (!opener || !kept.isHeld() || !opener->isAncestorOf(kept.widget()))
        return;
    if (opener->isVisible() && opener->isEnabled())
        return;
    for (QWidget *w = opener->parentWidget(); w; w = w->parentWidget())
        if (auto *pages = qobject_cast<DrillDownPages *>(w)) {
            if (pages->detailPage() && !pages->detailPage()->isAncestorOf(opener))
                focusFirstControl(pages->detailPage(), kept.shows());
            return;
        }
}
