/*
 * Paints the faces of the date picker's own buttons, labels and rule. Each one reads the picker
 * colours afresh on every paint, so a change of appearance shows on the next repaint. The buttons
 * take hover, press, focus and click from InteractiveSurface and supply only their content.
 * Callers push state in through setCell, setTitle, setActive or setText, each of which schedules a
 * repaint; those that change text also update geometry so layouts ask for the size hint again.
 */
#include "ui/DatePickerControls.h"

#include "ui/Shapes.h"

#include <QPainter>
#include <QPainterPath>

namespace M = DatePickerMetrics;

// The colour is a member pointer into DatePickerColors, resolved at each paint, so the glyph
// follows the current palette.
PickerGlyphButton::PickerGlyphButton(DatePickerGlyphs::Chevron chevron, qreal symbolSize,
                                     qreal lineWidth, QColor DatePickerColors::*role,
                                     qreal cornerRadius, QSize size, QWidget *parent)
    : InteractiveSurface(cornerRadius, false, parent)
    , m_chevron(chevron)
    , m_symbolSize(symbolSize)
    , m_lineWidth(lineWidth)
    , m_role(role)
    , m_size(size)
{
    // Fixed at the same size that sizeHint returns.
    setFixedSize(size);
}

void PickerGlyphButton::paintEvent(QPaintEvent *)
{
    const DatePickerColors colors = DatePickerColors::forWidget(this);
    QPainter painter(this);
    DatePickerGlyphs::drawChevron(painter, QRectF(rect()), m_symbolSize, m_chevron, colors.*m_role,
                                  m_lineWidth);
}

PickerCellButton::PickerCellButton(qreal cornerRadius, int fontSize, QWidget *parent)
    : InteractiveSurface(cornerRadius, false, parent)
    , m_fontSize(fontSize)
{
}

// Sets the whole state at once and repaints once; the opacity dims every part of the cell, the
// fill included.
void PickerCellButton::setCell(const QString &title, bool selected, bool marked,
                               qreal contentOpacity)
{
    setText(title);
    setSelected(selected);
    m_marked = marked;
    m_contentOpacity = contentOpacity;
    update();
}

void PickerCellButton::paintEvent(QPaintEvent *)
{
    const DatePickerColors colors = DatePickerColors::forWidget(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_contentOpacity);
    const QRectF box(rect());
    const bool selected = isSelected();
    // Selected wins over marked. A selected cell gets an accent fill and onAccent text; a marked
    // cell gets a one-pixel outline in the accent faded by markedOutlineOpacity, with accent text;
    // others use primary text.
    if (selected) {
        painter.fillPath(Shapes::continuousRoundedRect(box, cornerRadius()), colors.accent);
    } else if (m_marked) {
        painter.setPen(QPen(withOpacity(colors.accent, M::markedOutlineOpacity), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Shapes::innerStroke(box, cornerRadius(), 1.0));
    }
    // Both selected and marked cells set their title in the heavier weight.
    const bool strong = selected || m_marked;
    painter.setFont(pickerFont(m_fontSize, strong ? QFont::DemiBold : QFont::Normal));
    painter.setPen(selected ? colors.onAccent : (m_marked ? colors.accent : colors.primaryText));
    painter.drawText(box, Qt::AlignCenter, text());
}

PickerHeaderButton::PickerHeaderButton(QWidget *parent)
    : InteractiveSurface(M::headerButtonRadius, false, parent)
{
    setFixedHeight(M::headerButtonHeight);
}

void PickerHeaderButton::setTitle(const QString &title)
{
    setText(title);
    // The size hint depends on the title's width, so the layout must ask again.
    updateGeometry();
    update();
}

void PickerHeaderButton::setActive(bool active)
{
    m_active = active;
    update();
}

QSize PickerHeaderButton::sizeHint() const
{
    const QFontMetrics metrics(pickerFont(M::headerTitleFontSize, QFont::DemiBold));
    // Padding on both sides, the title at the header font, the gap and the chevron: a 40-pixel
    // title with padding 8, gap 4 and chevron 10 would be 16 + 40 + 4 + 10 = 70 wide.
    const int width = M::headerButtonPaddingX * 2 + metrics.horizontalAdvance(text()) +
                      M::headerButtonGap + M::headerChevronSize;
    return QSize(width, M::headerButtonHeight);
}

void PickerHeaderButton::paintEvent(QPaintEvent *)
{
    const DatePickerColors colors = DatePickerColors::forWidget(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    if (m_active)
        painter.fillPath(Shapes::continuousRoundedRect(box, cornerRadius()),
                         withOpacity(colors.accent, M::activeHeaderFill));
    const QFont font = pickerFont(M::headerTitleFontSize, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const qreal titleWidth = metrics.horizontalAdvance(text());
    painter.setFont(font);
    painter.setPen(m_active ? colors.accent : colors.primaryText);
    // The chevron sits right after the measured title rather than at the right edge, so it follows
    // the text even when the button is wider than its hint.
    const QRectF titleBox(box.left() + M::headerButtonPaddingX, box.top(), titleWidth,
                          box.height());
    painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft, text());
    const QRectF chevronBox(titleBox.right() + M::headerButtonGap, box.top(), M::headerChevronSize,
                            box.height());
    // Drawn at 80% of its box; the 180-degree turn points it up while active.
    DatePickerGlyphs::drawChevron(
        painter, chevronBox, M::headerChevronSize * 0.8, DatePickerGlyphs::Chevron::Down,
        m_active ? colors.accent : colors.secondaryText, 1.6, m_active ? 180 : 0);
}

PickerLabel::PickerLabel(const QString &text, QFont font, QColor DatePickerColors::*role,
                         QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_role(role)
{
    setFont(font);
    // Fixed at its size hint, which minimumSizeHint repeats, so a layout neither squeezes nor
    // stretches it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PickerLabel::setText(const QString &text)
{
    m_text = text;
    updateGeometry();
    update();
}

QSize PickerLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Exactly the text's advance and the font's line height.
    return QSize(metrics.horizontalAdvance(m_text), metrics.height());
}

void PickerLabel::paintEvent(QPaintEvent *)
{
    const DatePickerColors colors = DatePickerColors::forWidget(this);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(colors.*m_role);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

PickerDivider::PickerDivider(QWidget *parent)
    : QWidget(parent)
{
    // One pixel tall and as wide as its layout allows.
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PickerDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DatePickerColors::forWidget(this).border);
}
