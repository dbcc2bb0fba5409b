/*
 * Wraps a widget as a layout item that asks the layout for less room than the widget takes. Every
 * size it reports is shrunk by the outset, and setGeometry grows the given rectangle by it, so the
 * widget reaches past its reserved place into its neighbours' margins. geometry() shrinks the
 * result back, so the layout sees the rectangle it gave.
 */
#include "ui/OutsetItem.h"

#include <QBoxLayout>
#include <QWidget>

#include <algorithm>

OutsetItem::OutsetItem(QWidget *widget, const QMargins &outset)
    : QWidgetItem(widget)
    , m_outset(outset)
{
}

OutsetItem *OutsetItem::add(QBoxLayout *layout, QWidget *widget, const QMargins &outset)
{
    // addItem, unlike addWidget, does not reparent, so the widget is moved to the layout's host
    // here.
    if (QWidget *host = layout->parentWidget(); host && widget->parentWidget() != host)
        widget->setParent(host);
    auto *item = new OutsetItem(widget, outset);
    layout->addItem(item);
    return item;
}

// For example, a hint of 100 × 40 with an outset of 4 on each side becomes 92 × 32, never below
// zero.
QSize OutsetItem::shrunk(QSize size) const
{
    // A maximum left unbounded stays so.
    if (size.width() < QWIDGETSIZE_MAX)
        size.rwidth() = std::max(0, size.width() - m_outset.left() - m_outset.right());
    if (size.height() < QWIDGETSIZE_MAX)
        size.rheight() = std::max(0, size.height() - m_outset.top() - m_outset.bottom());
    return size;
}

QSize OutsetItem::sizeHint() const
{
    return shrunk(QWidgetItem::sizeHint());
}

QSize OutsetItem::minimumSize() const
{
    return shrunk(QWidgetItem::minimumSize());
}

QSize OutsetItem::maximumSize() const
{
    return shrunk(QWidgetItem::maximumSize());
}

int OutsetItem::heightForWidth(int width) const
{
    // The height is asked for the grown width and shrunk back; a negative answer means no
    // height-for-width and is passed on.
    const int height = QWidgetItem::heightForWidth(width + m_outset.left() + m_outset.right());
    return height < 0 ? height : std::max(0, height - m_outset.top() - m_outset.bottom());
}

int OutsetItem::minimumHeightForWidth(int width) const
{
    const int height =
        QWidgetItem::minimumHeightForWidth(width + m_outset.left() + m_outset.right());
    return height < 0 ? height : std::max(0, height - m_outset.top() - m_outset.bottom());
}

void OutsetItem::setGeometry(const QRect &rect)
{
    if (isEmpty())
        return;
    // The widget's own limits apply to the grown rectangle; the layout
    // already gave its place within the shrunk ones.
    widget()->setGeometry(rect.marginsAdded(m_outset));
}

QRect OutsetItem::geometry() const
{
    return QWidgetItem::geometry().marginsRemoved(m_outset);
}
