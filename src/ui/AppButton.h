#pragma once

#include "ui/PaintedButton.h"

// The three looks of a push button.
enum class AppButtonKind { primary, secondary, danger };

// What a button does, as far as its look cares: a destructive button is
// always drawn as danger, whatever kind it was given.
enum class ButtonRole { none, cancel, destructive };

// The look of a push button: its kind and whether it is the large height.
struct AppButtonStyle {
    AppButtonKind kind = AppButtonKind::secondary;
    bool large = false;
};

struct AppButtonMetrics {
    int height = 36;
    int largeHeight = 40;
    int minimumWidth = 36;
    int horizontalPadding = 14;
    qreal cornerRadius = 8;
    qreal borderWidth = 1;
    int fontPixelSize = 13;
    int symbolSize = 15;
    int symbolSpacing = 6;
    qreal disabledOpacity = 0.4;
    qreal hoverBrightness = -0.05;
    qreal pressBrightness = -0.1;
    qreal secondaryHoverFill = 0.09;
    qreal secondaryPressFill = 0.16;
    qreal dangerHoverFill = 0.07;
    qreal dangerPressFill = 0.14;
    qreal dangerRestBorder = 0.25;
    qreal activeBorder = 0.6;
};

// The push button of the whole app: a label (text, optionally after a
// symbol) on a rounded fill with a 1-point inner border, in one of three
// kinds. Secondary unless told otherwise. Its accessible name is the text
// unless an accessible name is set (icon-only buttons need one).
class AppButton : public PaintedButton {
    Q_OBJECT

public:
    explicit AppButton(QWidget *parent = nullptr);
    explicit AppButton(const QString &text, QWidget *parent = nullptr);
    AppButton(const QString &text, AppButtonStyle style, QWidget *parent = nullptr);

    [[nodiscard]] static const AppButtonMetrics &metrics();

    [[nodiscard]] AppButtonStyle buttonStyle() const { return m_style; }
    void setButtonStyle(AppButtonStyle style);
    void setKind(AppButtonKind kind);
    void setLarge(bool large);

    [[nodiscard]] ButtonRole role() const { return m_role; }
    void setRole(ButtonRole role);

    // Danger for a destructive button, the style's kind otherwise.
    [[nodiscard]] AppButtonKind effectiveKind() const;

    // A symbol before the text, or alone for an icon-only button (give such a
    // button an accessible name and a tooltip).
    [[nodiscard]] QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);

    // A label in another size than the style's (a compact shortcut's);
    // 0 for the style's own.
    void setLabelPixelSize(int pixelSize);

    // Colours in effect now, for the current state and appearance.
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QColor fillColor() const;
    [[nodiscard]] QColor borderColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    [[nodiscard]] bool showsFocusItself() const override { return true; }
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] QPainterPath hitShape() const override;

private:
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] int contentWidth() const;

    AppButtonStyle m_style;
    ButtonRole m_role = ButtonRole::none;
    QString m_symbol;
    int m_labelPixelSize = 0;
};
