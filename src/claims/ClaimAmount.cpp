/*
 * Works out and draws a claim's HKD amount. The free functions choose the text (the receipt value
 * or the effective amount) and whether the orange warning mark applies. ClaimAmount sizes itself
 * from that text and mark and paints through its static paint(), which a list delegate can call
 * with the same arguments to get the same result. Font size and spacing come from one shared
 * metrics object, so naturalWidth, sizeHint and paint all measure with the same font.
 */
#include "claims/ClaimAmount.h"

#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "ui/MonospacedDigits.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Symbol.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
QFont amountFont(bool bold)
{
    return ClaimAmount::font(bold);
}

const QString markSymbol = QStringLiteral("exclamationmark.triangle");
} // namespace

QString claimAmountText(const Claim &claim, bool receipt)
{
    return formatHKD(receipt ? claim.hkdAmount() : effectiveHKDAmount(claim));
}

bool claimAmountMarked(const Claim &claim, const ClaimAmountOptions &options)
{
    // The mark needs marks on, receipt off, and an effective amount strictly below the HKD value.
    // In receipt mode the text is the receipt value, so it never carries a mark.
    return options.marks && !options.receipt && effectiveHKDAmount(claim) < claim.hkdAmount();
}

QFont ClaimAmount::font(bool bold)
{
    return withMonospacedDigits(
        uiFont(metrics().fontPixelSize, bold ? QFont::DemiBold : QFont::Normal));
}

const ClaimAmountMetrics &ClaimAmount::metrics()
{
    // One instance, built on first use and shared by every measurement and paint.
    static const ClaimAmountMetrics m;
    return m;
}

ClaimAmount::ClaimAmount(const Claim &claim, ClaimAmountOptions options, QWidget *parent)
    : QWidget(parent)
    , m_claim(claim)
    , m_options(options)
{
    // With a width the column is fixed both ways; without one the width follows sizeHint.
    setSizePolicy(options.width ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void ClaimAmount::setClaim(const Claim &claim)
{
    m_claim = claim;
    // The text and the mark can both change with the claim, so the size hint is renewed before
    // repainting.
    setAccessibleName(text());
    updateGeometry();
    update();
}

int ClaimAmount::naturalWidth(const QString &text, bool marked, bool bold)
{
    const ClaimAmountMetrics &m = metrics();
    const int textWidth = QFontMetrics(amountFont(bold)).horizontalAdvance(text);
    // For example, a 60-pixel text with the mark takes 60 + symbolExtent(13) + 6 pixels.
    return textWidth + (marked ? symbolExtent(m.markPixelSize) + m.spacing : 0);
}

void ClaimAmount::paint(QPainter &painter, const QRectF &rect, const QString &text, bool marked,
                        bool bold)
{
    const ClaimAmountMetrics &m = metrics();
    painter.save();
    const QFont font = amountFont(bold);
    painter.setFont(font);
    painter.setPen(Palette::primaryText());
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, text);
    if (marked) {
        // The mark goes left of the right-aligned text. Its right edge is the rect's right edge
        // less the text width and the spacing, and it is centred on the rect's vertical middle.
        const qreal textWidth = QFontMetrics(font).horizontalAdvance(text);
        const int extent = symbolExtent(m.markPixelSize);
        const QRectF mark(rect.right() - textWidth - m.spacing - extent,
                          rect.center().y() - extent / 2.0, extent, extent);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbol::paint(&painter, mark, markSymbol, Palette::systemOrange());
    }
    painter.restore();
}

QSize ClaimAmount::sizeHint() const
{
    const int natural = naturalWidth(text(), isMarked(), m_options.bold);
    const int height = QFontMetrics(amountFont(m_options.bold)).height();
    // A negative fixed width is clamped to 0. The height is the font's line height, whatever the
    // width.
    return {m_options.width ? std::max(*m_options.width, 0) : natural, height};
}

void ClaimAmount::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), text(), isMarked(), m_options.bold);
}
