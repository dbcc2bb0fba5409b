#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// How a picture sits in the square viewport of the crop sheet, in points: the
// picture covers the square at zoom 1 and may be zoomed up to 3 and dragged,
// but never so far that the square shows anything beside it.
class AvatarCropGeometry {
public:
    static constexpr qreal viewportSide = 300;
    static constexpr qreal minZoom = 1.0;
    static constexpr qreal maxZoom = 3.0;

    // The picture's size in pixels; an empty size (a picture that does not
    // decode) counts as a square as large as the viewport.
    explicit AvatarCropGeometry(QSizeF pictureSize = QSizeF());

    [[nodiscard]] QSizeF pictureSize() const { return m_picture; }
    [[nodiscard]] qreal zoom() const { return m_zoom; }
    [[nodiscard]] QPointF offset() const { return m_offset; }
    [[nodiscard]] QPointF dragOrigin() const { return m_dragOrigin; }

    // Points per picture pixel: just covering the square, times the zoom.
    [[nodiscard]] qreal scale() const;
    // `offset` limited so the picture still covers the square.
    [[nodiscard]] QPointF clamped(QPointF offset) const;
    // The picture's frame inside the viewport (origin at its top left).
    [[nodiscard]] QRectF pictureFrame() const;
    // The square as a rectangle of picture pixels (origin top left).
    [[nodiscard]] QRectF cropRect() const;

    // A new zoom pulls an offset that is now out of range back at once.
    void setZoom(qreal zoom);
    // While a drag moves by `translation` from where it started.
    void dragChanged(QPointF translation);
    void dragEnded();
    // Zoom 1, centred.
    void reset();

private:
    QSizeF m_picture;
    qreal m_zoom = minZoom;
    QPointF m_offset;
    QPointF m_dragOrigin;
};
