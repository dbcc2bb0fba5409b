#pragma once

#include "ui/PaintedButton.h"

#include <QPointer>

class ShadowLayer;

struct InteractiveSurfaceMetrics {
    qreal pressedTint = 0.08;
    qreal hoverTint = 0.035;
    qreal shadowOpacity = 0.06;
    qreal shadowBlurRadius = 12; // a 6-point shadow radius, as a blur diameter
    QPointF shadowOffset{0, 2};
    qreal disabledOpacity = 0.45;
    qreal focusBorderWidth = 1;
};

// Makes whatever it holds clickable: a card, a row, a check box, a section
// header. Its content is ordinary child widgets (give it a layout) that bring
// their own background; the surface lays a soft accent tint over them on hover
// and press and, when raised, casts a faint shadow while hovered.
//
// Content can ask whether its surface is active (hovered or pressed) with
// buttonSurfaceHovered(); SurfaceArrow does.
class InteractiveSurface : public PaintedButton {
    Q_OBJECT

public:
    explicit InteractiveSurface(qreal cornerRadius, bool raised = false, QWidget *parent = nullptr);
    ~InteractiveSurface() override;

    [[nodiscard]] static const InteractiveSurfaceMetrics &metrics();

    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    [[nodiscard]] bool isRaised() const { return m_raised; }
    void setRaised(bool raised);

    // The accent tint's opacity laid over the content now.
    [[nodiscard]] qreal tintOpacity() const;
    // The shadow's opacity now (0 when none is drawn).
    [[nodiscard]] qreal shadowOpacity() const;
    // The opacity the whole surface is drawn at: faded while disabled.
    [[nodiscard]] qreal drawnOpacity() const;
    // How strongly content should show the active state now (0 to 1): 1 while
    // pressed, the eased hover otherwise, 0 when disabled.
    [[nodiscard]] qreal activeLevel() const;

    // The nearest surface holding `widget` (the widget itself included), or none.
    [[nodiscard]] static InteractiveSurface *enclosing(const QWidget *widget);

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;
    [[nodiscard]] QPainterPath hitShape() const override;
    void stateChanged() override;

private:
    class Overlay;
    friend class Overlay;
    class Fade;
    void paintOverlay(QPainter &painter);
    void paintFocusRing(QPainter &painter) const;
    void showOverlay();
    void updateLook();
    void castShadow();

    qreal m_cornerRadius;
    bool m_raised;
    Overlay *m_overlay = nullptr;
    QPointer<ShadowLayer> m_shadow;
    QPointer<Fade> m_fade;
};

// True while the surface holding `widget` is enabled and hovered or pressed;
// false outside any surface.
[[nodiscard]] bool buttonSurfaceHovered(const QWidget *widget);

struct SurfaceArrowMetrics {
    int symbolSize = 11;
};

// A small symbol (such as the arrow in a card's corner) that lights up in the
// accent colour while its surface is active and is secondary text otherwise.
class SurfaceArrow : public QWidget {
    Q_OBJECT

public:
    explicit SurfaceArrow(const QString &symbol, QWidget *parent = nullptr);

    [[nodiscard]] static const SurfaceArrowMetrics &metrics();

    [[nodiscard]] QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    // The colour it is drawn in now.
    [[nodiscard]] QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};
