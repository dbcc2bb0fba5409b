/*
 * Lays out and paints one group's batches as budget tiles in a two-column grid inside a list view
 * that never scrolls. BatchTileModel holds the tiles and caches, per row, the texts laid out for
 * the width last asked for: the elided name and status and the wrapped deadline. BatchTileDelegate
 * measures and paints one tile from those cached texts, using the layout helpers in the anonymous
 * namespace. BatchTileView pairs rows into lines, caches line tops and heights for one viewport
 * width, and handles keyboard moves, activation, hover shadows and the grow-in of tags. Its
 * setTiles goes through the model and drops the line cache, so heights are measured again.
 */
#include "budgets/BatchBrowserTiles.h"

#include "budgets/BudgetCards.h"
#include "budgets/ManagedCards.h"
#include "model/BudgetRules.h"
#include "ui/Animation.h"
#include "ui/AnimationEffects.h"
#include "ui/InteractiveSurface.h"
#include "ui/PaintedButton.h"
#include "ui/PaintedSurfaces.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/ShadowLayer.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <climits>

namespace {

// Symbol names for the corner arrow of an untagged tile and for the check mark inside a tag
// capsule.
const QString arrowSymbol = QStringLiteral("arrow.right");
const QString doneSymbol = QStringLiteral("checkmark");

// Where the parts of one tile are drawn, for a tile at `box`. The measures
// are those of the budget tiles: padding, spacing and type sizes.
struct TileParts {
    QRectF nameSymbol;
    QRectF nameText;
    QRectF corner;
    QRectF statusSymbol;
    QRectF statusText;
    QRectF deadline;
};

// Fonts and sizes shared by every tile: the *Line fields are font heights and the *Extent fields
// are symbol box sides, and a row takes the larger of its two.
struct TileFonts {
    QFont name;
    QFont status;
    QFont deadline;
    QFont tag;
    int nameLine = 0;
    int statusLine = 0;
    int nameExtent = 0;
    int statusExtent = 0;
    int tagExtent = 0;
};

const TileFonts &fonts()
{
    // Measured again only when the application's font changes.
    static QFont base;
    static TileFonts f;
    static bool made = false;
    if (made && base == QApplication::font())
        return f;
    made = true;
    base = QApplication::font();
    const BudgetTileMetrics &m = BudgetTile::metrics();
    // Refilled in place, so a caller holding the returned reference across a font change sees the
    // new measures.
    f.name = uiFont(m.namePixelSize, QFont::DemiBold);
    f.status = uiFont(BudgetStatusLabel::metrics().fontPixelSize);
    f.deadline = uiFont(m.schedulePixelSize);
    f.tag = uiFont(CardTag::metrics().textPixelSize, QFont::Bold);
    f.nameLine = QFontMetrics(f.name).height();
    f.statusLine = QFontMetrics(f.status).height();
    f.nameExtent = symbolExtent(m.namePixelSize * BudgetNameLabel::metrics().symbolScale);
    f.statusExtent = symbolExtent(f.status.pixelSize());
    f.tagExtent = symbolExtent(CardTag::metrics().symbolPixelSize);
    return f;
}

// At least the arrow's square; with a tag, widened to the capsule (padding on both sides, check
// mark, spacing and text) and raised to its height. With arrow 16, padding 8, extent 12, spacing 4
// and text 40, the width is 16+12+4+40 = 72.
QSize cornerSize(const BatchTile &tile)
{
    const int arrow = SurfaceArrow::metrics().symbolSize;
    QSize size(arrow, arrow);
    if (tile.tag) {
        const CardTagMetrics &m = CardTag::metrics();
        const int text = QFontMetrics(fonts().tag).horizontalAdvance(*tile.tag);
        size = size.expandedTo(
            QSize(2 * m.horizontalPadding + fonts().tagExtent + m.spacing + text, m.height));
    }
    return size;
}

// The tallest of the name symbol, a name line and the corner, so a tag capsule taller than the
// name makes that tile's header taller.
int headerHeight(const BatchTile &tile)
{
    const TileFonts &f = fonts();
    return std::max({f.nameExtent, f.nameLine, cornerSize(tile).height()});
}

int statusHeight()
{
    return std::max(fonts().statusExtent, fonts().statusLine);
}

// Wraps at word boundaries in an effectively unbounded height; the width is kept at least 1 so a
// tile no wider than its padding still has a positive rectangle to wrap in.
int deadlineHeight(const QString &deadline, int innerWidth)
{
    return QFontMetrics(fonts().deadline)
        .boundingRect(QRect(0, 0, std::max(1, innerWidth), INT_MAX / 2),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, deadline)
        .height();
}

// Goes negative for a tile narrower than two paddings; each caller clamps the result where it uses
// it.
int innerWidthOf(int tileWidth)
{
    return tileWidth - 2 * BudgetTile::metrics().padding;
}

// A tile's height, given how tall its deadline is.
int heightWith(const BatchTile &tile, int deadline)
{
    // Padding, header, spacing, status, spacing and deadline, top to bottom: with padding 12,
    // header 20, spacing 6, status 16 and deadline 32 it is 24+20+6+16+6+32 = 104.
    const BudgetTileMetrics &m = BudgetTile::metrics();
    return 2 * m.padding + headerHeight(tile) + m.spacing + statusHeight() + m.spacing + deadline;
}

TileParts partsOf(const BatchTile &tile, const QRectF &box, int deadline)
{
    const BudgetTileMetrics &m = BudgetTile::metrics();
    const TileFonts &f = fonts();
    const QRectF inner = box.adjusted(m.padding, m.padding, -m.padding, -m.padding);
    TileParts parts;

    // The header: name on the left, corner on the right, both centred.
    const int header = headerHeight(tile);
    const QSize corner = cornerSize(tile);
    // Integer division centres the corner in the header; an odd difference leaves the spare pixel
    // below it.
    parts.corner =
        QRectF(inner.right() - corner.width(), inner.top() + (header - corner.height()) / 2,
               corner.width(), corner.height());
    const int nameHeight = std::max(f.nameExtent, f.nameLine);
    // The name gets what the corner and one spacing leave of the inner width, never less than
    // zero.
    const QRectF nameRow(inner.left(), inner.top() + (header - nameHeight) / 2,
                         std::max(0.0, inner.width() - corner.width() - m.spacing), nameHeight);
    // Writes the symbol and text rectangles for the row into the two out-parameters.
    PaintedSymbolLine::place(nameRow, f.nameExtent, f.nameLine, BudgetNameLabel::metrics().spacing,
                             parts.nameSymbol, parts.nameText);

    // The status under it; the deadline at the bottom.
    const QRectF statusRow(inner.left(), inner.top() + header + m.spacing, inner.width(),
                           statusHeight());
    PaintedSymbolLine::place(statusRow, f.statusExtent, f.statusLine, SymbolLabelParts{}.spacing,
                             parts.statusSymbol, parts.statusText);
    // Anchored to the inner bottom, so the height a taller neighbour in the same line adds ends up
    // between status and deadline.
    parts.deadline = QRectF(inner.left(), inner.bottom() - deadline, inner.width(), deadline);
    return parts;
}

void paintTag(QPainter &painter, const QRectF &corner, const QString &text, qreal presence)
{
    // Nothing is drawn before the grow-in starts.
    if (presence <= 0)
        return;
    const CardTagMetrics &m = CardTag::metrics();
    painter.save();
    painter.setOpacity(painter.opacity() * presence);
    // Scale goes linearly from enteringScale at presence 0 to 1 at presence 1: with enteringScale
    // 0.8 and presence 0.5 it is 0.9. The translate, scale, translate order scales about the
    // corner's centre, so the capsule grows in place while it also fades in.
    const qreal scale = m.enteringScale + (1 - m.enteringScale) * presence;
    const QPointF centre = corner.center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    // The capsule fills the whole corner; a radius of half its height gives it round ends.
    const QRectF capsule = corner;
    painter.fillPath(Shapes::continuousRoundedRect(capsule, capsule.height() / 2),
                     Palette::accent());
    const QColor ink = Palette::systemWhite();
    const int extent = fonts().tagExtent;
    qreal x = capsule.left() + m.horizontalPadding;
    Symbol::paint(&painter,
                  QRectF(x, capsule.top() + (capsule.height() - extent) / 2, extent, extent),
                  doneSymbol, ink);
    // Moves past the check mark and its spacing; the text then runs to the capsule's right edge.
    x += extent + m.spacing;
    painter.setFont(fonts().tag);
    painter.setPen(ink);
    painter.drawText(QRectF(x, capsule.top(), capsule.right() - x, capsule.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    // Undoes the opacity and the scaling so the rest of the tile is painted unchanged.
    painter.restore();
}

// A faint accent shadow under a raised tile while it is hovered: rings of
// falling strength, as a soft blur under the face.
void paintShadow(QPainter &painter, const QRectF &box, qreal radius, qreal opacity)
{
    const InteractiveSurfaceMetrics &m = InteractiveSurface::metrics();
    // Half the blur radius, truncated: a blur radius of 12 gives 6 rings.
    const int rings = int(m.shadowBlurRadius / 2);
    const QRectF shadow = box.translated(m.shadowOffset);
    QPainterPath previous;
    for (int ring = rings; ring >= 1; --ring) {
        const QPainterPath path =
            Shapes::continuousRoundedRect(shadow.adjusted(-ring, -ring, ring, ring), radius + ring);
        // Grows toward the inner rings: with 6 rings, ring 6 gets opacity·(1/7)·(2/7) and ring 1
        // gets opacity·(6/7)·(2/7).
        const qreal strength = opacity * (1.0 - qreal(ring) / (rings + 1)) * 2 / (rings + 1);
        painter.fillPath(path - previous, Palette::tint(PaletteRole::accent, strength));
        previous = path;
    }
}

// Plain text, so names and statuses are never read as markup; a wrap width of -1 keeps the text on
// one line, as the elided name and status need.
QStaticText plainText(const QString &text, int wrapWidth = -1)
{
    QStaticText made(text);
    made.setTextFormat(Qt::PlainText);
    made.setTextWidth(wrapWidth);
    return made;
}

} // namespace

// --- BatchTileModel ---

BatchTileModel::BatchTileModel(QList<BatchTile> tiles, QObject *parent)
    : QAbstractListModel(parent)
    , m_tiles(std::move(tiles))
    , m_texts(size_t(m_tiles.size()))
{
    // Only the deadline text is made here; the width-dependent texts are laid out by textsAt when
    // a width is asked for.
    for (qsizetype row = 0; row < m_tiles.size(); ++row)
        m_texts[size_t(row)].deadline = deadlineText(m_tiles.at(row).budget);
}

void BatchTileModel::setTiles(QList<BatchTile> tiles)
{
    // An equal list changes nothing and sends no signal.
    if (tiles == m_tiles)
        return;
    // Same count and same budget id row by row keep the rows and send only dataChanged, which
    // keeps the view's current index; any other change, such as two batches swapping places,
    // resets the model.
    bool sameBatches = tiles.size() == m_tiles.size();
    for (qsizetype row = 0; sameBatches && row < tiles.size(); ++row)
        sameBatches = tiles.at(row).budget.id == m_tiles.at(row).budget.id;
    if (!sameBatches)
        beginResetModel();
    m_tiles = std::move(tiles);
    // All cached texts are dropped in both cases, since names, statuses, tags or deadlines may
    // have changed.
    m_texts.assign(size_t(m_tiles.size()), Texts{});
    for (qsizetype row = 0; row < m_tiles.size(); ++row)
        m_texts[size_t(row)].deadline = deadlineText(m_tiles.at(row).budget);
    if (!sameBatches)
        endResetModel();
    else if (!m_tiles.isEmpty())
        emit dataChanged(index(0), index(int(m_tiles.size()) - 1));
}

// Writes the row's cache from a const method, so size queries and painting fill it lazily.
const BatchTileModel::Texts &BatchTileModel::textsAt(int row, int width) const
{
    Texts &texts = m_texts.at(size_t(row));
    // Only the last width is remembered per row; asking for another width lays the row out again.
    if (texts.width == width)
        return texts;
    const BatchTile &tile = m_tiles.at(row);
    const TileFonts &f = fonts();
    const BudgetTileMetrics &m = BudgetTile::metrics();
    const int inner = innerWidthOf(width);
    texts.width = width;
    texts.deadlineHeight = deadlineHeight(texts.deadline, inner);
    // The name keeps what the corner, the gap before it, the name symbol and its gap leave: inner
    // 200, corner 16, spacing 6, extent 14 and gap 4 leave 160 pixels before eliding.
    const int nameWidth = inner - cornerSize(tile).width() - m.spacing - f.nameExtent -
                          BudgetNameLabel::metrics().spacing;
    texts.name = plainText(
        QFontMetrics(f.name).elidedText(tile.name, Qt::ElideRight, std::max(0, nameWidth)));
    const int statusWidth = inner - f.statusExtent - SymbolLabelParts{}.spacing;
    texts.status = plainText(QFontMetrics(f.status).elidedText(
        budgetStatus(tile.budget).text, Qt::ElideRight, std::max(0, statusWidth)));
    // Wrapped at the same inner width deadlineHeight measured, so the drawn lines fit the height
    // reserved for them.
    texts.deadlineLines = plainText(texts.deadline, std::max(1, inner));
    return texts;
}

int BatchTileModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root has rows.
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant BatchTileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tiles.size())
        return {};
    const BatchTile &tile = m_tiles.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // The tile's name doubles as its accessible name; the description comes from the budget and
    // its tag.
    case Qt::AccessibleTextRole:
        return tile.name;
    case Qt::AccessibleDescriptionRole:
        return budgetCardDescription(tile.budget, tile.tag);
    default:
        return {};
    }
}

// --- BatchTileDelegate ---

BatchTileDelegate::BatchTileDelegate(BatchTileView *view)
    : QAbstractItemDelegate(view)
    , m_view(view)
{
}

// Measures from scratch, without the model's cache, making the deadline text again.
int BatchTileDelegate::tileHeight(const BatchTile &tile, int width)
{
    return heightWith(tile, deadlineHeight(deadlineText(tile.budget), innerWidthOf(width)));
}

QSize BatchTileDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // A foreign model or a stale row gets an empty size.
    const auto *model = qobject_cast<const BatchTileModel *>(index.model());
    if (!model || index.row() >= model->tiles().size())
        return {};
    // The height uses the deadline laid out at this option's width, the same cache paint reads.
    const int width = option.rect.width();
    return {width, heightWith(model->tiles().at(index.row()),
                              model->textsAt(index.row(), width).deadlineHeight)};
}

void BatchTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const auto *model = qobject_cast<const BatchTileModel *>(index.model());
    if (!model || index.row() >= model->tiles().size())
        return;
    const BatchTile &tile = model->tiles().at(index.row());
    const int row = index.row();
    const BudgetTileMetrics &m = BudgetTile::metrics();
    const InteractiveSurfaceMetrics &surface = InteractiveSurface::metrics();
    const TileFonts &f = fonts();
    const QRectF box(option.rect);
    // The enabled state comes from paintEvent, which sets it from Motion::looksEnabled; a disabled
    // tile has no hover or press.
    const bool enabled = option.state & QStyle::State_Enabled;
    const qreal hover = enabled ? m_view->hoverLevel(row) : 0.0;
    const bool pressed = enabled && m_view->isPressed(row);
    const qreal active = SurfaceTint::activeLevel(enabled, pressed, hover);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Disabled, the view fades its tiles as a whole (PaintedListView). The
    // shadow lies under the view (BatchTileView::repaintRow).

    // The face, a translucent page-coloured card with a border, then the
    // texts as laid out for this width.
    Shapes::paintFace(*painter, box, m.cornerRadius,
                      Palette::tint(PaletteRole::background, m.fillOpacity), Palette::border(),
                      m.borderWidth);
    // Laid out at the same width sizeHint measured, so the texts fit the tile's height.
    const BatchTileModel::Texts &texts = model->textsAt(row, option.rect.width());
    const TileParts parts = partsOf(tile, box, texts.deadlineHeight);
    // Name.
    const QColor accent = Palette::accent();
    Symbol::paint(painter, parts.nameSymbol, QStringLiteral("wallet.bifold"), accent);
    painter->setFont(f.name);
    painter->setPen(accent);
    painter->drawStaticText(parts.nameText.topLeft(), texts.name);
    // Corner: the tag, else the arrow that lights up while the tile is active.
    if (tile.tag) {
        paintTag(*painter, parts.corner, *tile.tag, m_view->tagPresence());
    } else {
        const int arrow = SurfaceArrow::metrics().symbolSize;
        const QRectF arrowBox(parts.corner.right() - arrow,
                              parts.corner.top() + (parts.corner.height() - arrow) / 2, arrow,
                              arrow);
        Symbol::paint(painter, arrowBox, arrowSymbol, SurfaceTint::arrowColor(active));
    }
    // Status.
    const BudgetStatus status = budgetStatus(tile.budget);
    // roleColor yields a callable, called here for the status colour in the current palette.
    const QColor statusColor = roleColor(status.color)();
    Symbol::paint(painter, parts.statusSymbol, status.symbol, statusColor);
    painter->setFont(f.status);
    painter->setPen(statusColor);
    painter->drawStaticText(parts.statusText.topLeft(), texts.status);
    // Deadline.
    painter->setFont(f.deadline);
    painter->setPen(Palette::secondaryText());
    painter->drawStaticText(parts.deadline.topLeft(), texts.deadlineLines);

    // The tint of the active tile and the ring of the focused one, above it all.
    SurfaceTint::paint(*painter, box, m.cornerRadius,
                       SurfaceTint::opacity(enabled, pressed, hover));
    // The ring is drawn last, after the tint, with Shapes::innerStroke at the focus border width.
    if (m_view->showsFocus(row)) {
        painter->setPen(QPen(accent, surface.focusBorderWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(Shapes::innerStroke(box, m.cornerRadius, surface.focusBorderWidth));
    }
    painter->restore();
}

// --- BatchTileView ---

BatchTileView::BatchTileView(QList<BatchTile> tiles, std::function<void(const Budget &)> open,
                             QWidget *parent)
    : PaintedListView(parent)
    , m_model(new BatchTileModel(std::move(tiles), this))
    , m_open(std::move(open))
{
    // The delegate is parented to the view and keeps it to read hover, press, focus and tag
    // presence.
    setModel(m_model);
    setItemDelegate(new BatchTileDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Like the tiles' own buttons: reached by Tab, one by one, not focused
    // by a click.
    setFocusPolicy(Qt::TabFocus);
    setTabWalk(TabWalk::eachSurface);
    // A fixed height that follows the width, so a layout gives the view exactly the height its
    // lines need.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // Tags grow in as the tiles first show.
    m_tagPresence = std::make_unique<Animation>(viewport(), MotionCurve::selection(), 0);
    m_tagPresence->setTarget(1);
}

BatchTileView::~BatchTileView() = default;

void BatchTileView::setTiles(QList<BatchTile> tiles)
{
    if (tiles == m_model->tiles())
        return;
    // The current tile's batch is remembered before the model changes, as a reset loses the
    // current index.
    const std::optional<QUuid> current =
        currentIndex().isValid()
            ? std::optional(m_model->tiles().at(currentIndex().row()).budget.id)
            : std::nullopt;
    const int count = int(tiles.size());
    m_model->setTiles(std::move(tiles));
    if (m_shadows)
        m_shadows->update();
    // A reset forgets the current tile; it is found again by its batch.
    if (current && !currentIndex().isValid()) {
        for (int row = 0; row < count; ++row)
            if (m_model->tiles().at(row).budget.id == *current) {
                setCurrentIndex(m_model->index(row));
                break;
            }
        // If that batch is gone and the view has focus, the first tile becomes current so keyboard
        // focus keeps a tile.
        if (!currentIndex().isValid() && count > 0 && hasFocus())
            setCurrentIndex(m_model->index(0));
    }
    // Cleared even at the same width, since the new tiles may need other heights.
    m_rows = Rows{};
    updateGeometry();
    viewport()->update();
}

const BatchTileView::Rows &BatchTileView::rowsAt(int width) const
{
    if (m_rows.width == width)
        return m_rows;
    const int spacing = BudgetTileGrid::metrics().spacing;
    // The left column gets half of what the spacing leaves and the right one the rest, so an odd
    // pixel goes right: width 301 and spacing 10 give 145 and 146.
    const int first = std::max(1, (width - spacing) / 2);
    const int second = std::max(1, width - spacing - first);
    const QList<BatchTile> &shown = m_model->tiles();
    const auto heightOf = [this, &shown](int row, int cell) {
        return heightWith(shown.at(row), m_model->textsAt(row, cell).deadlineHeight);
    };
    Rows rows;
    rows.width = width;
    int y = 0;
    // Each line pairs tiles i and i+1 and is as tall as the taller; an odd count leaves the last
    // line with one tile. Heights 100 and 120, then 90, with spacing 10, give tops 0 and 130 and a
    // total of 220.
    for (int i = 0; i < shown.size(); i += 2) {
        int height = heightOf(i, first);
        if (i + 1 < shown.size())
            height = std::max(height, heightOf(i + 1, second));
        if (i > 0)
            y += spacing;
        rows.tops.append(y);
        rows.heights.append(height);
        y += height;
    }
    rows.height = y;
    m_rows = std::move(rows);
    return m_rows;
}

int BatchTileView::heightForWidth(int width) const
{
    return rowsAt(width).height;
}

QSize BatchTileView::sizeHint() const
{
    // Never narrower than two tiles side by side, so the height is measured for a usable width.
    const int width = std::max(viewport()->width(), minimumSizeHint().width());
    return {width, heightForWidth(width)};
}

QSize BatchTileView::minimumSizeHint() const
{
    // Two tiles side by side, each showing its corner and some of its name.
    const BudgetTileMetrics &m = BudgetTile::metrics();
    // With padding 12, name extent 14 and spacing 10: 2·(24+56)+10 = 170.
    return {2 * (2 * m.padding + 4 * fonts().nameExtent) + BudgetTileGrid::metrics().spacing, 0};
}

QRect BatchTileView::tileRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const int width = viewport()->width();
    const Rows &rows = rowsAt(width);
    const int spacing = BudgetTileGrid::metrics().spacing;
    const int first = (width - spacing) / 2;
    const int line = row / 2;
    if (row % 2 == 0)
        return {0, rows.tops.at(line), first, rows.heights.at(line)};
    return {first + spacing, rows.tops.at(line), width - first - spacing, rows.heights.at(line)};
}

QRect BatchTileView::visualRect(const QModelIndex &index) const
{
    return index.isValid() && index.model() == m_model ? tileRect(index.row()) : QRect();
}

void BatchTileView::scrollTo(const QModelIndex &, ScrollHint)
{
    // Never scrolls: the view is as tall as its tiles.
}

QModelIndex BatchTileView::indexAt(const QPoint &point) const
{
    // A linear scan over the tiles; a point in the spacing between tiles finds none.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (tileRect(row).contains(point))
            return m_model->index(row);
    return {};
}

void BatchTileView::doItemsLayout()
{
    // Nothing of a list's own layout: the tiles are placed by tileRect().
    QAbstractItemView::doItemsLayout();
}

void BatchTileView::updateGeometries()
{
    // The view never scrolls: a wheel over it scrolls its page.
    QAbstractItemView::updateGeometries();
}

QModelIndex BatchTileView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return {};
    // -1 when no tile is current.
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int row = current;
    switch (action) {
    case MoveLeft:
    case MovePrevious:
        row = current - 1;
        break;
    case MoveRight:
    case MoveNext:
        row = current + 1;
        break;
    // Up and down move a whole line, two rows; up from row 1 gives -1, which is out of range.
    case MoveUp:
        row = current - 2;
        break;
    case MoveDown:
        // Down with no current tile goes to the first one.
        row = current < 0 ? 0 : current + 2;
        break;
    case MoveHome:
    case MovePageUp:
        row = 0;
        break;
    case MoveEnd:
    case MovePageDown:
        row = count - 1;
        break;
    }
    // With no current tile every move lands inside the list: left gives -2, clamped to 0.
    if (current < 0)
        row = std::clamp(row, 0, count - 1);
    // A move out of range keeps the current tile: down from row 3 of 4 gives 5, so row 3 stays.
    return row >= 0 && row < count ? m_model->index(row) : currentIndex();
}

void BatchTileView::activate(Key key)
{
    activateTile(key.row);
}

void BatchTileView::activateTile(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !isEnabled())
        return;
    // The open action may replace this view; keep the budget.
    const Budget budget = m_model->tiles().at(row).budget;
    if (m_open)
        m_open(budget);
}

QList<PaintedRowPart> BatchTileView::accessibleParts(const QModelIndex &index) const
{
    QList<PaintedRowPart> parts;
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return parts;
    const BatchTile &tile = m_model->tiles().at(index.row());
    // Only a tag is exposed as an extra part, at the corner as partsOf places it for the tile's
    // own width.
    if (tile.tag) {
        PaintedRowPart tag;
        tag.role = QAccessible::StaticText;
        tag.name = *tile.tag;
        const QRect rect = tileRect(index.row());
        tag.rect =
            partsOf(tile, QRectF(rect), m_model->textsAt(index.row(), rect.width()).deadlineHeight)
                .corner.toAlignedRect();
        parts.append(tag);
    }
    return parts;
}

void BatchTileView::activateAccessibleRow(const QModelIndex &index)
{
    if (index.isValid())
        activateTile(index.row());
}

qreal BatchTileView::hoverLevel(int row) const
{
    // Zero while the view looks disabled, so no tint, lit arrow or shadow shows.
    return Motion::looksEnabled(this) ? surfaces()->hoverLevel({row}) : 0.0;
}

bool BatchTileView::isPressed(int row) const
{
    return isEnabled() && surfaces()->isPressed({row});
}

qreal BatchTileView::tagPresence() const
{
    return m_tagPresence->value();
}

void BatchTileView::repaintRow(int row)
{
    const QRect rect = tileRect(row);
    if (rect.isEmpty())
        return;
    viewport()->update(rect);
    // The shadow reaches a little beyond the tile, past the view's edges
    // too: it lies on a layer under the view.
    if (!m_shadows && hoverLevel(row) > 0 && isVisible()) {
        const InteractiveSurfaceMetrics &m = InteractiveSurface::metrics();
        const int extent = qCeil(m.shadowBlurRadius);
        const QPoint offset = m.shadowOffset.toPoint();
        m_shadows = new ShadowLayer(
            viewport(),
            QMargins(extent - offset.x(), extent - offset.y(), extent + offset.x(),
                     extent + offset.y()),
            [this](QPainter &painter, QPoint origin) {
                const qreal opacity = InteractiveSurface::metrics().shadowOpacity;
                painter.setRenderHint(QPainter::Antialiasing);
                // Paints the shadow of every hovered tile, each moved by origin into the layer's
                // coordinates and faded by its hover level.
                for (int shown = 0; shown < m_model->rowCount(); ++shown)
                    if (const qreal level = hoverLevel(shown); level > 0)
                        paintShadow(painter, QRectF(tileRect(shown).translated(origin)),
                                    BudgetTile::metrics().cornerRadius, opacity * level);
            });
    }
    if (m_shadows)
        m_shadows->updateAround(rect);
}

void BatchTileView::resizeEvent(QResizeEvent *event)
{
    PaintedListView::resizeEvent(event);
    // A new width can rewrap deadlines and change the height; the layout is asked again only when
    // the measured height differs from the current one.
    if (rowsAt(viewport()->width()).height != viewport()->height())
        updateGeometry();
}

void BatchTileView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect exposed = event->rect();
    // Only tiles that meet the exposed rectangle are painted.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        option.rect = tileRect(row);
        if (!option.rect.intersects(exposed))
            continue;
        // Sets the state the delegate reads for hover, press and tint.
        option.state = Motion::looksEnabled(this) ? QStyle::State_Enabled : QStyle::State_None;
        itemDelegate()->paint(&painter, option, m_model->index(row));
    }
}
