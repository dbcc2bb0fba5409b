#include "ui/PopoverPanel.h"

#include "ui/Appearance.h"
#include "ui/Palette.h"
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

void PopoverPanel::applyMargins()
{
    const PopoverPanelMetrics &m = metrics();
    setContentsMargins(m.shadowExtent, m.shadowExtent - m.shadowOffsetY + m.arrowHeight,
                       m.shadowExtent, m.shadowExtent + m.shadowOffsetY);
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
    const QPoint bottomCentre =
        anchor->mapTo(window, QPoint(anchor->width() / 2, anchor->height()));
    // The arrow's tip sits just under the anchor; the panel is centred on it
    // unless that would leave the window.
    QPoint topLeft(bottomCentre.x() - width() / 2,
                   bottomCentre.y() + m.gap - (m.shadowExtent - m.shadowOffsetY));
    topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, window->width() - width())));
    topLeft.setY(std::clamp(topLeft.y(), 0, std::max(0, window->height() - height())));
    move(topLeft);
    m_arrowX = bottomCentre.x() - topLeft.x();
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
    // The arrow keeps clear of the rounded corners.
    const qreal inset = m.cornerRadius + m.arrowWidth / 2;
    const qreal x = panel.width() > 2 * inset
                        ? std::clamp(m_arrowX.value_or(panel.center().x()), panel.left() + inset,
                                     panel.right() - inset)
                        : panel.center().x();
    return {x, panel.top() - m.arrowHeight};
}

QPainterPath PopoverPanel::outline(qreal grow) const
{
    const PopoverPanelMetrics &m = metrics();
    const QRectF panel = body().adjusted(-grow, -grow, grow, grow);
    const QPointF tip = arrowTip() - QPointF(0, grow);
    const qreal half = m.arrowWidth / 2 + grow;
    const qreal base = panel.top();
    // Flanks that leave the edge smoothly and meet in a rounded tip; the
    // arrow reaches a little into the body so the two join without a seam.
    QPainterPath arrow;
    arrow.moveTo(tip.x() - half, base + 1);
    arrow.lineTo(tip.x() - half, base);
    arrow.cubicTo(tip.x() - half * 0.45, base, tip.x() - 2.5, tip.y(), tip.x(), tip.y());
    arrow.cubicTo(tip.x() + 2.5, tip.y(), tip.x() + half * 0.45, base, tip.x() + half, base);
    arrow.lineTo(tip.x() + half, base + 1);
    arrow.closeSubpath();
    return Shapes::continuousRoundedRect(panel, m.cornerRadius + grow).united(arrow);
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
