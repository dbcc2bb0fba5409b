/*
 * Keeps the picture's zoom and centre offset for the square viewport and converts them. scale()
 * and clamped() set the limits, pictureFrame() gives the drawn rectangle in viewport points and
 * cropRect() gives the same square in picture pixels. dragChanged() adds the total translation
 * since the drag began to m_dragOrigin, which dragEnded(), setZoom() and reset() set.
 */
#include "ui/AvatarCropGeometry.h"

#include <algorithm>

AvatarCropGeometry::AvatarCropGeometry(QSizeF pictureSize)
    : m_picture(pictureSize)
{
    if (m_picture.width() <= 0)
        m_picture.setWidth(viewportSide);
    if (m_picture.height() <= 0)
        m_picture.setHeight(viewportSide);
}

qreal AvatarCropGeometry::scale() const
{
    // A 600×400 picture gives max(0.5, 0.75) = 0.75 at zoom 1, so it is drawn at 450×300.
    return std::max(viewportSide / m_picture.width(), viewportSide / m_picture.height()) * m_zoom;
}

QPointF AvatarCropGeometry::clamped(QPointF offset) const
{
    const qreal s = scale();
    // Half the overhang: 450 drawn points allow (450 − 300) / 2 = 75 either way, and an axis with
    // no overhang is pinned at 0.
    const qreal limitX = std::max((m_picture.width() * s - viewportSide) / 2, 0.0);
    const qreal limitY = std::max((m_picture.height() * s - viewportSide) / 2, 0.0);
    return {std::clamp(offset.x(), -limitX, limitX), std::clamp(offset.y(), -limitY, limitY)};
}

QRectF AvatarCropGeometry::pictureFrame() const
{
    const qreal s = scale();
    const QSizeF drawn(m_picture.width() * s, m_picture.height() * s);
    const QPointF centre = QPointF(viewportSide, viewportSide) / 2 + m_offset;
    return QRectF(centre - QPointF(drawn.width(), drawn.height()) / 2, drawn);
}

QRectF AvatarCropGeometry::cropRect() const
{
    const qreal s = scale();
    const qreal half = viewportSide / 2;
    // That picture, centred, crops from (225 − 150) / 0.75 = 100 pixels in from the left, and the
    // square is 400 pixels wide.
    return QRectF((m_picture.width() * s / 2 - half - m_offset.x()) / s,
                  (m_picture.height() * s / 2 - half - m_offset.y()) / s, viewportSide / s,
                  viewportSide / s);
}

void AvatarCropGeometry::setZoom(qreal zoom)
{
    m_zoom = std::clamp(zoom, minZoom, maxZoom);
    m_offset = clamped(m_offset);
    m_dragOrigin = m_offset;
}

void AvatarCropGeometry::dragChanged(QPointF translation)
{
    m_offset = clamped(m_dragOrigin + translation);
}

void AvatarCropGeometry::dragEnded()
{
    m_dragOrigin = m_offset;
}

void AvatarCropGeometry::reset()
{
    m_zoom = minZoom;
    m_offset = QPointF();
    m_dragOrigin = QPointF();
}
