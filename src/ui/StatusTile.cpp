/*
 * Maps a claim's status to a symbol and label, then draws that symbol as a small square tile.
 * claimTileContent picks a composite name. statusSymbolParts splits that name into a base and a
 * badge. StatusTile holds the symbol, label and side length, and derives baseRect and badgeRect
 * from them and the shared metrics. All drawing goes through paintTile, so paintEvent and
 * delegates painting onto other devices take the same path. setSymbol and setTileSize only store
 * values and schedule a repaint, and ClaimTile recomputes its content on each setStatus.
 */
#include "ui/StatusTile.h"

#include "ui/Palette.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"
#include "ui/WholePixelClip.h"
#include "ui/WidgetAccessibility.h"

#include <QHash>
#include <QPainter>

StatusSymbolParts statusSymbolParts(const QString &symbol)
{
    // Names missing from this table, including plain ones like doc.text, come back as their own
    // base with an empty badge.
    static const QHash<QString, StatusSymbolParts> composites = {
        {QStringLiteral("doc.checkmark"), {QStringLiteral("doc"), QStringLiteral("checkmark")}},
        {QStringLiteral("doc.xmark"), {QStringLiteral("doc"), QStringLiteral("xmark")}},
        {QStringLiteral("doc.clock"), {QStringLiteral("doc"), QStringLiteral("clock")}},
        {QStringLiteral("doc.pencil"), {QStringLiteral("doc"), QStringLiteral("pencil")}},
        {QStringLiteral("doc.warning"),
         {QStringLiteral("doc"), QStringLiteral("exclamationmark.triangle")}},
        {QStringLiteral("calendar.clock"), {QStringLiteral("calendar"), QStringLiteral("clock")}},
        {QStringLiteral("calendar.xmark"), {QStringLiteral("calendar"), QStringLiteral("xmark")}},
        {QStringLiteral("calendar.checkmark"),
         {QStringLiteral("calendar"), QStringLiteral("checkmark")}},
    };
    return composites.value(symbol, StatusSymbolParts{symbol, QString()});
}

ClaimTileContent claimTileContent(ClaimStatus status, bool overLimit)
{
    // Built before the switch because the draft and submitted cases both return it.
    const ClaimTileContent overLimitTile{QStringLiteral("doc.warning"),
                                         QStringLiteral("提交时超出额度")};
    switch (status) {
    case ClaimStatus::draft:
        return overLimit ? overLimitTile
                         : ClaimTileContent{QStringLiteral("doc.text"), QStringLiteral("草稿")};
    case ClaimStatus::submitted:
        return overLimit ? overLimitTile
                         : ClaimTileContent{QStringLiteral("doc.clock"), QStringLiteral("审核中")};
    // From here on, overLimit is ignored.
    case ClaimStatus::changesRequested:
        return {QStringLiteral("doc.pencil"), QStringLiteral("待补件")};
    case ClaimStatus::approved:
        return {QStringLiteral("doc.checkmark"), QStringLiteral("已通过")};
    case ClaimStatus::rejected:
        return {QStringLiteral("doc.xmark"), QStringLiteral("未通过")};
    }
    // Reached only for a value outside the listed enumerators. It gives an empty symbol, which
    // Symbol::paint rejects as unknown, so the tile shows only its fill.
    return {};
}

StatusTile::StatusTile(const QString &symbol, qreal size, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    installWidgetAccessibility();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // setTileSize also fixes the widget's size from sizeHint, so the constructor needs no separate
    // setFixedSize.
    setTileSize(size);
    setSymbol(symbol, label);
}

const StatusTileMetrics &StatusTile::metrics()
{
    static const StatusTileMetrics m;
    return m;
}

void StatusTile::setSymbol(const QString &symbol, const QString &label)
{
    m_symbol = symbol;
    m_label = label;
    // The label serves as both the tooltip and the accessible name. An empty label leaves both
    // empty.
    setToolTip(label);
    setAccessibleName(label);
    update();
}

void StatusTile::setTileSize(qreal size)
{
    m_size = size;
    // sizeHint rounds up, so a 27.5 tile gets a 28×28 widget while the drawing stays at 27.5.
    setFixedSize(sizeHint());
    update();
}

QSize StatusTile::sizeHint() const
{
    const int side = qCeil(m_size);
    return {side, side};
}

QRectF StatusTile::baseRect() const
{
    // A centred square of 0.45 of the side. For a 40 tile this is an 18-wide rect at (11, 11).
    const qreal side = m_size * metrics().baseSymbol;
    return QRectF((m_size - side) / 2, (m_size - side) / 2, side, side);
}

QRectF StatusTile::badgeRect() const
{
    // Same lookup as paintTile, so callers asking about an unbadged symbol get an empty rect.
    if (statusSymbolParts(m_symbol).badge.isEmpty())
        return {};
    const StatusTileMetrics &m = metrics();
    // The diameter covers the badge symbol plus padding on both sides: 40 × (0.24 + 2 × 0.035) =
    // 12.4.
    const qreal diameter = m_size * (m.badgeSymbol + 2 * m.badgePadding);
    // Its lower right corner sits on the symbol's, then moves out a little.
    const QPointF corner =
        baseRect().bottomRight() + QPointF(m.badgeOffset.x(), m.badgeOffset.y()) * m_size;
    // For a 40 tile, the base's corner (29, 29) moves by (2.8, 2) to (31.8, 31). The circle then
    // spans from (19.4, 18.6) to that corner.
    return QRectF(corner.x() - diameter, corner.y() - diameter, diameter, diameter);
}

void StatusTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintTile(painter, QPointF());
}

void StatusTile::paintTile(QPainter &painter, const QPointF &origin) const
{
    const StatusTileMetrics &m = metrics();
    painter.save();
    clipToWholePixels(painter, origin, QSizeF(m_size, m_size));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile(0, 0, m_size, m_size);
    // The corner radius is a quarter of the side, and the fill is a faint accent tint.
    painter.fillPath(Shapes::continuousRoundedRect(tile, m_size * m.cornerRadius),
                     Palette::tint(PaletteRole::accent, m.fillOpacity));

    const StatusSymbolParts parts = statusSymbolParts(m_symbol);
    const QColor accent = Palette::accent();
    Symbol::paint(&painter, baseRect(), parts.base, accent);
    // An unbadged symbol stops here. The state saved above is restored first, so the caller's
    // painter is left as it was.
    if (parts.badge.isEmpty()) {
        painter.restore();
        return;
    }
    const QRectF badge = badgeRect();
    // The disc is painted twice. An opaque surface fill first hides the part of the base symbol
    // beneath it, then the faint accent tint is laid over that disc.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::surface());
    painter.drawEllipse(badge);
    painter.setBrush(Palette::tint(PaletteRole::accent, m.badgeTintOpacity));
    painter.drawEllipse(badge);
    // Insetting by the padding leaves the badge symbol at badgeSymbol of the side: 9.6 for a 40
    // tile.
    const qreal inset = m_size * m.badgePadding;
    Symbol::paint(&painter, badge.adjusted(inset, inset, -inset, -inset), parts.badge, accent);
    painter.restore();
}

// claimTileContent runs twice because the base constructor needs both the symbol and the label
// before this body runs.
ClaimTile::ClaimTile(ClaimStatus status, bool overLimit, qreal size, QWidget *parent)
    : StatusTile(claimTileContent(status, overLimit).symbol, size,
                 claimTileContent(status, overLimit).label, parent)
{
}

void ClaimTile::setStatus(ClaimStatus status, bool overLimit)
{
    const ClaimTileContent content = claimTileContent(status, overLimit);
    setSymbol(content.symbol, content.label);
}
