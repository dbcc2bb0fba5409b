/*
 * Lays out and paints a link-style button: an optional accent-tinted symbol, then the text line by
 * line in the widget font, with an underline per line while hovered or focused. labelRect is the
 * one measure that sizeHint, hitShape and paintEvent share, so presses count only on the label and
 * not on the underline room below it. Opacity follows the button state reported by looksEnabled,
 * isPressed and isHovered.
 */
#include "ui/TextLink.h"

#include "ui/Palette.h"
#include "ui/Symbol.h"

#include <QPainter>
#include <QStringList>
#include <QtMath>

#include <algorithm>

TextLink::TextLink(const QString &text, QWidget *parent)
    : PaintedButton(parent)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

const TextLinkMetrics &TextLink::metrics()
{
    // One set of metrics shared by every link, built on first use.
    static const TextLinkMetrics m;
    return m;
}

void TextLink::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    // A symbol changes the label width, so the layout is asked again before the repaint.
    updateGeometry();
    update();
}

qreal TextLink::currentOpacity() const
{
    const TextLinkMetrics &m = metrics();
    // Disabled wins over pressed and pressed over hovered; a hovered, pressed link draws at 0.55.
    if (!looksEnabled())
        return m.disabledOpacity;
    if (isPressed())
        return m.pressedOpacity;
    if (isHovered())
        return m.hoveredOpacity;
    return 1.0;
}

bool TextLink::isUnderlined() const
{
    return looksEnabled() && isHovered();
}

int TextLink::symbolSize() const
{
    // Three quarters of the font height, by integer division: a 16 pixel font height gives a 12
    // pixel symbol.
    return fontMetrics().height() * 3 / 4;
}

int TextLink::labelHeight() const
{
    // A text broken over lines with "\n" takes a line each.
    const QFontMetrics fm = fontMetrics();
    const int lines = int(text().count(QLatin1Char('\n'))) + 1;
    // Three lines with height 16 and line spacing 18 give 16 + 2 × 18 = 52.
    return fm.height() + (lines - 1) * fm.lineSpacing();
}

QRect TextLink::labelRect() const
{
    const QFontMetrics fm = fontMetrics();
    int width = 0;
    for (const QString &line : text().split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    if (!m_symbol.isEmpty())
        width += symbolSize() + (text().isEmpty() ? 0 : metrics().symbolSpacing);
    return {0, 0, width, labelHeight()};
}

QSize TextLink::sizeHint() const
{
    const TextLinkMetrics &m = metrics();
    const QRect label = labelRect();
    // The underline offset is rounded up and added below the label so the underline fits inside
    // the widget; 3 pixels with the default metrics.
    return {label.width(), label.height() + qCeil(m.underlineOffset)};
}

QPainterPath TextLink::hitShape() const
{
    QPainterPath path;
    path.addRect(labelRect());
    return path;
}

void TextLink::paintEvent(QPaintEvent *)
{
    const TextLinkMetrics &m = metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(currentOpacity());

    const QColor ink = Palette::accent();
    const QRect label = labelRect();
    int x = label.left();
    if (!m_symbol.isEmpty()) {
        const int side = symbolSize();
        Symbol::paint(&painter, QRectF(x, label.center().y() + 1 - side / 2.0, side, side),
                      m_symbol, ink);
        x += side + (text().isEmpty() ? 0 : m.symbolSpacing);
    }
    painter.setPen(ink);
    painter.setFont(font());
    const QFontMetrics fm = fontMetrics();
    const QStringList lines = text().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int top = label.top() + int(i) * fm.lineSpacing();
        painter.drawText(QRect(x, top, label.right() + 1 - x, fm.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(i));
    }

    // Each line is underlined under its own text; keyboard focus shows as
    // the underline at full strength.
    const bool focused = hasVisibleFocus();
    if (!isUnderlined() && !focused)
        return;
    if (focused)
        painter.setOpacity(1.0);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int bottom = label.top() + int(i) * fm.lineSpacing() + fm.height() - 1;
        const qreal y = bottom + 1 - m.underlineHeight + m.underlineOffset;
        // A single line underlines the whole label, symbol included; with several lines each
        // underline runs from the left edge to the end of that line's own text.
        const int width = lines.size() == 1 ? label.width()
                                            : x - label.left() + fm.horizontalAdvance(lines.at(i));
        painter.fillRect(QRectF(label.left(), y, width, m.underlineHeight), ink);
    }
}
