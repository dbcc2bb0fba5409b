/*
 * Draws one named symbol, tinted with a palette role's colour looked up at each paint, centred in
 * a fixed square frame; setting the same symbol or role again does not repaint.
 */
#include "ui/SymbolView.h"

#include "ui/Symbol.h"

#include <QPainter>

#include <algorithm>

SymbolView::SymbolView(const QString &symbol, PaletteRole role, int size, int frame,
                       QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_role(role)
    , m_size(size)
    , m_frame(std::max(size, frame))
{
    // The frame is never smaller than the symbol, so the default frame of 0 gives a square exactly
    // `size` wide; a 16 symbol in a 24 frame is drawn from (4, 4).
    setFixedSize(m_frame, m_frame);
    // Decoration: the text beside it says what it means.
    setAccessibleName(QString());
}

void SymbolView::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolView::setRole(PaletteRole role)
{
    if (m_role == role)
        return;
    m_role = role;
    update();
}

QSize SymbolView::sizeHint() const
{
    return {m_frame, m_frame};
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
    Symbol::paint(&painter, box, m_symbol, Palette::color(m_role));
}
