/*
 * Supplies the date picker's colours, font and hand-drawn glyphs. forWidget copies the app palette
 * into a DatePickerColors value that painters read on each paint, and the colour helpers derive
 * faded or mixed shades from it. The glyph functions stroke a chevron, a calendar or a keyboard
 * centred in a box. Each glyph function saves the painter first and restores it last, so its
 * antialiasing, pen, brush and transform do not leak to the caller.
 */
#include "ui/DatePickerStyle.h"

#include "ui/Palette.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

DatePickerColors DatePickerColors::forWidget(const QWidget *)
{
    // The app's palette roles, in the appearance in effect now; the widget
    // plays no part since every window shares the one appearance.
    DatePickerColors colors;
    colors.accent = Palette::accent();
    colors.background = Palette::background();
    colors.surface = Palette::surface();
    colors.primaryText = Palette::primaryText();
    colors.secondaryText = Palette::secondaryText();
    colors.border = Palette::border();
    colors.errorRed = Palette::systemRed();
    colors.onAccent = Palette::systemWhite();
    colors.primaryButtonFill = Palette::primaryButtonFill();
    return colors;
}

void syncFieldColors(QLineEdit *field, const DatePickerColors &colors)
{
    QPalette palette = field->palette();
    // Leaves the palette alone when both colours already match, so a repeated sync does not set it
    // again and send another palette change.
    if (palette.color(QPalette::Text) == colors.primaryText &&
        palette.color(QPalette::PlaceholderText) == colors.secondaryText)
        return;
    palette.setColor(QPalette::Text, colors.primaryText);
    palette.setColor(QPalette::PlaceholderText, colors.secondaryText);
    field->setPalette(palette);
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Scales the colour's own alpha rather than replacing it: alpha 0.5 at opacity 0.4 becomes
    // 0.2; opacity is clamped to 0 through 1.
    color.setAlphaF(float(color.alphaF() * qBound<qreal>(0, opacity, 1)));
    return color;
}

QColor blended(const QColor &from, const QColor &to, qreal t)
{
    // Clamped so t never goes past either colour.
    t = qBound<qreal>(0, t, 1);
    const auto mix = [t](float a, float b) {
        return a + (b - a) * float(t);
    };
    // Both colours are converted to RGB first so they mix channel by channel, alpha included: red
    // 1.0 to 0.0 at t 0.25 gives 0.75.
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

QFont pickerFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    // Only size and weight are set; everything else comes from the default font.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

namespace DatePickerGlyphs {
namespace {
QRectF centredSquare(const QRectF &box, qreal size)
{
    // A square of the given size on the box's centre, whatever the box's shape.
    return QRectF(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
}

QPen strokePen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    // Round caps and joins soften the ends and the tip of each stroke.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
} // namespace

void drawChevron(QPainter &painter, const QRectF &box, qreal size, Chevron direction,
                 const QColor &color, qreal lineWidth, qreal rotationDegrees)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Origin at the box centre so the rotations turn the glyph in place.
    painter.translate(box.center());
    painter.rotate(rotationDegrees);
    // Drawn pointing down, then turned to the wanted direction.
    switch (direction) {
    case Chevron::Down:
        break;
    case Chevron::Up:
        painter.rotate(180);
        break;
    // With y pointing down, a quarter turn clockwise turns the downward point to the left, and -90
    // turns it to the right.
    case Chevron::Left:
        painter.rotate(90);
        break;
    case Chevron::Right:
        painter.rotate(-90);
        break;
    }
    // Pulled in by half the line width so the round caps stay within size: size 10 with width 2
    // gives half 4 and rise 2, strokes from (-4,-2) to (0,2) to (4,-2), which reach 5 with the
    // caps.
    const qreal half = size / 2 - lineWidth / 2;
    const qreal rise = half / 2;
    QPainterPath path;
    path.moveTo(-half, -rise);
    path.lineTo(0, rise);
    path.lineTo(half, -rise);
    painter.setPen(strokePen(color, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void drawCalendar(QPainter &painter, const QRectF &box, qreal size, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = centredSquare(box, size);
    // The line width scales with the glyph but never falls under one pixel: size 22 gives 2.
    const qreal line = qMax<qreal>(1.0, size / 11);
    // Inset by half a line at the sides and bottom so the stroke stays in the square, and lowered
    // by 14% of size to leave room for the rings above.
    const QRectF body = square.adjusted(line / 2, size * 0.14, -line / 2, -line / 2);
    painter.setPen(strokePen(color, line));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body, size * 0.16, size * 0.16);
    // The header band and the two binder rings.
    const qreal bandBottom = body.top() + body.height() * 0.3;
    painter.fillRect(QRectF(body.left(), body.top(), body.width(), bandBottom - body.top()), color);
    // Each ring runs from the square's top to one line into the body, 30% of the width in from its
    // side.
    painter.drawLine(QPointF(body.left() + body.width() * 0.3, square.top()),
                     QPointF(body.left() + body.width() * 0.3, body.top() + line));
    painter.drawLine(QPointF(body.right() - body.width() * 0.3, square.top()),
                     QPointF(body.right() - body.width() * 0.3, body.top() + line));
    // A few day dots.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal dot = size * 0.12;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Three columns at 25%, 50% and 75% of the width, and two rows at 33% and 69% of the
            // space below the band.
            const QPointF centre(body.left() + body.width() * (0.25 + 0.25 * column),
                                 bandBottom + (body.bottom() - bandBottom) * (0.33 + 0.36 * row));
            painter.drawEllipse(centre, dot / 2, dot / 2);
        }
    }
    painter.restore();
}

void drawKeyboard(QPainter &painter, const QRectF &box, qreal size, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = centredSquare(box, size);
    // Same stroke rule as the calendar, at a twelfth of the size: size 24 gives 2.
    const qreal line = qMax<qreal>(1.0, size / 12);
    // The body spans from 20% to 82% of the square's height.
    const QRectF body(square.left() + line / 2, square.top() + size * 0.2, size - line,
                      size * 0.62);
    painter.setPen(strokePen(color, line));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body, size * 0.12, size * 0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal key = size * 0.1;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Four keys across, at 20% to 80% of the width, in two rows at 30% and 52% of the
            // height.
            const QPointF centre(body.left() + body.width() * (0.2 + 0.2 * column),
                                 body.top() + body.height() * (0.3 + 0.22 * row));
            painter.drawRect(QRectF(centre.x() - key / 2, centre.y() - key / 2, key, key));
        }
    }
    // The space bar takes the middle 44% of the width at 72% of the height and is one key tall.
    painter.drawRect(QRectF(body.left() + body.width() * 0.28, body.top() + body.height() * 0.72,
                            body.width() * 0.44, key));
    painter.restore();
}
} // namespace DatePickerGlyphs
