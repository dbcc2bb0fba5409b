/*
 * Shows plain text in a palette role's colour, looked up at each paint. Unelided, the label copies
 * that colour into its palette and hands painting to QLabel. Elided, it draws the text itself, cut
 * with an ellipsis to the contents width.
 */
#include "ui/RoleLabel.h"

#include <QPainter>

RoleLabel::RoleLabel(const QString &text, PaletteRole role, QWidget *parent)
    : QLabel(parent)
    , m_role(role)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

void RoleLabel::setRole(PaletteRole role)
{
    if (m_role == role)
        return;
    m_role = role;
    update();
}

void RoleLabel::setFontSpec(int pixelSize, QFont::Weight weight)
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    setFont(f);
}

void RoleLabel::setElided(bool elided)
{
    if (m_elided == elided)
        return;
    m_elided = elided;
    if (elided)
        setWordWrap(false);
    // An ignored width with a zero minimum lets layouts narrow the label below its text, which
    // paint then elides.
    setSizePolicy(elided ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                  sizePolicy().verticalPolicy());
    updateGeometry();
    update();
}

QSize RoleLabel::minimumSizeHint() const
{
    if (!m_elided)
        return QLabel::minimumSizeHint();
    return {0, QLabel::minimumSizeHint().height()};
}

void RoleLabel::paintEvent(QPaintEvent *event)
{
    const QColor ink = Palette::color(m_role);
    if (!m_elided) {
        // Setting the palette only when the colour differs keeps paint from changing it on every
        // pass.
        if (palette().color(QPalette::WindowText) != ink) {
            QPalette p = palette();
            p.setColor(QPalette::WindowText, ink);
            p.setColor(QPalette::Text, ink);
            setPalette(p);
        }
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(ink);
    painter.setFont(font());
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
}
