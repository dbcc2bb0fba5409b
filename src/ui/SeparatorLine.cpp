/*
 * Paints a rule of fixed thickness that fills its whole rect in the palette's border colour, as
 * wide as its layout allows.
 */
#include "ui/SeparatorLine.h"

#include "ui/Palette.h"

#include <QPainter>

SeparatorLine::SeparatorLine(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(metrics().thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

const SeparatorLineMetrics &SeparatorLine::metrics()
{
    static const SeparatorLineMetrics m;
    return m;
}

QSize SeparatorLine::sizeHint() const
{
    // Width 1 is only a floor; the Expanding policy lets layouts widen it.
    return {1, metrics().thickness};
}

void SeparatorLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::border());
}
