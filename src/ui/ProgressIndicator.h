#pragma once

#include "ui/PaletteLabel.h"

#include <QVariantAnimation>
#include <QWidget>

class QPainter;

struct ProgressIndicatorMetrics {
    // The platform's small and mini control sizes.
    int small = 16;
    int mini = 12;
    qreal lineWidthRatio = 0.14;
    qreal trackOpacity = 0.18;
    // The arc covers this share of the circle.
    qreal arcSpan = 0.3;
    int periodMs = 900;
};

// The spinning wait indicator: an arc running round a faint ring, tinted
// from its colour source at paint time. With reduced motion it stands still.
class ProgressIndicator : public QWidget {
    Q_OBJECT

public:
    ProgressIndicator(int extent, ColorSource color, QWidget *parent = nullptr);

    [[nodiscard]] static const ProgressIndicatorMetrics &metrics();

    // Draws the indicator in `rect` (a centred square of its smaller side) at
    // `phase` (0 to 1 round the circle).
    static void paint(QPainter &painter, const QRectF &rect, const QColor &color, qreal phase);

    void setColorSource(ColorSource color);
    [[nodiscard]] QColor color() const;
    [[nodiscard]] bool isSpinning() const;

    [[nodiscard]] QSize sizeHint() const override { return {m_extent, m_extent}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_extent;
    ColorSource m_color;
    QVariantAnimation m_spin;
};
