/*
 * Restyles Qt's Fusion style through a proxy so that menus and scroll bars paint in the app's
 * palette, while every other element falls through to Fusion. Menu rows are measured in
 * sizeFromContents and painted in drawControl with the same metrics and the same order of columns
 * (check, icon, label, shortcut, submenu arrow), so the two must change together. Scroll bars have
 * no arrow buttons: subControlRect lays the handle along the whole groove, and drawComplexControl
 * paints only that handle. installAppLookAndFeel installs the style, the application font, a
 * palette that Appearance rebuilds on every scheme change, and Qt's own translations once per
 * process.
 */
#include "ui/AppStyle.h"

#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTranslator>

#include <algorithm>

namespace {

// The one family used for the application font and for menus; appFontFamily hands it out.
const QString fontFamily = QStringLiteral("Noto Sans CJK SC");

// The label and the shortcut of a menu row travel as one text split by a tab.
std::pair<QString, QString> splitMenuText(const QString &text)
{
    // With no tab the whole text is the label and the shortcut is empty; "Copy\tCtrl+C" gives
    // "Copy" and "Ctrl+C". Only the first tab splits, so any later tab stays in the shortcut.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return {text, {}};
    return {text.left(tab), text.mid(tab + 1)};
}

// Keeps the item's family and style but forces the pixel size from the metrics, so measuring and
// painting agree whatever size the menu's own font has.
QFont menuFont(const QStyleOptionMenuItem *item)
{
    QFont font = item->font;
    font.setPixelSize(AppStyle::menuMetrics().textPixelSize);
    return font;
}

// A hovered or pressed bar draws its handle at the higher opacity.
bool isScrollBarActive(const QStyleOption *option)
{
    return option->state & (QStyle::State_MouseOver | QStyle::State_Sunken);
}

} // namespace

// The proxy wraps a freshly created Fusion style as its base, which QProxyStyle then owns.
AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

// Function-local statics: one instance built on first use from the default member values, shared
// by every caller.
const AppMenuMetrics &AppStyle::menuMetrics()
{
    static const AppMenuMetrics m;
    return m;
}

const AppScrollBarMetrics &AppStyle::scrollBarMetrics()
{
    static const AppScrollBarMetrics m;
    return m;
}

// Active and Inactive get the same colours, so a window keeps its shades when it loses focus. The
// bevel roles Light, Mid, Dark and Shadow are all shades of the border colour.
QPalette AppStyle::stockPalette()
{
    QPalette palette;
    const QColor background = Palette::background();
    const QColor surface = Palette::surface();
    const QColor text = Palette::primaryText();
    const QColor secondary = Palette::secondaryText();
    const QColor accent = Palette::accent();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, surface);
        palette.setColor(group, QPalette::AlternateBase, background);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, surface);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Highlight, accent);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, surface);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::PlaceholderText, secondary);
        palette.setColor(group, QPalette::Link, accent);
        palette.setColor(group, QPalette::Light, Palette::border().lighter(130));
        palette.setColor(group, QPalette::Mid, Palette::border());
        palette.setColor(group, QPalette::Dark, Palette::border().darker(130));
        palette.setColor(group, QPalette::Shadow, Palette::border().darker(160));
    }
    // Disabled overrides only the roles set below; the rest keep what a default-constructed
    // QPalette holds. Disabled text is the primary text at 40% opacity, and a disabled highlight
    // uses the border colour instead of the accent.
    const QColor disabledText = Palette::withOpacity(text, 0.4);
    palette.setColor(QPalette::Disabled, QPalette::Window, background);
    palette.setColor(QPalette::Disabled, QPalette::Base, background);
    palette.setColor(QPalette::Disabled, QPalette::Button, surface);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, Palette::border());
    return palette;
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // A scroll area shows no focus of its own, so it is no stop of the Tab
    // key; the controls inside it are.
    if (qobject_cast<QScrollArea *>(widget))
        widget->setFocusPolicy(Qt::NoFocus);
    // Stock dialogs and menus paint with the application palette, which
    // follows the appearance (installAppLookAndFeel); the app's own controls
    // resolve their colours while painting.
    if (auto *menu = qobject_cast<QMenu *>(widget))
        menu->setFont(QFont(appFontFamily()));
}

// The panel fills with the surface colour and then strokes the border; the frame strokes only the
// border. The half-pixel inset puts a 1-pixel pen on whole pixels instead of smearing it across
// two.
void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case PE_PanelMenu:
    case PE_FrameMenu: {
        const AppMenuMetrics &m = menuMetrics();
        painter->save();
        if (element == PE_PanelMenu)
            painter->fillRect(option->rect, Palette::surface());
        painter->setPen(QPen(Palette::border(), m.borderWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void AppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    // Skipping the empty area leaves whatever the panel painted around the rows.
    if (element == CE_MenuEmptyArea)
        return;
    if (element != CE_MenuItem) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // An option that is not a menu-item option falls back to Fusion.
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const AppMenuMetrics &m = menuMetrics();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = item->rect;

    // Separators run across the row's middle, inset by half the row padding at each end; the +0.5
    // centres a 1-pixel line on a pixel row.
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const qreal y = rect.center().y() + 0.5;
        painter->setPen(QPen(Palette::border(), m.borderWidth));
        painter->drawLine(QPointF(rect.left() + m.rowHorizontalPadding / 2.0, y),
                          QPointF(rect.right() - m.rowHorizontalPadding / 2.0, y));
        painter->restore();
        return;
    }

    // A disabled row never shows the hover tint, even when Qt marks it selected, and everything in
    // it paints at the lower opacity.
    const bool enabled = item->state & State_Enabled;
    const bool selected = enabled && (item->state & State_Selected);
    if (selected) {
        painter->fillPath(Shapes::continuousRoundedRect(QRectF(rect), m.rowCornerRadius),
                          Palette::tint(PaletteRole::accent, m.hoverTint));
    }
    if (!enabled)
        painter->setOpacity(m.disabledOpacity);

    // x advances left to right through the columns; right is the last usable column before the
    // padding. For a row spanning x 0 to 199, x starts at 10 and right is 0 + 200 - 10 = 190.
    int x = rect.left() + m.rowHorizontalPadding;
    const int right = rect.x() + rect.width() - m.rowHorizontalPadding;
    const int centreY = rect.center().y();

    // A checkable row reserves the check column whether or not it is checked (16 + 8 / 2 = 20
    // pixels), so checked and unchecked labels line up.
    if (item->checkType != QStyleOptionMenuItem::NotCheckable) {
        if (item->checked) {
            const QRectF box(x, centreY - m.iconSize / 2.0, m.iconSize, m.iconSize);
            Symbol::paint(painter, box, QStringLiteral("checkmark"), Palette::accent());
        }
        x += m.checkmarkWidth + m.iconSpacing / 2;
    }
    // The icon column is reserved whenever some row of the menu has an icon (maxIconWidth > 0), so
    // rows without an icon still align with those that have one.
    if (item->maxIconWidth > 0 && !item->icon.isNull()) {
        const QRect box(x, centreY - m.iconSize / 2, m.iconSize, m.iconSize);
        item->icon.paint(painter, box, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    }
    if (item->maxIconWidth > 0)
        x += m.iconSize + m.iconSpacing;

    const auto [label, shortcut] = splitMenuText(item->text);
    const QFont font = menuFont(item);
    painter->setFont(font);
    int textRight = right;
    // The submenu arrow sits at the right edge and narrows the span left for the shortcut and the
    // label.
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        const QRectF arrow(right - m.submenuArrowSize, centreY - m.submenuArrowSize / 2.0,
                           m.submenuArrowSize, m.submenuArrowSize);
        Symbol::paint(painter, arrow, QStringLiteral("chevron.right"), Palette::secondaryText());
        textRight -= m.submenuArrowSize + m.iconSpacing;
    }
    // The shortcut is right-aligned in what remains, then its advance plus the spacing comes off
    // textRight so the label stops short of it.
    if (!shortcut.isEmpty()) {
        painter->setPen(Palette::secondaryText());
        painter->drawText(QRect(x, rect.top(), textRight - x, rect.height()),
                          Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shortcut);
        textRight -= QFontMetrics(font).horizontalAdvance(shortcut) + m.shortcutSpacing;
    }
    painter->setPen(Palette::primaryText());
    // std::max keeps the label's rectangle from a negative width in a row too narrow for it; the
    // label is then elided at the right, with mnemonic ampersands counted as Qt shows them.
    const QRect textRect(x, rect.top(), std::max(0, textRight - x), rect.height());
    const QString shown = QFontMetrics(font).elidedText(label, Qt::ElideRight, textRect.width(),
                                                        Qt::TextShowMnemonic);
    painter->drawText(textRect,
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                      shown);
    painter->restore();
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                  QPainter *painter, const QWidget *widget) const
{
    // Only the handle is painted, with no groove and no arrows; a bar with no range (minimum >=
    // maximum) paints nothing at all, which hides it while the content fits.
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar || bar->minimum >= bar->maximum)
        return;
    const AppScrollBarMetrics &m = scrollBarMetrics();
    const QRect handle = subControlRect(CC_ScrollBar, option, SC_ScrollBarSlider, widget);
    if (handle.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The handle is inset on every side and rounded by half its shorter side: a 10-pixel bar gives
    // a 6-pixel-wide pill with radius 3.
    const QRectF shape =
        QRectF(handle).adjusted(m.handleInset, m.handleInset, -m.handleInset, -m.handleInset);
    const qreal radius = std::min(shape.width(), shape.height()) / 2.0;
    painter->setPen(Qt::NoPen);
    painter->setBrush(Palette::tint(PaletteRole::secondaryText, isScrollBarActive(option)
                                                                    ? m.activeHandleOpacity
                                                                    : m.handleOpacity));
    painter->drawRoundedRect(shape, radius, radius);
    painter->restore();
}

// The handle is as long as the visible share of the content, length × page / (range + page),
// worked in 64 bits so large ranges cannot overflow. A 300-pixel groove with range 0 to 900 and
// page 300 gives 300 × 300 / 1200 = 75 pixels, leaving 225 pixels of travel.
QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                               SubControl subControl, const QWidget *widget) const
{
    if (control != CC_ScrollBar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    const AppScrollBarMetrics &m = scrollBarMetrics();
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect groove = bar->rect;
    const int length = horizontal ? groove.width() : groove.height();
    switch (subControl) {
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarAddLine:
    case SC_ScrollBarSubLine:
        // No arrow buttons.
        return {};
    case SC_ScrollBarSlider:
    case SC_ScrollBarAddPage:
    case SC_ScrollBarSubPage: {
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        // A page step below 1 counts as 1, and with no range the handle fills the groove. The
        // clamp then keeps the handle at least the minimum length, or the whole groove when that
        // is shorter.
        const qint64 page = std::max(bar->pageStep, 1);
        int handleLength = length;
        if (range > 0)
            handleLength = int(qint64(length) * page / (range + page));
        handleLength = std::clamp(handleLength, std::min(m.minimumHandleLength, length), length);
        const int travel = length - handleLength;
        // sliderPositionFromValue maps the slider position onto the travel and honours upsideDown;
        // with no range the offset is 0.
        const int offset =
            range > 0 ? sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                travel, bar->upsideDown)
                      : 0;
        QRect slider =
            horizontal ? QRect(groove.left() + offset, groove.top(), handleLength, groove.height())
                       : QRect(groove.left(), groove.top() + offset, groove.width(), handleLength);
        if (subControl == SC_ScrollBarSlider)
            return slider;
        // The sub-page area runs from the groove's start up to the handle, and the add-page area
        // from just past the handle to the groove's end.
        if (subControl == SC_ScrollBarSubPage)
            return horizontal ? QRect(groove.left(), groove.top(), offset, groove.height())
                              : QRect(groove.left(), groove.top(), groove.width(), offset);
        return horizontal ? QRect(slider.right() + 1, groove.top(), groove.right() - slider.right(),
                                  groove.height())
                          : QRect(groove.left(), slider.bottom() + 1, groove.width(),
                                  groove.bottom() - slider.bottom());
    }
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

// The width adds up the same columns drawControl lays out, in the same amounts, and each
// non-separator row gets the fixed rowHeight. A 60-pixel label in a checkable row with an icon
// column and a 40-pixel shortcut: 2 × 10 + 60 + 1 = 81, + 20 = 101, + 23 = 124, + 24 + 40 = 188.
QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    if (type != CT_MenuItem)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const AppMenuMetrics &m = menuMetrics();
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {m.rowHorizontalPadding, m.separatorHeight};
    const QFontMetrics metrics(menuFont(item));
    const auto [label, shortcut] = splitMenuText(item->text);
    // One pixel to spare: a label measured to the pixel must not be elided.
    int width = 2 * m.rowHorizontalPadding + metrics.horizontalAdvance(label) + 1;
    if (item->checkType != QStyleOptionMenuItem::NotCheckable)
        width += m.checkmarkWidth + m.iconSpacing / 2;
    if (item->maxIconWidth > 0)
        width += m.iconSize + m.iconSpacing;
    if (!shortcut.isEmpty())
        width += m.shortcutSpacing + metrics.horizontalAdvance(shortcut);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += m.submenuArrowSize + m.iconSpacing;
    return {width, m.rowHeight};
}

// Menu margins are the panel padding less the border, so border and margin together come to the
// padding: 1 + 5 = 6. The minimum slider length matches the clamp in subControlRect.
int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                          const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return int(menuMetrics().borderWidth);
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return menuMetrics().panelPadding - int(menuMetrics().borderWidth);
    case PM_MenuDesktopFrameWidth:
        return 0;
    case PM_SubMenuOverlap:
        return 0;
    case PM_ScrollBarExtent:
        return scrollBarMetrics().extent;
    case PM_ScrollBarSliderMin:
        return scrollBarMetrics().minimumHandleLength;
    case PM_ScrollView_ScrollBarOverlap:
        // The whole bar lies over the content.
        return scrollBarMetrics().extent;
    case PM_ScrollView_ScrollBarSpacing:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// Scroll bars are transient and menus scroll when they do not fit; a triggered item does not flash
// and a closing menu does not fade.
int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ScrollBar_Transient:
        return 1;
    case SH_Menu_Scrollable:
        return 1;
    case SH_Menu_FlashTriggeredItem:
        return 0;
    case SH_Menu_FadeOutOnHide:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QString appFontFamily()
{
    return fontFamily;
}

// The style is replaced only when the current one is not already an AppStyle, so a second call
// keeps the installed instance; QApplication takes ownership of a new style.
void installAppLookAndFeel(QApplication &app)
{
    if (!qobject_cast<AppStyle *>(QApplication::style()))
        QApplication::setStyle(new AppStyle);

    // 13 pixels, the same size as the menu metrics' textPixelSize.
    QFont font(fontFamily);
    font.setPixelSize(13);
    // Hinting squeezes the CJK face's bold strokes together at small sizes.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    QApplication::setFont(font);

    // Whatever still paints the stock palette (the page a scroll area lays
    // under its content, stock dialogs) paints the appearance's colours, in
    // the scheme in effect now and after every change.
    Appearance::setApplicationPalette(&AppStyle::stockPalette);

    // The static flag loads the translations at most once per process. Each translator is parented
    // to app so it lives as long as the application, and one whose file is not found is deleted
    // instead of being installed.
    static bool translated = false;
    if (!translated) {
        translated = true;
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        for (const QString &name : {QStringLiteral("qtbase_zh_CN"), QStringLiteral("qt_zh_CN")}) {
            auto *translator = new QTranslator(&app);
            if (translator->load(name, folder))
                QCoreApplication::installTranslator(translator);
            else
                delete translator;
        }
    }
}
