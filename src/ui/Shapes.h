#pragma once

#include <QPainterPath>
#include <QRectF>

namespace Shapes {
// A rounded rectangle whose corners blend smoothly into the straight edges
// (curvature grows gradually instead of jumping as with a circular arc). The
// radius shrinks to fit small rectangles.
[[nodiscard]] QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius);

// The same shape inset so that a stroke of `width` stays inside `rect`.
[[nodiscard]] QPainterPath innerStroke(const QRectF &rect, qreal radius, qreal width);
} // namespace Shapes
