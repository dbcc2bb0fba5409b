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
    const PopoverPanelMetrics &m = metrics();
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(m.shadowExtent, m.shadowExtent - m.shadowOffsetY, m.shadowExtent,
                       m.shadowExtent + m.shadowOffsetY);
    hide();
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
    const QPoint corner = anchor->mapTo(window, QPoint(anchor->width(), anchor->height()));
    QPoint topLeft(corner.x() - width() + m.shadowExtent,
                   corner.y() + m.gap - m.shadowExtent + m.shadowOffsetY);
    topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, window->width() - width())));
    topLeft.setY(std::clamp(topLeft.y(), 0, std::max(0, window->height() - height())));
    move(topLeft);
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void PopoverPanel::paintEvent(QPaintEvent *)
{
    const PopoverPanelMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel =
        QRectF(rect()).adjusted(m.shadowExtent, m.shadowExtent - m.shadowOffsetY, -m.shadowExtent,
                                -m.shadowExtent - m.shadowOffsetY);
    // The shadow: rings of falling opacity under the panel, offset down.
    const qreal strength = Appearance::isDark() ? m.darkShadowOpacity : m.shadowOpacity;
    painter.setPen(Qt::NoPen);
    for (int ring = m.shadowExtent; ring > 0; --ring) {
        const qreal t = 1.0 - qreal(ring) / m.shadowExtent;
        QColor shade(Qt::black);
        shade.setAlphaF(float(strength * t * t / m.shadowExtent * 2.5));
        painter.setBrush(shade);
        painter.drawPath(Shapes::continuousRoundedRect(
            panel.adjusted(-ring, -ring + m.shadowOffsetY, ring, ring + m.shadowOffsetY),
            m.cornerRadius + ring));
    }
    const QPainterPath shape = Shapes::continuousRoundedRect(panel, m.cornerRadius);
    painter.fillPath(shape, Palette::surface());
    painter.setPen(QPen(Palette::border(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(
        Shapes::continuousRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), m.cornerRadius - 0.5));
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
