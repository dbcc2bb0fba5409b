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

bool takesFocusNow(const QWidget *widget, const QWidget *root)
{
    return widget && widget->isEnabled() && widget->isVisibleTo(root) &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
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

KeptFocus::KeptFocus(QWidget *root, QWidget *within)
{
    QWidget *focused = QApplication::focusWidget();
    if (!root || !focused || !root->isAncestorOf(focused))
        return;
    m_held = true;
    m_widget = focused;
    m_name = focused->accessibleName();
    m_kind = focused->metaObject()->className();
    m_shows = showsKeyboardFocus(focused);
    if (within && within->isAncestorOf(focused))
        m_within = within;
}

void KeptFocus::park(QWidget *host) const
{
    if (m_held && host && QApplication::focusWidget() == m_widget)
        host->setFocus(Qt::OtherFocusReason);
}

void KeptFocus::restore(QWidget *root, std::optional<bool> shows) const
{
    if (!m_held || !root)
        return;
    const Qt::FocusReason reason = focusReason(shows.value_or(m_shows));
    if (m_widget && root->isAncestorOf(m_widget) && takesFocusNow(m_widget, root)) {
        if (QApplication::focusWidget() != m_widget)
            m_widget->setFocus(reason);
        return;
    }
    const QList<QWidget *> stops = tabStopsInReadingOrder(root);
    if (!m_name.isEmpty())
        for (QWidget *stop : stops)
            if (stop->accessibleName() == m_name && stop->metaObject()->className() == m_kind) {
                stop->setFocus(reason);
                return;
            }
    if (m_within && root->isAncestorOf(m_within) &&
        focusFirstControl(m_within, shows.value_or(m_shows)))
        return;
    if (!stops.isEmpty())
        stops.first()->setFocus(reason);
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
