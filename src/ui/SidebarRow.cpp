/*
 * SelectableRow paints a rounded row whose fill and border cross between idle and selected looks
 * by an animated selection value, and then hands the inside of the row to paintLabel. SidebarRow
 * fills that inside with a symbol at the left, then the title, and on the right an optional count
 * badge and the selection dot. Its sizeHint reserves room for each of these parts.
 * selectionChanged only sets the animation's target: every colour below reads m_selection.value()
 * as that value moves toward the target.
 */
#include "ui/SidebarRow.h"

#include "ui/Palette.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

SelectableRow::SelectableRow(QWidget *parent)
    : PaintedButton(parent)
    , m_selection(this, MotionCurve::selection())
{
}

const SidebarRowStyle &SelectableRow::style()
{
    static const SidebarRowStyle s;
    return s;
}

void SelectableRow::selectionChanged()
{
    // The target is 1 for a selected row and 0 otherwise, so the colour mixes below reach the
    // selected look only when the value gets to 1.
    m_selection.setTarget(isSelected() ? 1.0 : 0.0);
}

QColor SelectableRow::foregroundColor() const
{
    return Palette::mix(Palette::secondaryText(), Palette::primaryText(), m_selection.value());
}

QColor SelectableRow::fillColor() const
{
    const SidebarRowStyle &s = style();
    QColor idle = Palette::clear();
    // A press is shown only on a row that looks enabled. The hover tint scales with hoverLevel, so
    // a level of 0.5 gives half of hoverTint. At a selection value of 1 the mix below hides either
    // tint completely.
    if (looksEnabled() && isPressed())
        idle = Palette::tint(PaletteRole::accent, s.pressedTint);
    else if (hoverLevel() > 0)
        idle = Palette::tint(PaletteRole::accent, s.hoverTint * hoverLevel());
    return Palette::mix(idle, Palette::selectedSurface(), m_selection.value());
}

QColor SelectableRow::borderColor() const
{
    // Keyboard focus always shows the accent border, selected or not. Without it, the border fades
    // in with the selection value.
    if (hasVisibleFocus())
        return Palette::accent();
    return Palette::mix(Palette::clear(), Palette::border(), m_selection.value());
}

QPainterPath SelectableRow::rowShape() const
{
    // The path is inset by half the border width so that a stroke of borderWidth centred on it
    // stays inside the widget.
    const qreal half = style().borderWidth / 2;
    return Shapes::continuousRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half),
                                         style().cornerRadius);
}

void SelectableRow::paintEvent(QPaintEvent *)
{
    const SidebarRowStyle &s = style();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity also applies to the label painted afterwards.
    if (!looksEnabled())
        painter.setOpacity(s.disabledOpacity);
    const QPainterPath shape = rowShape();
    const QColor fill = fillColor();
    if (fill.alpha() > 0)
        painter.fillPath(shape, fill);
    const QColor border = borderColor();
    if (border.alpha() > 0) {
        painter.setPen(QPen(border, s.borderWidth));
        painter.drawPath(shape);
    }
    paintLabel(painter);
}

SidebarRow::SidebarRow(const QString &symbol, const QString &title, QWidget *parent)
    : SelectableRow(parent)
    , m_symbol(symbol)
{
    setText(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

const SidebarRowMetrics &SidebarRow::metrics()
{
    static const SidebarRowMetrics m;
    return m;
}

void SidebarRow::setBadge(int count, const QString &spokenSuffix)
{
    // Negative counts count as zero, and zero clears the spoken description. A count of 3 gives a
    // description of "3" followed by spokenSuffix.
    const int badge = std::max(0, count);
    const QString description = badge > 0 ? QString::number(badge) + spokenSuffix : QString();
    // The sidebar sets every row's badge on each change of the window's
    // state: a row whose badge stayed is neither laid out nor painted again.
    if (badge == m_badge && description == accessibleDescription())
        return;
    m_badge = badge;
    setAccessibleDescription(description);
    // The badge's width enters sizeHint, so the layout must ask again.
    updateGeometry();
    update();
}

QFont SidebarRow::titleFont() const
{
    QFont f = font();
    f.setPixelSize(metrics().titlePixelSize);
    f.setWeight(isSelected() ? QFont::DemiBold : QFont::Medium);
    return f;
}

QFont SidebarRow::badgeFont() const
{
    QFont f = font();
    f.setPixelSize(metrics().badgePixelSize);
    f.setWeight(QFont::DemiBold);
    return f;
}

QSize SidebarRow::badgeSize() const
{
    const SidebarRowMetrics &m = metrics();
    const QFontMetrics fm(badgeFont());
    return {fm.horizontalAdvance(QString::number(m_badge)) + 2 * m.badgeHorizontalPadding,
            fm.height() + 2 * m.badgeVerticalPadding};
}

QSize SidebarRow::sizeHint() const
{
    const SidebarRowMetrics &m = metrics();
    // The title is measured at DemiBold even for an unselected row, which is drawn Medium, so the
    // row's width does not change when it is selected.
    QFont bold = titleFont();
    bold.setWeight(QFont::DemiBold);
    int width = 2 * m.horizontalPadding + m.symbolFrameWidth + m.spacing +
                QFontMetrics(bold).horizontalAdvance(text());
    if (showsBadge())
        width += m.spacing + badgeSize().width();
    // Room for the dot is kept on every row, selected or not.
    width += m.spacing + qCeil(m.selectionDotSize);
    const int content = std::max(
        {QFontMetrics(bold).height(), m.symbolSize, showsBadge() ? badgeSize().height() : 0});
    return {width, content + 2 * verticalPadding()};
}

void SidebarRow::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    // Compactness changes only the vertical padding, and with it the height.
    m_compact = compact;
    updateGeometry();
    update();
}

int SidebarRow::verticalPadding() const
{
    const SidebarRowMetrics &m = metrics();
    return m_compact ? m.compactVerticalPadding : m.verticalPadding;
}

QSize SidebarRow::minimumSizeHint() const
{
    // The title is never cut short.
    return sizeHint();
}

void SidebarRow::paintLabel(QPainter &painter)
{
    const SidebarRowMetrics &m = metrics();
    const QRect inner = rect().adjusted(m.horizontalPadding, verticalPadding(),
                                        -m.horizontalPadding, -verticalPadding());
    const qreal midY = QRectF(rect()).center().y();
    const QColor ink = foregroundColor();

    const QRectF symbolBox(inner.left() + (m.symbolFrameWidth - m.symbolSize) / 2.0,
                           midY - m.symbolSize / 2.0, m.symbolSize, m.symbolSize);
    Symbol::paint(&painter, symbolBox, m_symbol, ink);

    // right is an exclusive edge. The dot, then the badge, take their room from the right, and the
    // title gets what is left.
    int right = inner.right() + 1;
    if (isSelected()) {
        const qreal d = m.selectionDotSize;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent());
        painter.drawEllipse(QRectF(right - d, midY - d / 2, d, d));
        // This takes off the same dot width, rounded up, plus spacing that sizeHint reserves.
        right -= qCeil(d) + m.spacing;
    }
    if (showsBadge()) {
        const QSize size = badgeSize();
        const QRectF badge(right - size.width(), midY - size.height() / 2.0, size.width(),
                           size.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::tint(PaletteRole::accent, m.badgeFillOpacity));
        // A corner radius of half the height gives the badge round ends.
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter.setPen(Palette::accent());
        painter.setFont(badgeFont());
        painter.drawText(badge, Qt::AlignCenter, QString::number(m_badge));
        right = int(badge.left()) - m.spacing;
    }

    const int titleLeft = inner.left() + m.symbolFrameWidth + m.spacing;
    painter.setPen(ink);
    painter.setFont(titleFont());
    // The title box spans the row's full height and is centred vertically in it. Its width is
    // clamped at zero when the badge and dot leave no room.
    painter.drawText(QRect(titleLeft, rect().top(), std::max(0, right - titleLeft), height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
