#pragma once

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

// Moves the painter's origin to `origin` and clips to a box of `size` there,
// its corner rounded to the nearest device pixel: the area a widget of that
// size covers when rendered at `origin` (no clip when it lies on whole
// pixels). A widget's own drawing can then be
// done on a list's painter as it would show, at a fraction of the cost of
// rendering the widget.
inline void clipToWholePixels(QPainter &painter, const QPointF &origin, const QSizeF &size)
{
    painter.translate(origin);
    const QTransform toDevice = painter.deviceTransform();
    QRectF box = toDevice.mapRect(QRectF(QPointF(), size));
    // On whole pixels the drawing stays inside the box: no clip needed, and
    // none to slow the fills down.
    if (box.topLeft() == QPointF(box.topLeft().toPoint()))
        return;
    box.moveTopLeft(QPointF(box.topLeft().toPoint()));
    painter.setClipRect(toDevice.inverted().mapRect(box),
                        painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}
