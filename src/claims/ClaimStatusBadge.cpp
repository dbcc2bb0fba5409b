/*
 * Maps each claim status to a title and a palette role, and draws that title as a capsule in two
 * ways that share one geometry. The widget is a label that fills the rounded capsule behind its
 * own text. The static badgeSize() and paint() rebuild the same box and colours without a widget,
 * for callers that draw rows themselves. All sizes come from one shared metrics object.
 */
#include "claims/ClaimStatusBadge.h"

#include "ui/TextMeasures.h"

#include <QFontMetrics>
#include <QPainter>

ClaimStatusLook claimStatusLook(ClaimStatus status)
{
    switch (status) {
    case ClaimStatus::draft:
        return {QStringLiteral("草稿"), PaletteRole::secondaryText};
    case ClaimStatus::submitted:
        return {QStringLiteral("审核中"), PaletteRole::accent};
    case ClaimStatus::changesRequested:
        return {QStringLiteral("待补件"), PaletteRole::warning};
    case ClaimStatus::approved:
        return {QStringLiteral("已通过"), PaletteRole::success};
    case ClaimStatus::rejected:
        return {QStringLiteral("未通过"), PaletteRole::danger};
    }
    // Reached only for a value outside the enum: an empty title in the secondary text colour.
    return {QString(), PaletteRole::secondaryText};
}

const ClaimStatusBadgeMetrics &ClaimStatusBadge::metrics()
{
    // A function-local static, so it is built once on the first call and shared by every badge and
    // by paint().
    static const ClaimStatusBadgeMetrics m;
    return m;
}

ClaimStatusBadge::ClaimStatusBadge(ClaimStatus status, QWidget *parent)
    : PaletteLabel(claimStatusLook(status).title, ColorSource(),
                   uiFont(metrics().fontPixelSize, QFont::Medium), TextWrap::singleLine, parent)
    , m_status(status)
{
    const ClaimStatusBadgeMetrics &m = metrics();
    // The source reads m_status each time it is asked, so setStatus() needs no new source.
    setColorSource([this] { return Palette::color(claimStatusLook(m_status).role); });
    setContentsMargins(m.paddingX, m.paddingY, m.paddingX, m.paddingY);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(claimStatusLook(status).title);
}

void ClaimStatusBadge::setStatus(ClaimStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    setText(claimStatusLook(status).title);
    setAccessibleName(claimStatusLook(status).title);
    // A new title changes the width that sizeHint() reports, so the layout has to ask again.
    updateGeometry();
    update();
}

QSize ClaimStatusBadge::badgeSize(ClaimStatus status)
{
    const ClaimStatusBadgeMetrics &m = metrics();
    const QFont font = uiFont(m.fontPixelSize, QFont::Medium);
    // The width is the title's advance plus 2 × 10 padding and the height is the line height plus
    // 2 × 4. A 36-pixel title gives a box 56 wide and 8 taller than the font's height.
    return {TextMeasures::horizontalAdvance(font, claimStatusLook(status).title) + 2 * m.paddingX,
            QFontMetrics(font).height() + 2 * m.paddingY};
}

void ClaimStatusBadge::paint(QPainter &painter, QPointF topLeft, ClaimStatus status)
{
    const ClaimStatusBadgeMetrics &m = metrics();
    const ClaimStatusLook look = claimStatusLook(status);
    const QRectF box(topLeft, QSizeF(badgeSize(status)));
    const QColor color = Palette::color(look.role);
    // Save and restore leave the caller's pen, brush and font as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(color, m.fillOpacity));
    // A corner radius of half the height makes both ends fully round.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(uiFont(m.fontPixelSize, QFont::Medium));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, look.title);
    painter.restore();
}

QSize ClaimStatusBadge::sizeHint() const
{
    // Never narrower than the label needs: the title is never cut.
    return badgeSize(m_status).expandedTo(PaletteLabel::sizeHint());
}

void ClaimStatusBadge::paintEvent(QPaintEvent *event)
{
    {
        const QRectF box(rect());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(color(), metrics().fillOpacity));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
    PaletteLabel::paintEvent(event);
}
