/*
 * Shows a claim's reference number as a chip beside a caption; clicking the chip copies the
 * number. ClaimNumberLabel owns the chip and handles its click. copy() writes the number, checks
 * that it took and switches the chip to its copied look, and clearLater() switches it back after
 * the confirmation delay. sizeHint() and paintEvent() measure the text with the same font, so what
 * is painted fits the size reported.
 */
#include "claims/ClaimNumberLabel.h"

#include "ui/MonospacedDigits.h"

#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace {
QFont numberFont()
{
    // Monospaced digits keep the chip's width the same whichever digits the number has.
    return withMonospacedDigits(uiFont(ClaimNumberLabel::metrics().fontPixelSize, QFont::DemiBold));
}
} // namespace

ClaimNumberChip::ClaimNumberChip(const QString &refNo, QWidget *parent)
    : PaintedButton(parent)
    , m_refNo(refNo)
{
    setAccessibleName(QStringLiteral("复制单据编号 ") + refNo);
    setToolTip(QStringLiteral("点击复制单据编号"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Interaction changes repaint the chip, because its fill, border and symbol colour depend on
    // hover.
    connect(this, &PaintedButton::interactionChanged, this, qOverload<>(&QWidget::update));
}

void ClaimNumberChip::setCopied(bool copied)
{
    // A call that repeats the current state skips the tooltip reset and the repaint.
    if (copied == m_copied)
        return;
    m_copied = copied;
    setToolTip(copied ? QStringLiteral("已复制") : QStringLiteral("点击复制单据编号"));
    update();
}

QString ClaimNumberChip::symbolName() const
{
    return m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc");
}

QColor ClaimNumberChip::symbolColor() const
{
    // Copied comes before hovered, and hovered before the faded resting colour.
    if (m_copied)
        return Palette::success();
    if (isHovered())
        return Palette::accent();
    return Palette::withOpacity(Palette::secondaryText(),
                                ClaimNumberLabel::metrics().restSymbolOpacity);
}

QSize ClaimNumberChip::sizeHint() const
{
    const ClaimNumberLabelMetrics &m = ClaimNumberLabel::metrics();
    const int text = QFontMetrics(numberFont()).horizontalAdvance(m_refNo);
    // Padding on both sides, plus text, gap and symbol. For example, with text 60 wide and a
    // symbol extent of 12, the width is 8+60+6+12+8 = 94 and the height 22.
    return {2 * m.chipPaddingX + text + m.chipSpacing + symbolExtent(m.symbolPixelSize),
            m.chipHeight};
}

QPainterPath ClaimNumberChip::focusShape() const
{
    return Shapes::continuousRoundedRect(QRectF(rect()), ClaimNumberLabel::metrics().cornerRadius);
}

void ClaimNumberChip::paintEvent(QPaintEvent *)
{
    const ClaimNumberLabelMetrics &m = ClaimNumberLabel::metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const bool hovered = isHovered();
    if (hovered)
        painter.fillPath(Shapes::continuousRoundedRect(box, m.cornerRadius),
                         Palette::tint(PaletteRole::accent, m.hoverFillOpacity));
    painter.setPen(QPen(
        hovered ? Palette::tint(PaletteRole::accent, m.hoverBorderOpacity) : Palette::border(), 1));
    painter.drawPath(Shapes::innerStroke(box, m.cornerRadius, 1));
    painter.setFont(numberFont());
    painter.setPen(Palette::primaryText());
    const int text = QFontMetrics(numberFont()).horizontalAdvance(m_refNo);
    painter.drawText(QRectF(m.chipPaddingX, 0, text, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_refNo);
    const int extent = symbolExtent(m.symbolPixelSize);
    // The symbol starts after the text plus chipSpacing and is centred vertically, matching the
    // layout sizeHint() assumes.
    Symbol::paint(
        &painter,
        QRectF(m.chipPaddingX + text + m.chipSpacing, (box.height() - extent) / 2, extent, extent),
        symbolName(), symbolColor());
}

const ClaimNumberLabelMetrics &ClaimNumberLabel::metrics()
{
    // Built once on first use and shared by every chip and label.
    static const ClaimNumberLabelMetrics m;
    return m;
}

ClaimNumberLabel::ClaimNumberLabel(const QString &refNo, QWidget *parent)
    : QWidget(parent)
    , m_refNo(refNo)
    , m_chip(new ClaimNumberChip(refNo, this))
{
    const ClaimNumberLabelMetrics &m = metrics();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m.spacing);
    layout->addWidget(new PaletteLabel(QStringLiteral("单据编号"),
                                       roleColor(PaletteRole::secondaryText),
                                       uiFont(m.fontPixelSize), TextWrap::singleLine, this));
    layout->addWidget(m_chip);
    layout->addStretch();
    connect(m_chip, &QAbstractButton::clicked, this, &ClaimNumberLabel::copy);
}

bool ClaimNumberLabel::isCopied() const
{
    return m_chip->isCopied();
}

void ClaimNumberLabel::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Clearing first means the read-back below cannot match text left over from an earlier copy of
    // the same number.
    clipboard->clear();
    clipboard->setText(m_refNo);
    // The check mark appears only when the clipboard really holds the number afterwards.
    const bool copied = clipboard->text() == m_refNo;
    m_chip->setCopied(copied);
    if (copied)
        clearLater();
}

QCoro::Task<> ClaimNumberLabel::clearLater()
{
    // The coroutine is started without being awaited, so the widget can be destroyed during the
    // sleep; the guarded pointer then makes the late reset do nothing.
    QPointer<ClaimNumberLabel> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(metrics().confirmationMs));
    if (self)
        self->m_chip->setCopied(false);
}
