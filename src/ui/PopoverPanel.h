#pragma once

#include <QFrame>
#include <QPainterPath>
#include <QPointer>

#include <optional>

struct PopoverPanelMetrics {
    qreal cornerRadius = 10;
    // Room around the panel for its shadow; the content sits inside it.
    int shadowExtent = 14;
    int shadowOffsetY = 4;
    qreal shadowOpacity = 0.22;
    qreal darkShadowOpacity = 0.5;
    // The arrow on the edge facing the anchor, pointing at its centre.
    qreal arrowWidth = 22;
    int arrowHeight = 10;
    // Between the anchor and the arrow's tip.
    int gap = 2;
};

// The outline of a popover: its body, a continuous rounded rectangle, and
// an arrow whose tip is `tip`, on the body's top edge (or on its bottom edge
// for a popover over its control); grown by `grow` on every side for the
// rings of a shadow.
[[nodiscard]] QPainterPath popoverOutline(const QRectF &body, QPointF tip, bool arrowBelow,
                                          qreal grow = 0);
// Where along the body's edge an arrow aimed at `wantedX` goes: kept clear
// of the rounded corners.
[[nodiscard]] qreal popoverArrowX(const QRectF &body, qreal wantedX);

// A popover: a panel with rounded edges, an arrow pointing at the control
// that opened it and a soft shadow under both, laid over its window's
// content next to that control. It is drawn inside
// the window, so its edges and shadow need no window compositing. A click
// outside it, Escape, or its window losing the focus closes it (it hides).
class PopoverPanel : public QFrame {
    Q_OBJECT

public:
    explicit PopoverPanel(QWidget *anchor);

    [[nodiscard]] static const PopoverPanelMetrics &metrics();

    // Shows the panel under `anchor`, centred on it as far as the window
    // allows, its arrow at the anchor's bottom edge; over it, the arrow at
    // its top edge, where the window has no room below.
    void popUnder(QWidget *anchor);
    [[nodiscard]] bool opensAbove() const { return m_above; }

    // The outline of the panel with its arrow, in the panel's coordinates.
    [[nodiscard]] QPainterPath outline() const { return outline(0); }
    // Where the arrow's tip is, in the panel's coordinates.
    [[nodiscard]] QPointF arrowTip() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyMargins();
    // The panel's body without the arrow and the shadow's room.
    [[nodiscard]] QRectF body() const;
    // The outline grown by `grow` on every side, for the shadow's rings.
    [[nodiscard]] QPainterPath outline(qreal grow) const;

    QPointer<QWidget> m_anchor;
    // Where the arrow points across the panel; its middle until placed.
    std::optional<qreal> m_arrowX;
    bool m_above = false;
};
