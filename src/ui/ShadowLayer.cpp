/*
 * Places a paint-only layer in the nearest ancestor with room for the source's reach, and keeps it
 * in step with the source. The constructor installs an event filter on the source and on each
 * widget up to that host. Their moves and resizes re-run follow, their shows and hides repaint,
 * and a z-order change of the outermost one restacks. Any reparenting detaches the layer, as does
 * the source's destruction. Painting is handed to the caller's callback, offset by the reach.
 */
#include "ui/ShadowLayer.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

namespace {
// Whether `widget` is a scroll area's viewport.
bool isScrollViewport(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// Whether `widget` is a scroll area's viewport or what it scrolls: the
// viewport clips what lies inside.
bool clippedByViewport(const QWidget *widget)
{
    return isScrollViewport(widget) ||
           (widget->parentWidget() && isScrollViewport(widget->parentWidget()));
}
} // namespace

QWidget *ancestorWithRoom(const QWidget *widget, QMargins reach)
{
    QWidget *host = widget->parentWidget();
    QRect area = widget->geometry().marginsAdded(reach);
    // Climbs while the host's rect cannot hold the area. Example: a 100×40 card filling a 100×40
    // cell with a reach of 8 all round gives the area (-8,-8) 116×56, which overflows the cell, so
    // the area is shifted into the cell's parent's coordinates and tried there.
    while (host && host->parentWidget() && !host->rect().contains(area) && !host->isWindow() &&
           !host->graphicsEffect() && !clippedByViewport(host)) {
        area.translate(host->pos());
        host = host->parentWidget();
    }
    return host;
}

ShadowLayer::ShadowLayer(QWidget *source, QMargins reach, Paint paint)
    : QFocusFrame(ancestorWithRoom(source, reach))
    , m_source(source)
    , m_reach(reach)
    , m_paint(std::move(paint))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The moves of the source and of the widgets between it and the host
    // move the source in the host.
    for (QWidget *w = source; w && w != parentWidget(); w = w->parentWidget()) {
        w->installEventFilter(this);
        m_chain.append(w);
    }
    connect(source, &QObject::destroyed, this, &ShadowLayer::detach);
    follow();
    restack();
    show();
}

void ShadowLayer::updateAround(const QRect &rect)
{
    if (!m_source)
        return;
    // The layer sits at the source's host position minus the reach, so this shift works out to
    // (reach.left, reach.top).
    update(rect.marginsAdded(m_reach).translated(m_source->mapTo(parentWidget(), QPoint(0, 0)) -
                                                 pos()));
}

void ShadowLayer::follow()
{
    if (!m_source)
        return;
    setGeometry(QRect(m_source->mapTo(parentWidget(), QPoint(0, 0)), m_source->size())
                    .marginsAdded(m_reach));
}

void ShadowLayer::restack()
{
    if (!m_chain.isEmpty() && m_chain.constLast())
        stackUnder(m_chain.constLast());
}

void ShadowLayer::detach()
{
    // Both the source's destruction and a reparent call this; a second call finds nothing left to
    // undo.
    if (m_chain.isEmpty() && !m_source)
        return;
    for (const QPointer<QWidget> &w : std::as_const(m_chain))
        if (w)
            w->removeEventFilter(this);
    m_chain.clear();
    m_source = nullptr;
    update();
    deleteLater();
}

bool ShadowLayer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        follow();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        update();
        break;
    case QEvent::ZOrderChange:
        if (!m_chain.isEmpty() && watched == m_chain.constLast())
            restack();
        break;
    case QEvent::ParentChange:
        // Moved elsewhere in the tree: the owner casts anew when needed.
        detach();
        break;
    default:
        break;
    }
    return QFocusFrame::eventFilter(watched, event);
}

void ShadowLayer::paintEvent(QPaintEvent *)
{
    if (!m_source || !m_source->isVisible() || !m_paint)
        return;
    QPainter painter(this);
    m_paint(painter, QPoint(m_reach.left(), m_reach.top()));
}
