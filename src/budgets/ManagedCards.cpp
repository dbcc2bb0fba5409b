/*
 * Builds the clickable cards for managed budgets and groups, which draw their own name, status and
 * deadline text with QPainter; only the usage bar is a child widget. PaintedSymbolLine and
 * PaintedParagraph measure their text when built and cache elided or wrapped results. Each card's
 * heightForWidth, sizeHint, resizeEvent, paintEvent and accessibleParts repeat the same layout
 * sums, so a change to one must be mirrored in the others. ManagedGroupCard places a
 * ManagedGroupHeading above ManagedBudgetTiles two to a row, and a budget outside any group gets a
 * ManagedBudgetCard. Clicks reach the caller's open callbacks through QAbstractButton::clicked,
 * and each card carries a "budget:" or "group:" focus key.
 */
#include "budgets/ManagedCards.h"

#include "budgets/BudgetCards.h"
#include "budgets/BudgetDrafts.h"
#include "claims/ClaimAllowance.h"
#include "model/BudgetRules.h"
#include "ui/AllowanceProgress.h"
#include "ui/Headings.h"
#include "ui/KeptFocus.h"
#include "ui/Panel.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

// Sizes used only by the cards in this file: budgetBarHeight is for a standalone
// ManagedBudgetCard, tileBarHeight for the smaller tiles inside a group card.
struct ManagedCardMetrics {
    int textPixelSize = 12;
    qreal cardRadius = 16;
    qreal headingRadius = 12;
    int headingInset = 10;
    int headingSpacing = 12;
    int budgetBarHeight = 12;
    int tileBarHeight = 8;
};

const ManagedCardMetrics &cardMetrics()
{
    // One function-local instance, built on the first call, shared by all callers.
    static const ManagedCardMetrics m;
    return m;
}

// A budget's or group's name after its symbol, as the name labels draw it.
PaintedSymbolLine nameLine(const QString &name, int size, HeadingTitleStyle style)
{
    const BudgetLabelMetrics &m = BudgetNameLabel::metrics();
    return {headingTitleSymbol(style),          name,
            headingTitleColor(style),           uiFont(size, QFont::DemiBold),
            symbolExtent(size * m.symbolScale), m.spacing};
}

// The symbol is as tall as the status font's pixel size, and the gap is the default
// SymbolLabelParts spacing.
PaintedSymbolLine statusLine(const Budget &budget)
{
    const BudgetStatus status = budgetStatus(budget);
    const QFont font = uiFont(BudgetStatusLabel::metrics().fontPixelSize);
    return {status.symbol,
            status.text,
            roleColor(status.color),
            font,
            symbolExtent(font.pixelSize()),
            SymbolLabelParts{}.spacing};
}

PaintedParagraph secondaryParagraph(const QString &text)
{
    return {text, roleColor(PaletteRole::secondaryText), uiFont(cardMetrics().textPixelSize)};
}

// The arrow in a card's corner: secondary text, lit up in the accent while
// the card is hovered or pressed.
void paintArrow(QPainter &painter, const InteractiveSurface *surface, int right, int centreY)
{
    // The colour moves from secondary text toward the accent as the surface's activeLevel rises.
    const int side = SurfaceArrow::metrics().symbolSize;
    const QColor color =
        Palette::mix(Palette::secondaryText(), Palette::accent(), surface->activeLevel());
    // A square of the arrow's symbol size, its right edge on `right` and centred vertically on
    // centreY.
    Symbol::paint(&painter, QRectF(right - side, centreY - side / 2.0, side, side),
                  u"arrow.right"_s, color);
}

int arrowSide()
{
    return SurfaceArrow::metrics().symbolSize;
}

int barHeight(const AllowanceProgress *bar)
{
    // Rounded up so integer geometry never cuts off a fractional bar: a height of 7.5 gives 8.
    return qCeil(bar->barHeight());
}

// A panel's face: the surface colour with a thin border.
void paintPanelFace(QPainter &painter, const QRect &rect)
{
    const PanelMetrics &m = Panel::metrics();
    Shapes::paintFace(painter, QRectF(rect), m.cornerRadius, Palette::surface(), Palette::border(),
                      m.borderWidth);
}

AllowanceProgress *usageBar(const BudgetUsage::Figures &figures, const Decimal &total, qreal height,
                            bool isGroup, QWidget *parent)
{
    auto *bar = new AllowanceProgress(parent);
    bar->setGroup(isGroup);
    bar->setBarHeight(height);
    bar->setShowsOverflow(true);
    // Approved and waiting figures against the total; the third amount is always zero here.
    bar->setAmounts({figures.approved, total, Decimal(0), figures.waiting});
    // Clicks on the bar belong to the card.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    return bar;
}

// An accessibility entry for text that is painted rather than held by a child label.
PaintedRowPart staticPart(const QString &text, const QRect &rect)
{
    PaintedRowPart part;
    part.role = QAccessible::StaticText;
    part.name = text;
    part.rect = rect;
    return part;
}

// A budget's figures against its total; none without a total.
std::optional<ManagedBudgetUsage> usageOf(const BudgetUsage &usage, const Budget &budget)
{
    // With no total there is no bar; ManagedBudgetCard then paints a no-total paragraph in the
    // bar's place.
    if (!budget.total)
        return std::nullopt;
    return ManagedBudgetUsage{usage.of(budget.id), *budget.total};
}

} // namespace

// --- PaintedSymbolLine ---

PaintedSymbolLine::PaintedSymbolLine(QString symbol, QString text, ColorSource color,
                                     const QFont &font, int symbolExtent, int spacing)
    : m_symbol(std::move(symbol))
    , m_text(std::move(text))
    , m_color(std::move(color))
    , m_font(font)
    , m_extent(symbolExtent)
    , m_spacing(spacing)
{
    // Height is the taller of symbol and text line; the natural width adds one pixel to the text
    // advance only when there is text, so symbol 16, spacing 6 and an advance of 40 give 63.
    const QFontMetrics metrics(m_font);
    m_lineHeight = metrics.height();
    m_height = std::max(m_extent, m_lineHeight);
    m_naturalWidth =
        m_extent + m_spacing + (m_text.isEmpty() ? 0 : metrics.horizontalAdvance(m_text) + 1);
}

void PaintedSymbolLine::place(const QRectF &row, int extent, int line, int spacing, QRectF &symbol,
                              QRectF &text)
{
    // The symbol sits on the middle of the line; the shorter of symbol and
    // text is moved down to meet the other.
    const int box = std::max(extent, line);
    symbol = QRectF(row.left(), row.top() + (box - extent) / 2.0, extent, extent);
    const int textTop = std::max(0, (extent - line) / 2);
    text = QRectF(row.left() + extent + spacing, row.top() + textTop,
                  row.width() - extent - spacing, line);
}

void PaintedSymbolLine::paint(QPainter &painter, QPoint topLeft, int width) const
{
    // The colour is read on each paint, and a null ColorSource falls back to primary text.
    const QColor color = m_color ? m_color() : Palette::primaryText();
    QRectF symbol, text;
    place(QRectF(topLeft, QSizeF(width, m_height)), m_extent, m_lineHeight, m_spacing, symbol,
          text);
    Symbol::paint(&painter, symbol, m_symbol, color);
    const int textWidth = int(text.width());
    // With no text or no room left after the symbol, only the symbol is drawn.
    if (textWidth <= 0 || m_text.isEmpty())
        return;
    // The elided string is cached per width and rebuilt only when the text width changes, so
    // repaints at one size skip the elision.
    if (m_elidedWidth != textWidth) {
        m_elidedWidth = textWidth;
        m_elided = QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, textWidth);
    }
    painter.setFont(m_font);
    painter.setPen(color);
    painter.drawText(text.toRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_elided);
}

// --- PaintedParagraph ---

PaintedParagraph::PaintedParagraph(QString text, ColorSource color, const QFont &font)
    : m_text(std::move(text))
    , m_color(std::move(color))
    , m_font(font)
{
    // Laid out once on a line of its own: the height of a line depends on
    // the fonts its characters fall back to, not only on the font asked for.
    const QRect line =
        QFontMetrics(m_font).boundingRect(QRect(0, 0, INT_MAX / 2, INT_MAX / 2),
                                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
    m_lineHeight = line.height();
    // On an effectively unbounded rectangle nothing wraps, so this width is the text on one line;
    // an empty text reports zero width.
    m_naturalWidth = m_text.isEmpty() ? 0 : line.width() + 1;
}

// For example, a natural width of 120 returns the single line height at width 200, while width 80
// lays out the wrapped text and caches its height for 80.
int PaintedParagraph::heightForWidth(int width) const
{
    // Most texts fit on one line, which needs no layout.
    if (m_text.isEmpty() || m_naturalWidth <= width)
        return m_lineHeight;
    // Only the last width asked for is cached; alternating widths re-measure each time.
    if (m_measuredWidth != width) {
        m_measuredWidth = width;
        m_measuredHeight =
            QFontMetrics(m_font)
                .boundingRect(QRect(0, 0, std::max(1, width), INT_MAX / 2),
                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text)
                .height();
    }
    return m_measuredHeight;
}

void PaintedParagraph::paint(QPainter &painter, const QRect &box) const
{
    painter.setFont(m_font);
    painter.setPen(m_color ? m_color() : Palette::primaryText());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
}

// --- PaintedBudgetSurface ---

PaintedBudgetSurface::PaintedBudgetSurface(qreal cornerRadius, const QString &name,
                                           int namePixelSize, const Budget &budget,
                                           std::optional<ManagedBudgetUsage> usage, int barHeight,
                                           QWidget *parent)
    : InteractiveSurface(cornerRadius, true, parent)
    , m_name(nameLine(name, namePixelSize, HeadingTitleStyle::budget))
    , m_status(statusLine(budget))
    , m_deadline(secondaryParagraph(deadlineText(budget)))
{
    setAccessibleName(name);
    setAccessibleDescription(budgetCardDescription(budget));
    // Height-for-width lets layouts ask heightForWidth, since wrapped deadline text grows taller
    // as the card narrows.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A bar exists only when usage was passed, that is, when the budget has a total.
    if (usage)
        m_progress = usageBar(usage->figures, usage->total, barHeight, false, this);
}

// Serves tiles: the rectangles repeat ManagedBudgetTile's layout with tile metrics, and
// ManagedBudgetCard replaces this with its own.
QList<PaintedRowPart> PaintedBudgetSurface::accessibleParts() const
{
    // The tile's layout: the status under the name row, the deadline at
    // the bottom.
    const BudgetTileMetrics &m = BudgetTile::metrics();
    const int inner = width() - 2 * m.padding;
    const int header = std::max(m_name.height(), arrowSide());
    const int deadline = m_deadline.heightForWidth(inner);
    return {staticPart(m_status.text(),
                       QRect(m.padding, m.padding + header + m.spacing, inner, m_status.height())),
            staticPart(m_deadline.text(),
                       QRect(m.padding, height() - m.padding - deadline, inner, deadline))};
}

// --- ManagedBudgetTile ---

ManagedBudgetTile::ManagedBudgetTile(const QString &name, const Budget &budget,
                                     std::optional<ManagedBudgetUsage> usage, QWidget *parent)
    : PaintedBudgetSurface(BudgetTile::metrics().cornerRadius, name,
                           BudgetTile::metrics().namePixelSize, budget, std::move(usage),
                           cardMetrics().tileBarHeight, parent)
    , m_budgetID(budget.id)
{
}

int ManagedBudgetTile::headerHeight() const
{
    return std::max(m_name.height(), arrowSide());
}

// Padding, header, status, optional bar, deadline and padding with spacing between: padding 12,
// header 20, spacing 8, status 16, bar 8 and deadline 16 give 12+20+8+16+8+8+8+16+12 = 108.
int ManagedBudgetTile::heightForWidth(int width) const
{
    const BudgetTileMetrics &m = BudgetTile::metrics();
    int height = m.padding + headerHeight() + m.spacing + m_status.height();
    if (m_progress)
        height += m.spacing + barHeight(m_progress);
    return height + m.spacing + m_deadline.heightForWidth(width - 2 * m.padding) + m.padding;
}

// The widest of name plus arrow, status and deadline, with padding on both sides.
QSize ManagedBudgetTile::sizeHint() const
{
    const BudgetTileMetrics &m = BudgetTile::metrics();
    // Wide enough for every line unbroken.
    const int width =
        2 * m.padding + std::max({m_name.naturalWidth() + m.spacing + arrowSide(),
                                  m_status.naturalWidth(), m_deadline.naturalWidth()});
    return {width, heightForWidth(width)};
}

void ManagedBudgetTile::resizeEvent(QResizeEvent *event)
{
    PaintedBudgetSurface::resizeEvent(event);
    if (!m_progress)
        return;
    const BudgetTileMetrics &m = BudgetTile::metrics();
    // The bar sits under the status, in the same order heightForWidth adds them.
    const int top = m.padding + headerHeight() + m.spacing + m_status.height() + m.spacing;
    m_progress->setGeometry(m.padding, top, width() - 2 * m.padding, barHeight(m_progress));
}

void ManagedBudgetTile::paintEvent(QPaintEvent *)
{
    const BudgetTileMetrics &m = BudgetTile::metrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A translucent page-coloured card with a border, under the content.
    Shapes::paintFace(painter, QRectF(rect()), m.cornerRadius,
                      Palette::tint(PaletteRole::background, m.fillOpacity), Palette::border(),
                      m.borderWidth);

    const int inner = width() - 2 * m.padding;
    const int header = headerHeight();
    // The name is centred in the header row and stops short of the spacing and arrow at the right.
    m_name.paint(painter, QPoint(m.padding, m.padding + (header - m_name.height()) / 2),
                 inner - m.spacing - arrowSide());
    paintArrow(painter, this, width() - m.padding, m.padding + header / 2);
    const int statusTop = m.padding + header + m.spacing;
    m_status.paint(painter, QPoint(m.padding, statusTop), inner);
    // The deadline keeps to the bottom of a tile taller than its content.
    const int deadlineHeight = m_deadline.heightForWidth(inner);
    m_deadline.paint(
        painter, QRect(m.padding, height() - m.padding - deadlineHeight, inner, deadlineHeight));
}

// --- ManagedBudgetCard ---

ManagedBudgetCard::ManagedBudgetCard(const BudgetUsage &usage, const Budget &budget,
                                     std::function<void()> open, QWidget *parent)
    : PaintedBudgetSurface(cardMetrics().cardRadius, budget.name,
                           BudgetCardHeader::metrics().namePixelSize, budget,
                           usageOf(usage, budget), cardMetrics().budgetBarHeight, parent)
{
    // Lets the list find this card again by the budget's id after a rebuild.
    setFocusKey(this, u"budget:"_s + budget.id.toString(QUuid::WithoutBraces));
    // Without a bar the no-total paragraph fills the usage slot, and the accessible description
    // set by the base constructor is replaced to include it.
    if (!m_progress) {
        m_noTotal = secondaryParagraph(u"未设总额"_s);
        setAccessibleDescription(m_status.text() + u"，"_s + m_noTotal.text() + u"，"_s +
                                 m_deadline.text());
    }
    // The callback is moved into the slot, and an empty function makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [open = std::move(open)] {
        if (open)
            open();
    });
}

// The status is placed at the right of the header before the arrow, its width capped to the inner
// width; then the no-total text, if any, and the deadline follow as in paintEvent.
QList<PaintedRowPart> ManagedBudgetCard::accessibleParts() const
{
    const PanelMetrics &m = Panel::metrics();
    const int inner = width() - 2 * m.padding;
    const int header = headerHeight();
    const int statusWidth = std::min(m_status.naturalWidth(), inner);
    QList<PaintedRowPart> parts{
        staticPart(m_status.text(), QRect(width() - m.padding - arrowSide() - statusWidth,
                                          m.padding, statusWidth, header))};
    int top = m.padding + header + m.spacing;
    const int usage = usageHeight(inner);
    if (!m_progress)
        parts.append(staticPart(m_noTotal.text(), QRect(m.padding, top, inner, usage)));
    top += usage + m.spacing;
    parts.append(staticPart(m_deadline.text(),
                            QRect(m.padding, top, inner, m_deadline.heightForWidth(inner))));
    return parts;
}

int ManagedBudgetCard::headerHeight() const
{
    // The header row holds name, status and arrow side by side, so it is as tall as the tallest.
    return std::max({m_name.height(), m_status.height(), arrowSide()});
}

// The usage slot is the bar, or without one the wrapped no-total paragraph.
int ManagedBudgetCard::usageHeight(int innerWidth) const
{
    return m_progress ? barHeight(m_progress) : m_noTotal.heightForWidth(innerWidth);
}

// With padding 16, header 22, spacing 10, bar 12 and deadline 16: 16+22+10+12+10+16+16 = 102.
int ManagedBudgetCard::heightForWidth(int width) const
{
    const PanelMetrics &m = Panel::metrics();
    const int inner = width - 2 * m.padding;
    return m.padding + headerHeight() + m.spacing + usageHeight(inner) + m.spacing +
           m_deadline.heightForWidth(inner) + m.padding;
}

// Wide enough for name, status and arrow on one row with header spacing between, or for the widest
// lower line.
QSize ManagedBudgetCard::sizeHint() const
{
    const PanelMetrics &m = Panel::metrics();
    const int spacing = BudgetCardHeader::metrics().spacing;
    // Wide enough for every line unbroken.
    const int width =
        2 * m.padding +
        std::max({m_name.naturalWidth() + spacing + m_status.naturalWidth() + spacing + arrowSide(),
                  m_noTotal.naturalWidth(), m_deadline.naturalWidth()});
    return {width, heightForWidth(width)};
}

void ManagedBudgetCard::resizeEvent(QResizeEvent *event)
{
    PaintedBudgetSurface::resizeEvent(event);
    if (!m_progress)
        return;
    const PanelMetrics &m = Panel::metrics();
    // The bar goes directly under the header row, matching the usage slot in heightForWidth.
    m_progress->setGeometry(m.padding, m.padding + headerHeight() + m.spacing,
                            width() - 2 * m.padding, barHeight(m_progress));
}

void ManagedBudgetCard::paintEvent(QPaintEvent *)
{
    const PanelMetrics &m = Panel::metrics();
    const int spacing = BudgetCardHeader::metrics().spacing;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPanelFace(painter, rect());

    const int inner = width() - 2 * m.padding;
    const int header = headerHeight();
    // The name takes what it needs and gives way to the status and arrow
    // when the card is narrow.
    const int statusWidth = std::min(m_status.naturalWidth(), inner);
    // Inner 300, status 80, spacing 8 and arrow 16 leave 188 for the name: a 120-wide name keeps
    // 120, a 250-wide one is elided to 188, and an inner width of 100 gives 0.
    const int nameWidth =
        std::clamp(inner - statusWidth - 2 * spacing - arrowSide(), 0, m_name.naturalWidth());
    m_name.paint(painter, QPoint(m.padding, m.padding + (header - m_name.height()) / 2), nameWidth);
    // The status starts right after the name's painted width and takes what remains before the
    // arrow.
    m_status.paint(
        painter,
        QPoint(m.padding + nameWidth + spacing, m.padding + (header - m_status.height()) / 2),
        std::max(0, inner - nameWidth - 2 * spacing - arrowSide()));
    paintArrow(painter, this, width() - m.padding, m.padding + header / 2);

    int top = m.padding + header + m.spacing;
    const int usage = usageHeight(inner);
    // The no-total paragraph is painted only when there is no bar; otherwise the bar child covers
    // this slot.
    if (!m_progress)
        m_noTotal.paint(painter, QRect(m.padding, top, inner, usage));
    top += usage + m.spacing;
    m_deadline.paint(painter, QRect(m.padding, top, inner, m_deadline.heightForWidth(inner)));
}

// --- ManagedGroupHeading ---

ManagedGroupHeading::ManagedGroupHeading(const BudgetGroup &group,
                                         const BudgetUsage::Figures &figures, QWidget *parent)
    : InteractiveSurface(cardMetrics().headingRadius, false, parent)
    , m_name(
          nameLine(group.name, BudgetCardHeader::metrics().namePixelSize, HeadingTitleStyle::group))
{
    // Not height-for-width: the heading's height comes from fixedHeight and does not change with
    // width.
    setAccessibleName(group.name + u"，打开预算组"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A group bar always has a total, group.total, and its figures are summed over the group's
    // budgets.
    m_progress =
        usageBar(figures, group.total, ClaimAllowanceSummaryArguments{}.barHeight, true, this);
}

int ManagedGroupHeading::rowHeight() const
{
    return std::max(m_name.height(), arrowSide());
}

// Inset above and below, the name row, heading spacing, and the bar with ClaimAllowanceSummary's
// vertical margin on both sides.
int ManagedGroupHeading::fixedHeight() const
{
    const ManagedCardMetrics &m = cardMetrics();
    return 2 * m.headingInset + rowHeight() + m.headingSpacing +
           2 * ClaimAllowanceSummary::metrics().marginY + barHeight(m_progress);
}

QSize ManagedGroupHeading::sizeHint() const
{
    const ManagedCardMetrics &m = cardMetrics();
    const int width = 2 * m.headingInset + m_name.naturalWidth() +
                      BudgetCardHeader::metrics().spacing + arrowSide();
    return {width, fixedHeight()};
}

void ManagedGroupHeading::resizeEvent(QResizeEvent *event)
{
    InteractiveSurface::resizeEvent(event);
    const ManagedCardMetrics &m = cardMetrics();
    // The bar starts one marginY under the row and spacing, leaving the other marginY below as
    // fixedHeight counts it.
    m_progress->setGeometry(m.headingInset,
                            m.headingInset + rowHeight() + m.headingSpacing +
                                ClaimAllowanceSummary::metrics().marginY,
                            width() - 2 * m.headingInset, barHeight(m_progress));
}

void ManagedGroupHeading::paintEvent(QPaintEvent *)
{
    const ManagedCardMetrics &m = cardMetrics();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int inner = width() - 2 * m.headingInset;
    const int row = rowHeight();
    // The name is drawn at its natural width, or less when the heading is too narrow for it,
    // spacing and arrow.
    m_name.paint(
        painter, QPoint(m.headingInset, m.headingInset + (row - m_name.height()) / 2),
        std::min(m_name.naturalWidth(), inner - BudgetCardHeader::metrics().spacing - arrowSide()));
    paintArrow(painter, this, width() - m.headingInset, m.headingInset + row / 2);
}

// --- ManagedGroupCard ---

ManagedGroupCard::ManagedGroupCard(const BudgetUsage &usage, const BudgetGroup &group,
                                   const QList<Budget> &budgets, std::function<void()> openGroup,
                                   std::function<void(QUuid)> open, QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The set of the group's budget ids, so usage.of sums figures over all of them at once.
    const QSet<QUuid> ids(group.budgetIDs.cbegin(), group.budgetIDs.cend());
    m_heading = new ManagedGroupHeading(group, usage.of(ids), this);
    // The list finds the card the keyboard was on again after a rebuild.
    setFocusKey(m_heading, u"group:"_s + group.id.toString(QUuid::WithoutBraces));
    connect(m_heading, &QAbstractButton::clicked, this, [openGroup = std::move(openGroup)] {
        if (openGroup)
            openGroup();
    });
    for (const Budget &budget : budgets) {
        // Tiles show the budget name shortened against the group's name.
        auto *tile = new ManagedBudgetTile(BudgetDrafts::shortBudgetName(budget.name, group.name),
                                           budget, usageOf(usage, budget), this);
        setFocusKey(tile, u"budget:"_s + budget.id.toString(QUuid::WithoutBraces));
        // `open` is copied into each tile's slot, as every tile shares it; `openGroup` above
        // serves one heading and is moved.
        connect(tile, &QAbstractButton::clicked, this, [open, id = budget.id] {
            if (open)
                open(id);
        });
        m_tiles.append(tile);
    }
}

// Splits the grid width between two columns, the right taking any odd pixel: width 400, padding 16
// and spacing 12 give cells 356, so 178 and 178; cells 357 give 178 and 179.
std::pair<int, int> ManagedGroupCard::tileWidths(int width) const
{
    const int inner = width - 2 * Panel::metrics().padding;
    const int cells = std::max(0, inner - BudgetTileGrid::metrics().spacing);
    return {cells / 2, cells - cells / 2};
}

// A row is as tall as the taller of its two tiles, each measured at its own column width; a lone
// last tile sets the row by itself.
int ManagedGroupCard::rowHeight(qsizetype row, int width) const
{
    const auto [left, right] = tileWidths(width);
    int height = m_tiles.at(2 * row)->heightForWidth(left);
    if (2 * row + 1 < m_tiles.size())
        height = std::max(height, m_tiles.at(2 * row + 1)->heightForWidth(right));
    return height;
}

int ManagedGroupCard::heightForWidth(int width) const
{
    const PanelMetrics &m = Panel::metrics();
    int height = m.padding + m_heading->fixedHeight() + m.padding;
    // Rows round up, so 3 tiles make 2 rows; the spacing under the heading and between rows is
    // added only when there are tiles.
    const qsizetype rows = (m_tiles.size() + 1) / 2;
    if (rows > 0)
        height += m.spacing + (rows - 1) * BudgetTileGrid::metrics().spacing;
    for (qsizetype row = 0; row < rows; ++row)
        height += rowHeight(row, width);
    return height;
}

QSize ManagedGroupCard::sizeHint() const
{
    const PanelMetrics &m = Panel::metrics();
    // Wide enough for the heading, or for the widest tile twice with grid spacing, whichever is
    // more.
    int width = m_heading->sizeHint().width();
    for (const ManagedBudgetTile *tile : m_tiles)
        width = std::max(width, 2 * tile->sizeHint().width() + BudgetTileGrid::metrics().spacing);
    width += 2 * m.padding;
    return {width, heightForWidth(width)};
}

void ManagedGroupCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const PanelMetrics &m = Panel::metrics();
    const int inner = width() - 2 * m.padding;
    const int headingHeight = m_heading->fixedHeight();
    m_heading->setGeometry(m.padding, m.padding, inner, headingHeight);
    const auto [left, right] = tileWidths(width());
    const int spacing = BudgetTileGrid::metrics().spacing;
    int top = m.padding + headingHeight + m.spacing;
    // Both tiles in a row get the row's height, which is why tile paintEvent pins the deadline to
    // the bottom.
    for (qsizetype row = 0; 2 * row < m_tiles.size(); ++row) {
        const int height = rowHeight(row, width());
        m_tiles.at(2 * row)->setGeometry(m.padding, top, left, height);
        if (2 * row + 1 < m_tiles.size())
            m_tiles.at(2 * row + 1)->setGeometry(m.padding + left + spacing, top, right, height);
        top += height + spacing;
    }
}

// Only the panel face is painted here; the heading and tiles are child widgets that paint
// themselves.
void ManagedGroupCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPanelFace(painter, rect());
}
