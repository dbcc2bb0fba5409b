#include "ui/Shapes.h"

#include "ui/KeptForApplication.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QPixmap>
#include <QTransform>

#include <cmath>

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
    qreal ratio = 1;
    bool operator==(const FaceKey &) const = default;
};

size_t qHash(const FaceKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.radius, key.borderWidth, key.ratio);
}

// A face in its own coordinates. On whole device pixels it is painted in
// pieces: the plain middle and the straight runs of the border as aligned
// rectangles, which fill without working out any coverage, and only the
// four rounded corners as paths. Elsewhere the whole shape is one path.
struct Face {
    QPainterPath fill;
    QPainterPath border;
    bool inPieces = false;
    // The corner squares' side; the rectangles between them.
    QList<QRectF> fillRects;
    QList<QRectF> borderRects;
    // Each corner on its own: a path the height of the face would be
    // scanned from top to bottom.
    QList<QPainterPath> cornerFills;
    QList<QPainterPath> cornerBorders;
    QList<QPointF> cornerOrigins;
    qreal corner = 0;
    // The four corners painted in a pair of colours (fill, border), to be
    // copied: a few colours come back on every frame.
    QHash<quint64, QList<QPixmap>> cornerPictures;
};

bool onWholePixels(qreal logical, qreal ratio)
{
    const qreal device = logical * ratio;
    return qFuzzyCompare(device + 1, qRound(device) + 1.0);
}

Face makeFace(const FaceKey &key)
{
    Face face;
    const QRectF box(0, 0, key.width, key.height);
    QPainterPathStroker stroker(QPen(Qt::black, key.borderWidth));
    face.fill = continuousRoundedRect(box, key.radius);
    face.border = stroker.createStroke(innerStroke(box, key.radius, key.borderWidth));

    // The corners' curves stay within edgeStart radii of each corner; the
    // squares are whole pixels wide, so the pieces meet on pixel edges.
    const qreal limit = std::min(key.width, key.height) / 2 / edgeStart;
    const qreal r = std::clamp(key.radius, 0.0, limit);
    const qreal corner = std::ceil(edgeStart * r * key.ratio) / key.ratio;
    const qreal w = key.width, h = key.height, bw = key.borderWidth;
    if (r <= 0 || 2 * corner >= std::min(w, h) || !onWholePixels(w, key.ratio) ||
        !onWholePixels(h, key.ratio) || !onWholePixels(corner, key.ratio) ||
        !onWholePixels(bw, key.ratio) || bw >= corner)
        return face;
    for (const QPointF &at : {QPointF(0, 0), QPointF(w - corner, 0), QPointF(0, h - corner),
                              QPointF(w - corner, h - corner)}) {
        QPainterPath square;
        square.addRect(QRectF(at, QSizeF(corner, corner)));
        face.cornerFills.append(face.fill.intersected(square));
        face.cornerBorders.append(face.border.intersected(square));
        face.cornerOrigins.append(at);
    }
    face.corner = corner;
    face.fillRects = {QRectF(0, corner, w, h - 2 * corner), QRectF(corner, 0, w - 2 * corner, corner),
                      QRectF(corner, h - corner, w - 2 * corner, corner)};
    if (bw > 0)
        face.borderRects = {QRectF(corner, 0, w - 2 * corner, bw),
                            QRectF(corner, h - bw, w - 2 * corner, bw),
                            QRectF(0, corner, bw, h - 2 * corner),
                            QRectF(w - bw, corner, bw, h - 2 * corner)};
    face.inPieces = true;
    return face;
}

struct KeptFaces;
} // namespace

void paintFace(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
               const QColor &border, qreal borderWidth)
{
    // The faces worked out so far.
    auto &faces = keptForApplication<KeptFaces, QHash<FaceKey, Face>>();
    // Pieces need the face on whole device pixels, unrotated and unskewed.
    const QTransform toDevice = painter.deviceTransform();
    const qreal ratio = toDevice.m11();
    const QPointF at = toDevice.map(rect.topLeft());
    const bool aligned = toDevice.type() <= QTransform::TxScale && ratio > 0 &&
                         toDevice.m22() == ratio && at == QPointF(at.toPoint());
    const FaceKey key{rect.width(), rect.height(), radius, borderWidth, aligned ? ratio : 0};
    auto found = faces.find(key);
    if (found == faces.end()) {
        // Resizing a window brings new sizes; the old ones go at once.
        if (faces.size() >= 256)
            faces.clear();
        FaceKey made = key;
        made.ratio = aligned ? ratio : 1;
        Face face = makeFace(made);
        face.inPieces = face.inPieces && aligned;
        found = faces.insert(key, face);
    }
    const bool withBorder = border.alpha() > 0 && borderWidth > 0;
    const QPointF origin = rect.topLeft();
    painter.translate(origin);
    if (found->inPieces) {
        for (const QRectF &piece : found->fillRects)
            painter.fillRect(piece, fill);
        if (withBorder) {
            for (const QRectF &piece : found->borderRects)
                painter.fillRect(piece, border);
        }
        // A painter at part opacity fades fill and border each on its own;
        // a corner's picture has them in one layer, so it is not copied then.
        if (painter.opacity() < 1.0) {
            for (const QPainterPath &piece : found->cornerFills)
                painter.fillPath(piece, fill);
            if (withBorder) {
                for (const QPainterPath &piece : found->cornerBorders)
                    painter.fillPath(piece, border);
            }
            painter.translate(-origin);
            return;
        }
        const quint64 colours = (quint64(fill.rgba()) << 32) | (withBorder ? border.rgba() : 0);
        auto pictures = found->cornerPictures.find(colours);
        if (pictures == found->cornerPictures.end()) {
            if (found->cornerPictures.size() >= 16)
                found->cornerPictures.clear();
            const int side = qRound(found->corner * ratio);
            QList<QPixmap> made;
            for (qsizetype i = 0; i < found->cornerOrigins.size(); ++i) {
                QPixmap picture(side, side);
                picture.setDevicePixelRatio(ratio);
                picture.fill(Qt::transparent);
                QPainter onPicture(&picture);
                onPicture.setRenderHint(QPainter::Antialiasing);
                onPicture.translate(-found->cornerOrigins.at(i));
                onPicture.fillPath(found->cornerFills.at(i), fill);
                if (withBorder)
                    onPicture.fillPath(found->cornerBorders.at(i), border);
                onPicture.end();
                made.append(picture);
            }
            pictures = found->cornerPictures.insert(colours, made);
        }
        for (qsizetype i = 0; i < found->cornerOrigins.size(); ++i)
            painter.drawPixmap(found->cornerOrigins.at(i), pictures->at(i));
    } else {
        painter.fillPath(found->fill, fill);
        if (withBorder)
            painter.fillPath(found->border, border);
    }
    painter.translate(-origin);
}

} // namespace Shapes
