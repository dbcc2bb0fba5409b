#pragma once

#include <QPalette>
#include <QProxyStyle>

class QApplication;

// The one look of every popup and context menu, shared with the app's own
// dropdown lists: a surface panel with a hairline border, rows with rounded
// hover tints in the accent, hairline separators.
struct AppMenuMetrics {
    int panelPadding = 6;
    int rowHeight = 28;
    int rowHorizontalPadding = 10;
    qreal rowCornerRadius = 6;
    qreal hoverTint = 0.12;
    int iconSize = 15;
    int iconSpacing = 8;
    int checkmarkWidth = 16;
    int shortcutSpacing = 24;
    int submenuArrowSize = 8;
    int separatorHeight = 9;
    int textPixelSize = 13;
    qreal borderWidth = 1;
    qreal disabledOpacity = 0.4;
};

// Scroll bars float over their content and take no width from it: a thin,
// rounded handle in the secondary text colour, shown only while the content
// overflows.
struct AppScrollBarMetrics {
    int extent = 10;
    int handleInset = 2;
    int minimumHandleLength = 28;
    qreal handleOpacity = 0.35;
    qreal activeHandleOpacity = 0.55;
};

// The application style: Qt's Fusion below, with menus and scroll bars drawn
// in the app's palette, and stock dialogs and menus given the palette of the
// current appearance when they are shown.
class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    AppStyle();

    [[nodiscard]] static const AppMenuMetrics &menuMetrics();
    [[nodiscard]] static const AppScrollBarMetrics &scrollBarMetrics();

    // A QPalette for stock widgets (file dialogs, menus, text fields) built
    // from the app's palette roles in the appearance in effect now.
    [[nodiscard]] static QPalette stockPalette();

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

// Sets up the application-wide look once, before any window is built: the
// style above, the one UI font (Noto Sans CJK SC, which covers Latin and
// Chinese alike), and Qt's own Simplified Chinese translations, so stock
// dialogs and context menus speak Chinese. Safe to call again.
void installAppLookAndFeel(QApplication &app);

// The family of the application font.
[[nodiscard]] QString appFontFamily();
