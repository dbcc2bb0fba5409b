#include "ui/DatePickerControls.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace M = DatePickerMetrics;

namespace {
QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A 1-pixel stroke drawn inside `rect`.
void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color,
                  qreal width)
{
    if (color.alpha() == 0)
        return;
    const QRectF inset = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedPath(inset, qMax<qreal>(0, radius - width / 2)));
}

void setHandCursor(QAbstractButton *button)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setAttribute(Qt::WA_Hover);
}

void updateCursor(QAbstractButton *button, QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        button->setCursor(button->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
} // namespace

PickerSurfaceButton::PickerSurfaceButton(qreal cornerRadius, QWidget *parent)
    : QAbstractButton(parent)
    , m_cornerRadius(cornerRadius)
{
    setHandCursor(this);
}

qreal PickerSurfaceButton::disabledOpacity() const
{
    return M::disabledSurfaceOpacity;
}

QRectF PickerSurfaceButton::surfaceRect() const
{
    return QRectF(rect());
}

void PickerSurfaceButton::changeEvent(QEvent *event)
{
    updateCursor(this, event);
    QAbstractButton::changeEvent(event);
}

void PickerSurfaceButton::paintEvent(QPaintEvent *)
{
    const DatePickerColors colors = DatePickerColors::forWidget(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? enabledOpacity() : disabledOpacity());
    const QPainterPath shape = roundedPath(surfaceRect(), m_cornerRadius);
    painter.setClipPath(shape);
    paintContent(painter, colors);
    if (isEnabled()) {
        const qreal tint = isDown() ? M::pressTint : (underMouse() ? M::hoverTint : 0.0);
        if (tint > 0)
            painter.fillPath(shape, withOpacity(colors.accent, tint));
    }
}

PickerGlyphButton::PickerGlyphButton(DatePickerGlyphs::Chevron chevron, qreal symbolSize,
                                     qreal lineWidth, QColor DatePickerColors::*role,
                                     qreal cornerRadius, QSize size, QWidget *parent)
    : PickerSurfaceButton(cornerRadius, parent)
    , m_chevron(chevron)
    , m_symbolSize(symbolSize)
    , m_lineWidth(lineWidth)
    , m_role(role)
    , m_size(size)
{
    setFixedSize(size);
}

void PickerGlyphButton::paintContent(QPainter &painter, const DatePickerColors &colors)
{
    DatePickerGlyphs::drawChevron(painter, QRectF(rect()), m_symbolSize, m_chevron, colors.*m_role,
                                  m_lineWidth);
}

PickerCellButton::PickerCellButton(qreal cornerRadius, int fontSize, QWidget *parent)
    : PickerSurfaceButton(cornerRadius, parent)
    , m_fontSize(fontSize)
{
}

void PickerCellButton::setCell(const QString &title, bool selected, bool marked,
                               qreal contentOpacity)
{
    setText(title);
    m_selected = selected;
    m_marked = marked;
    m_contentOpacity = contentOpacity;
    update();
}

void PickerCellButton::paintContent(QPainter &painter, const DatePickerColors &colors)
{
    const QRectF box = surfaceRect();
    if (m_selected) {
        painter.fillPath(roundedPath(box, cornerRadius()), colors.accent);
    } else if (m_marked) {
        strokeInside(painter, box, cornerRadius(),
                     withOpacity(colors.accent, M::markedOutlineOpacity), 1.0);
    }
    const bool strong = m_selected || m_marked;
    painter.setFont(pickerFont(m_fontSize, strong ? QFont::DemiBold : QFont::Normal));
    painter.setPen(m_selected ? colors.onAccent : (m_marked ? colors.accent : colors.primaryText));
    painter.drawText(box, Qt::AlignCenter, text());
}

PickerHeaderButton::PickerHeaderButton(QWidget *parent)
    : PickerSurfaceButton(M::headerButtonRadius, parent)
{
    setFixedHeight(M::headerButtonHeight);
}

void PickerHeaderButton::setTitle(const QString &title)
{
    setText(title);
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
    const int width = M::headerButtonPaddingX * 2 + metrics.horizontalAdvance(text()) +
                      M::headerButtonGap + M::headerChevronSize;
    return QSize(width, M::headerButtonHeight);
}

void PickerHeaderButton::paintContent(QPainter &painter, const DatePickerColors &colors)
{
    const QRectF box = surfaceRect();
    if (m_active)
        painter.fillPath(roundedPath(box, cornerRadius()),
                         withOpacity(colors.accent, M::activeHeaderFill));
    const QFont font = pickerFont(M::headerTitleFontSize, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const qreal titleWidth = metrics.horizontalAdvance(text());
    painter.setFont(font);
    painter.setPen(m_active ? colors.accent : colors.primaryText);
    const QRectF titleBox(box.left() + M::headerButtonPaddingX, box.top(), titleWidth,
                          box.height());
    painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft, text());
    const QRectF chevronBox(titleBox.right() + M::headerButtonGap, box.top(), M::headerChevronSize,
                            box.height());
    DatePickerGlyphs::drawChevron(
        painter, chevronBox, M::headerChevronSize * 0.8, DatePickerGlyphs::Chevron::Down,
        m_active ? colors.accent : colors.secondaryText, 1.6, m_active ? 180 : 0);
}

PickerLinkButton::PickerLinkButton(const QString &text, int fontSize, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFont(pickerFont(fontSize));
    setHandCursor(this);
}

QSize PickerLinkButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2, metrics.height() + 4);
}

void PickerLinkButton::changeEvent(QEvent *event)
{
    updateCursor(this, event);
    QAbstractButton::changeEvent(event);
}

void PickerLinkButton::paintEvent(QPaintEvent *)
{
    const DatePickerColors colors = DatePickerColors::forWidget(this);
    QPainter painter(this);
    qreal opacity = 1.0;
    if (!isEnabled())
        opacity = M::disabledButtonOpacity;
    else if (isDown())
        opacity = 0.55;
    else if (underMouse())
        opacity = 0.75;
    painter.setOpacity(opacity);
    painter.setFont(font());
    painter.setPen(colors.accent);
    const QFontMetrics metrics(font());
    const QRect textBox(0, (height() - metrics.height()) / 2, width(), metrics.height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
    if (isEnabled() && underMouse()) {
        const int textWidth = metrics.horizontalAdvance(text());
        painter.fillRect(QRectF(0, textBox.bottom() + 2, textWidth, 1), colors.accent);
    }
}

PickerPushButton::PickerPushButton(const QString &text, Kind kind, int fontSize, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setText(text);
    setFont(pickerFont(fontSize, kind == Kind::Primary ? QFont::DemiBold : QFont::Medium));
    setFixedHeight(M::buttonHeight);
    setHandCursor(this);
}

QSize PickerPushButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text()) + 2 * M::buttonPaddingX;
    return QSize(qMax(width, M::buttonMinWidth), M::buttonHeight);
}

void PickerPushButton::changeEvent(QEvent *event)
{
    updateCursor(this, event);
    QAbstractButton::changeEvent(event);
}

void PickerPushButton::paintEvent(QPaintEvent *)
{
    const DatePickerColors colors = DatePickerColors::forWidget(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : M::disabledButtonOpacity);
    const bool active = isEnabled() && (isDown() || underMouse());
    const QRectF box(rect());
    const QPainterPath shape = roundedPath(box, M::buttonRadius);
    QColor border;
    if (m_kind == Kind::Primary) {
        QColor fill = colors.primaryButtonFill;
        if (active)
            fill = fill.darker(isDown() ? 112 : 106);
        painter.fillPath(shape, fill);
        border = Qt::transparent;
    } else {
        painter.fillPath(shape, colors.surface);
        if (active)
            painter.fillPath(shape, withOpacity(colors.accent, isDown() ? 0.16 : 0.09));
        border = active ? withOpacity(colors.accent, M::focusOpacity) : colors.border;
    }
    if (hasFocus())
        border = colors.accent;
    strokeInside(painter, box, M::buttonRadius, border, 1.0);
    painter.setFont(font());
    painter.setPen(m_kind == Kind::Primary ? colors.onAccent : colors.primaryText);
    painter.drawText(box, Qt::AlignCenter, text());
}

PickerLabel::PickerLabel(const QString &text, QFont font, QColor DatePickerColors::*role,
                         QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_role(role)
{
    setFont(font);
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
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PickerDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DatePickerColors::forWidget(this).border);
}
