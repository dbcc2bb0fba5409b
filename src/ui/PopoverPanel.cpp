#include "ui/PopoverPanel.h"

#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/PopupPlacement.h"
#include "ui/Shapes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

PopoverPanel::PopoverPanel(QWidget *anchor)
    : QFrame(anchor->window())
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    applyMargins();
    hide();
}

QPainterPath popoverOutline(const QRectF &body, QPointF tip, bool arrowBelow, qreal grow)
{
    const PopoverPanelMetrics &m = PopoverPanel::metrics();
    const QRectF panel = body.adjusted(-grow, -grow, grow, grow);
    // Up is towards the tip.
    const qreal up = arrowBelow ? 1 : -1;
    tip += QPointF(0, up * grow);
    const qreal half = m.arrowWidth / 2 + grow;
    const qreal base = arrowBelow ? panel.bottom() : panel.top();
    // Flanks that leave the edge smoothly and meet in a rounded tip; the
    // arrow reaches a little into the body so the two join without a seam.
    QPainterPath arrow;
    arrow.moveTo(tip.x() - half, base - up);
    arrow.lineTo(tip.x() - half, base);
    arrow.cubicTo(tip.x() - half * 0.45, base, tip.x() - 2.5, tip.y(), tip.x(), tip.y());
    arrow.cubicTo(tip.x() + 2.5, tip.y(), tip.x() + half * 0.45, base, tip.x() + half, base);
    arrow.lineTo(tip.x() + half, base - up);
    arrow.closeSubpath();
    return Shapes::continuousRoundedRect(panel, m.cornerRadius + grow).united(arrow);
}

qreal popoverArrowX(const QRectF &body, qreal wantedX)
{
    const PopoverPanelMetrics &m = PopoverPanel::metrics();
    // The arrow keeps clear of the rounded corners.
    const qreal inset = m.cornerRadius + m.arrowWidth / 2;
    return body.width() > 2 * inset ? std::clamp(wantedX, body.left() + inset, body.right() - inset)
                                    : body.center().x();
}

void PopoverPanel::applyMargins()
{
    const PopoverPanelMetrics &m = metrics();
    const int top = m.shadowExtent - m.shadowOffsetY;
    const int bottom = m.shadowExtent + m.shadowOffsetY;
    setContentsMargins(m.shadowExtent, top + (m_above ? 0 : m.arrowHeight), m.shadowExtent,
                       bottom + (m_above ? m.arrowHeight : 0));
}

bool PopoverPanel::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    // A frame sets its margins to its border's width when it is polished,
    // moved to another parent or restyled; the room for the arrow and the
    // shadow comes back.
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::ParentChange:
    case QEvent::StyleChange:
        applyMargins();
        break;
    default:
        break;
    }
    return handled;
}

const PopoverPanelMetrics &PopoverPanel::metrics()
{
    static const PopoverPanelMetrics m;
    return m;
}

void PopoverPanel::popUnder(QWidget *anchor)
{
    const PopoverPanelMetrics &m = metrics();
    m_anchor = anchor;
    QWidget *window = parentWidget();
    adjustSize();
    // The panel and its arrow are placed; the room for the shadow lies
    // around them and stays inside the window too.
    const QMargins shadow(m.shadowExtent, m.shadowExtent - m.shadowOffsetY, m.shadowExtent,
                          m.shadowExtent + m.shadowOffsetY);
    const QRect bounds = window->rect().marginsRemoved(shadow);
    const QRect control(anchor->mapTo(window, QPoint(0, 0)), anchor->size());
    const PopupPlacement placement =
        PopupPlacement::place(control, size().shrunkBy(shadow), bounds, bounds,
                              PopupPlacement::Alignment::centred, m.gap);
    if (placement.above != m_above) {
        m_above = placement.above;
        applyMargins();
    }
    const QPoint topLeft = placement.geometry.topLeft() - QPoint(shadow.left(), shadow.top());
    move(topLeft);
    m_arrowX = control.left() + control.width() / 2 - topLeft.x();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

QRectF PopoverPanel::body() const
{
    const QMargins frame = contentsMargins();
    return QRectF(rect()).marginsRemoved(QMarginsF(frame));
}

QPointF PopoverPanel::arrowTip() const
{
    const PopoverPanelMetrics &m = metrics();
    const QRectF panel = body();
    const qreal x = popoverArrowX(panel, m_arrowX.value_or(panel.center().x()));
    return {x, m_above ? panel.bottom() + m.arrowHeight : panel.top() - m.arrowHeight};
}

QPainterPath PopoverPanel::outline(qreal grow) const
{
    return popoverOutline(body(), arrowTip(), m_above, grow);
}

void PopoverPanel::paintEvent(QPaintEvent *)
{
    const PopoverPanelMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow: rings of falling opacity under the panel and its arrow,
    // offset down.
    const qreal strength = Appearance::isDark() ? m.darkShadowOpacity : m.shadowOpacity;
    painter.setPen(Qt::NoPen);
    for (int ring = m.shadowExtent; ring > 0; --ring) {
        const qreal t = 1.0 - qreal(ring) / m.shadowExtent;
        QColor shade(Qt::black);
        shade.setAlphaF(float(strength * t * t / m.shadowExtent * 2.5));
        painter.setBrush(shade);
        painter.drawPath(outline(ring).translated(0, m.shadowOffsetY));
    }
    const QPainterPath shape = outline(0);
    painter.fillPath(shape, Palette::surface());
    // The border, drawn inside the shape so the arrow's flanks and the
    // edges are one line.
    painter.setClipPath(shape);
    painter.strokePath(shape, QPen(Palette::border(), 2));
}

void PopoverPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    qApp->installEventFilter(this);
}

void PopoverPanel::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

bool PopoverPanel::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A press anywhere but on the panel closes it and goes on; the
        // control that opened it closes it by itself.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            break;
        const bool inside = widget == this || isAncestorOf(widget);
        const bool onAnchor = m_anchor && (widget == m_anchor || m_anchor->isAncestorOf(widget));
        if (!inside && !onAnchor)
            hide();
        break;
    }
    case QEvent::WindowDeactivate:
        if (watched == window())
            hide();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void PopoverPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}
