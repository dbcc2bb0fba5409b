#include "ui/TextLink.h"

#include "ui/Palette.h"
#include "ui/Symbol.h"

#include <QPainter>
#include <QtMath>

TextLink::TextLink(const QString &text, QWidget *parent)
    : PaintedButton(parent)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

const TextLinkMetrics &TextLink::metrics()
{
    static const TextLinkMetrics m;
    return m;
}

void TextLink::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

qreal TextLink::currentOpacity() const
{
    const TextLinkMetrics &m = metrics();
    if (!isEnabled())
        return m.disabledOpacity;
    if (isPressed())
        return m.pressedOpacity;
    if (isHovered())
        return m.hoveredOpacity;
    return 1.0;
}

bool TextLink::isUnderlined() const
{
    return isEnabled() && isHovered();
}

int TextLink::symbolSize() const
{
    return fontMetrics().height() * 3 / 4;
}

int TextLink::labelHeight() const
{
    return fontMetrics().height();
}

QRect TextLink::labelRect() const
{
    const QFontMetrics fm = fontMetrics();
    int width = fm.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += symbolSize() + (text().isEmpty() ? 0 : metrics().symbolSpacing);
    return {0, 0, width, labelHeight()};
}

QSize TextLink::sizeHint() const
{
    const TextLinkMetrics &m = metrics();
    const QRect label = labelRect();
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
    painter.drawText(QRect(x, label.top(), label.right() + 1 - x, label.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());

    if (isUnderlined()) {
        const qreal y = label.bottom() + 1 - m.underlineHeight + m.underlineOffset;
        painter.fillRect(QRectF(label.left(), y, label.width(), m.underlineHeight), ink);
    }
    if (hasVisibleFocus()) {
        // Keyboard focus shows as the underline at full strength.
        const qreal y = label.bottom() + 1 - m.underlineHeight + m.underlineOffset;
        painter.setOpacity(1.0);
        painter.fillRect(QRectF(label.left(), y, label.width(), m.underlineHeight), ink);
    }
}
