#include "ui/Shapes.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>

namespace Shapes {
namespace {
// Corner profile: where the curve leaves the straight edge, relative to the
// radius, and its control points. A circular arc would start at 1.0.
constexpr qreal edgeStart = 1.52866483;
constexpr qreal c1 = 1.08849323;
constexpr qreal c2 = 0.86840689;
constexpr qreal m1 = 0.63149399;
constexpr qreal m2 = 0.07491100;
constexpr qreal k1 = 0.37282392;
constexpr qreal k2 = 0.16905429;
} // namespace

QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const qreal limit = std::min(rect.width(), rect.height()) / 2 / edgeStart;
    const qreal r = std::clamp(radius, 0.0, limit);
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    const qreal l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();

    path.moveTo(l + edgeStart * r, t);
    // top edge, top-right corner
    path.lineTo(rt - edgeStart * r, t);
    path.cubicTo(rt - c1 * r, t, rt - c2 * r, t, rt - m1 * r, t + m2 * r);
    path.cubicTo(rt - k1 * r, t + k2 * r, rt - k2 * r, t + k1 * r, rt - m2 * r, t + m1 * r);
    path.cubicTo(rt, t + c2 * r, rt, t + c1 * r, rt, t + edgeStart * r);
    // right edge, bottom-right corner
    path.lineTo(rt, b - edgeStart * r);
    path.cubicTo(rt, b - c1 * r, rt, b - c2 * r, rt - m2 * r, b - m1 * r);
    path.cubicTo(rt - k2 * r, b - k1 * r, rt - k1 * r, b - k2 * r, rt - m1 * r, b - m2 * r);
    path.cubicTo(rt - c2 * r, b, rt - c1 * r, b, rt - edgeStart * r, b);
    // bottom edge, bottom-left corner
    path.lineTo(l + edgeStart * r, b);
    path.cubicTo(l + c1 * r, b, l + c2 * r, b, l + m1 * r, b - m2 * r);
    path.cubicTo(l + k1 * r, b - k2 * r, l + k2 * r, b - k1 * r, l + m2 * r, b - m1 * r);
    path.cubicTo(l, b - c2 * r, l, b - c1 * r, l, b - edgeStart * r);
    // left edge, top-left corner
    path.lineTo(l, t + edgeStart * r);
    path.cubicTo(l, t + c1 * r, l, t + c2 * r, l + m2 * r, t + m1 * r);
    path.cubicTo(l + k2 * r, t + k1 * r, l + k1 * r, t + k2 * r, l + m1 * r, t + m2 * r);
    path.cubicTo(l + c2 * r, t, l + c1 * r, t, l + edgeStart * r, t);
    path.closeSubpath();
    return path;
}

QPainterPath innerStroke(const QRectF &rect, qreal radius, qreal width)
{
    const qreal half = width / 2;
    return continuousRoundedRect(rect.adjusted(half, half, -half, -half), radius - half);
}

namespace {
struct FaceKey {
    qreal width = 0;
    qreal height = 0;
    qreal radius = 0;
    qreal borderWidth = 0;
    bool operator==(const FaceKey &) const = default;
};

size_t qHash(const FaceKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.radius, key.borderWidth);
}

struct Face {
    QPainterPath fill;
    QPainterPath border;
};
} // namespace

void paintFace(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
               const QColor &border, qreal borderWidth)
{
    static QHash<FaceKey, Face> faces;
    const FaceKey key{rect.width(), rect.height(), radius, borderWidth};
    auto found = faces.constFind(key);
    if (found == faces.cend()) {
        // Resizing a window brings new sizes; the old ones go at once.
        if (faces.size() >= 256)
            faces.clear();
        const QRectF box(QPointF(), rect.size());
        QPainterPathStroker stroker(QPen(Qt::black, borderWidth));
        found = faces.insert(key, {continuousRoundedRect(box, radius),
                                   stroker.createStroke(innerStroke(box, radius, borderWidth))});
    }
    const QPointF origin = rect.topLeft();
    painter.translate(origin);
    painter.fillPath(found->fill, fill);
    if (border.alpha() > 0 && borderWidth > 0)
        painter.fillPath(found->border, border);
    painter.translate(-origin);
}

} // namespace Shapes
