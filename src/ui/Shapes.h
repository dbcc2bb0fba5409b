#pragma once

#include <QPainterPath>
#include <QRectF>

class QColor;
class QPainter;

namespace Shapes {
// A rounded rectangle whose corners blend smoothly into the straight edges
// (curvature grows gradually instead of jumping as with a circular arc). The
// radius shrinks to fit small rectangles.
[[nodiscard]] QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius);

// The same shape inset so that a stroke of `width` stays inside `rect`.
[[nodiscard]] QPainterPath innerStroke(const QRectF &rect, qreal radius, qreal width);

// Paints a card's face: the rounded shape filled with `fill`, inside a border
// of `borderWidth` in `border` (none when it is transparent). The outline of
// the border is worked out once per size and kept: stroking the curve anew
// is most of what painting a face costs, and a window's faces come in a few
// sizes. The painter should be antialiased.
void paintFace(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
               const QColor &border, qreal borderWidth);
} // namespace Shapes
