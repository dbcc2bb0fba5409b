#pragma once

#include "ui/PaintedButton.h"

struct TextLinkMetrics {
    qreal underlineHeight = 1;
    qreal underlineOffset = 3;
    int symbolSpacing = 4;
    qreal disabledOpacity = 0.4;
    qreal pressedOpacity = 0.55;
    qreal hoveredOpacity = 0.75;
};

// A button drawn as a link: its text (optionally after a symbol) in the
// accent colour, in the widget's own font, underlined while hovered. Nothing
// about it animates.
class TextLink : public PaintedButton {
    Q_OBJECT

public:
    explicit TextLink(const QString &text, QWidget *parent = nullptr);

    [[nodiscard]] static const TextLinkMetrics &metrics();

    [[nodiscard]] QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);

    // The opacity it is drawn at now.
    [[nodiscard]] qreal currentOpacity() const;
    [[nodiscard]] bool isUnderlined() const;
    // The label's rectangle; the underline lies below it.
    [[nodiscard]] QRect labelRect() const;

    QAccessible::Role accessibleRole() const override { return QAccessible::Link; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] QPainterPath hitShape() const override;

private:
    [[nodiscard]] int symbolSize() const;
    [[nodiscard]] int labelHeight() const;

    QString m_symbol;
};
