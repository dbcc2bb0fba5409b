/*
 * Paints claim rows with no widget per row, and works out their geometry from a ClaimRowShape so a
 * height can be found without the row's texts. layoutOf() fills the left-hand columns first (code,
 * toggle), then the surface; inside the surface the leading tile sits on the left, the arrow,
 * amount, badge and cap mark are placed inward from the right, and the details take what lies
 * between. paint(), helpEvent() and ClaimListView's hit testing and accessibility each rebuild the
 * same layout from the row's rectangle, so what is drawn, pointed at and pressed agree. Font
 * heights and note line counts are cached, because list views ask for every row's height again and
 * again.
 */
#include "claims/ClaimRowDelegate.h"

#include "claims/ClaimAmount.h"
#include "claims/ClaimStatusBadge.h"
#include "ui/AnimationEffects.h"
#include "ui/Headings.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberAvatar.h"
#include "ui/MonospacedDigits.h"
#include "ui/PaintedButton.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/PlainToolTip.h"
#include "ui/Shapes.h"
#include "ui/StatusTile.h"
#include "ui/Symbol.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <QToolTip>

#include <array>
#include <unordered_map>
#include <utility>

namespace {
QFont titleFont()
{
    return uiFont(ClaimRowDelegate::metrics().titlePixelSize, QFont::DemiBold);
}
QFont calloutFont()
{
    return uiFont(ClaimRowDelegate::metrics().calloutPixelSize);
}
QFont captionFont()
{
    return uiFont(ClaimRowDelegate::metrics().captionPixelSize);
}

// Compact rows never get this line; otherwise a date or a budget name is needed, and a group name
// alone does not produce it.
bool hasMetaLine(const ClaimRowContent &content)
{
    return !content.compact && (!content.dateLine.isEmpty() || content.budgetName);
}

// Line heights and badge sizes of the row fonts. Rows ask for them for
// every row of a long list, and font metrics are slow to ask, so they are
// kept until the application font changes.
struct RowFontSizes {
    QFont appFont;
    int title = 0;
    int callout = 0;
    int caption = 0;
    // One size per status, indexed by the status's numeric value; at() throws std::out_of_range
    // for a value of 5 or more.
    std::array<QSizeF, 5> badges;
};

const RowFontSizes &rowFontSizes()
{
    static RowFontSizes sizes;
    static bool known = false;
    const QFont appFont = QApplication::font();
    // On the first call, or after the application font changes, every size is measured again;
    // otherwise the stored values are returned unchanged.
    if (!known || !(sizes.appFont == appFont)) {
        sizes.appFont = appFont;
        sizes.title = QFontMetrics(titleFont()).height();
        sizes.callout = QFontMetrics(calloutFont()).height();
        sizes.caption = QFontMetrics(captionFont()).height();
        for (ClaimStatus status : allClaimStatuses())
            sizes.badges.at(size_t(status)) = ClaimStatusBadge::badgeSize(status);
        known = true;
    }
    return sizes;
}

// The note's lines at `width`, at most the metric's number.
QStringList noteLines(const QString &note, qreal width)
{
    QStringList lines;
    if (note.isEmpty() || width <= 0)
        return lines;
    const ClaimRowMetrics &m = ClaimRowDelegate::metrics();
    QTextLayout layout(note, captionFont());
    layout.beginLayout();
    // Stops at the metric's line count or when the text runs out, whichever comes first.
    while (lines.size() < m.noteLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Each line's text is copied from the note by the start and length the layout gives it, so
        // the lines joined end to end are the note's start.
        lines.append(note.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    // When the cap is reached and text is left over, the rest is appended to the last line and the
    // whole is elided to the width. For example, with noteLines 2 and a note that would wrap to
    // four lines, line two ends in an ellipsis; a note that fills exactly two lines is left as it
    // is.
    if (lines.size() == m.noteLines) {
        const qsizetype used = [&] {
            qsizetype n = 0;
            for (const QString &l : lines)
                n += l.size();
            return n;
        }();
        if (used < note.size())
            lines.last() =
                QFontMetrics(captionFont())
                    .elidedText(lines.last() + note.mid(used), Qt::ElideRight, int(width));
    }
    return lines;
}

// How many lines noteLines() gives. Long lists ask for every row's height
// after each change, mostly for notes and widths they asked for before, so
// the counts are kept instead of laying the text out again.
qsizetype noteLineCount(const QString &note, qreal width)
{
    // Gives 0 before touching the cache, matching noteLines() on empty notes and on widths of zero
    // or less.
    if (note.isEmpty() || width <= 0)
        return 0;
    // The exact width is part of the key, so the same note at two widths is stored twice.
    struct Key {
        QString note;
        qreal width;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key &key) const { return qHashMulti(0, key.note, key.width); }
    };
    // Each thread has its own cache, so no locking is needed.
    thread_local std::unordered_map<Key, qsizetype, KeyHash> counts;
    Key key{note, width};
    if (const auto found = counts.find(key); found != counts.end())
        return found->second;
    // Once it reaches 20000 entries the cache is emptied all at once, and the counts are rebuilt
    // as rows ask for them.
    if (counts.size() >= 20000)
        counts.clear();
    // The count comes from a real layout at the same font and width, so it equals the number of
    // lines paintDetails() draws at that width.
    const qsizetype count = noteLines(note, width).size();
    counts.emplace(std::move(key), count);
    return count;
}

qreal detailsHeight(const ClaimRowShape &shape, qreal width)
{
    const ClaimRowMetrics &m = ClaimRowDelegate::metrics();
    const RowFontSizes &fonts = rowFontSizes();
    // The title line is always there; each block after it adds detailSpacing before its own
    // height. For example, a subtitle, a meta line and two note lines give title + 3 × 5 + callout
    // + 3 × caption.
    qreal height = fonts.title;
    if (shape.subtitle)
        height += m.detailSpacing + fonts.callout;
    if (shape.metaLine)
        height += m.detailSpacing + fonts.caption;
    const qsizetype notes = noteLineCount(shape.note, width);
    if (notes > 0)
        height += m.detailSpacing + notes * fonts.caption;
    return height;
}

// A budget or group name after its symbol; returns the width drawn.
qreal paintBudgetName(QPainter &painter, QPointF origin, qreal maxWidth, qreal lineHeight,
                      const QString &name, HeadingTitleStyle style)
{
    const ClaimRowMetrics &m = ClaimRowDelegate::metrics();
    const BudgetLabelMetrics &label = BudgetNameLabel::metrics();
    const QColor color = headingTitleColor(style)();
    const int extent = symbolExtent(m.budgetLabelPixelSize * label.symbolScale);
    const QFont font = uiFont(m.budgetLabelPixelSize);
    const QFontMetrics fm(font);
    // This is the room left for text after the symbol and its spacing, never below zero.
    const qreal textRoom = std::max<qreal>(0, maxWidth - extent - label.spacing);
    const QString shown = fm.elidedText(name, Qt::ElideRight, int(textRoom));
    // The symbol is centred vertically within the line.
    Symbol::paint(&painter,
                  QRectF(origin.x(), origin.y() + (lineHeight - extent) / 2, extent, extent),
                  headingTitleSymbol(style), color);
    painter.setFont(font);
    painter.setPen(color);
    const QRectF textRect(origin.x() + extent + label.spacing, origin.y(), textRoom, lineHeight);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    // Counts the elided text's real advance, not textRoom, so the caller can go on right after the
    // name. A 60-pixel name in a 200-pixel room returns extent + spacing + 60.
    return extent + label.spacing + fm.horizontalAdvance(shown);
}
} // namespace

// One default instance is shared by every caller.
const ClaimRowMetrics &ClaimRowDelegate::metrics()
{
    static const ClaimRowMetrics m;
    return m;
}

ClaimRowDelegate::ClaimRowDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_avatars(view, metrics().leadingSize)
{
    // The tile is drawn through a prototype that is never shown.
    m_tile = new ClaimTile(ClaimStatus::draft, false, metrics().leadingSize, view);
    // The prototype is kept hidden and marked never to reach the screen; it serves only to paint
    // tiles into rows.
    m_tile->hide();
    m_tile->setAttribute(Qt::WA_DontShowOnScreen);
}

// toggle is set whenever selected holds a value, ticked or not, and codeColumn follows the
// presence of a report code.
ClaimRowShape ClaimRowShape::of(const ClaimRowContent &content)
{
    return {.status = content.status,
            .compact = content.compact,
            .capMark = content.capMark,
            .toggle = content.selected.has_value(),
            .codeColumn = content.code.has_value(),
            .subtitle = !content.subtitle.isEmpty(),
            .metaLine = hasMetaLine(content),
            .note = content.note};
}

// The codeColumn argument replaces the shape's own, so callers decide whether the code column
// takes room.
ClaimRowDelegate::Layout ClaimRowDelegate::layout(const ClaimRowContent &content, const QRect &rect,
                                                  bool codeColumn)
{
    ClaimRowShape shape = ClaimRowShape::of(content);
    shape.codeColumn = codeColumn;
    return layoutOf(shape, rect);
}

ClaimRowDelegate::Layout ClaimRowDelegate::layoutOf(const ClaimRowShape &shape, const QRect &rect)
{
    const ClaimRowMetrics &m = metrics();
    const RowFontSizes &fonts = rowFontSizes();
    Layout l;
    // rowGap is split between the top and bottom: a 60-pixel rect with a gap of 4 leaves a
    // 56-pixel row starting 2 pixels down.
    const QRectF row = QRectF(rect).adjusted(0, m.rowGap / 2.0, 0, -m.rowGap / 2.0);
    qreal x = row.left();
    // The code column takes the row's full height at the far left; the toggle after it is centred
    // vertically; the surface gets the rest, never a negative width.
    if (shape.codeColumn) {
        l.code = QRectF(x, row.top(), m.codeWidth, row.height());
        x += m.codeWidth + m.columnSpacing;
    }
    if (shape.toggle) {
        l.toggle = QRectF(x, row.center().y() - m.toggleSize.height() / 2.0, m.toggleSize.width(),
                          m.toggleSize.height());
        x += m.toggleSize.width() + m.columnSpacing;
    }
    l.surface = QRectF(x, row.top(), std::max<qreal>(0, row.right() - x), row.height());

    const QRectF inner = l.surface.adjusted(m.paddingX, m.paddingY, -m.paddingX, -m.paddingY);
    const qreal centerY = inner.center().y();
    l.leading = QRectF(inner.left(), centerY - m.leadingSize / 2.0, m.leadingSize, m.leadingSize);
    // Parts are placed from the right edge inward, each followed by spacing. With a 600-pixel row
    // and no code or toggle, the inner right edge is 588; the arrow spans 577–588, the amount
    // 443–563, and right drops to 429 before the badge.
    qreal right = inner.right();
    l.arrow = QRectF(right - m.arrowSize, centerY - m.arrowSize / 2.0, m.arrowSize, m.arrowSize);
    right -= m.arrowSize + m.spacing;
    const qreal amountHeight = fonts.title;
    l.amount =
        QRectF(right - m.amountWidth, centerY - amountHeight / 2, m.amountWidth, amountHeight);
    right -= m.amountWidth + m.spacing;
    if (!shape.compact) {
        const QSizeF badge = fonts.badges.at(size_t(shape.status));
        l.badge = QRectF(QPointF(right - badge.width(), centerY - badge.height() / 2), badge);
        right -= badge.width() + m.spacing;
    }
    if (shape.capMark) {
        const int extent = symbolExtent(m.capMarkPixelSize);
        l.capMark = QRectF(right - extent, centerY - extent / 2.0, extent, extent);
        right -= extent + m.spacing;
    }
    // The details fill the space between the leading tile and the last part placed. In the example
    // above, a compact row without a cap mark has details from 66 to 429, which is 363 pixels
    // wide.
    const qreal left = l.leading.right() + m.spacing;
    const qreal width = std::max<qreal>(0, right - left);
    // The height depends on the width because of the note's wrapping; the details are centred on
    // the row's middle.
    const qreal height = detailsHeight(shape, width);
    l.details = QRectF(left, centerY - height / 2, width, height);
    return l;
}

int ClaimRowDelegate::rowHeight(const ClaimRowContent &content, int width)
{
    return rowHeight(ClaimRowShape::of(content), width);
}

int ClaimRowDelegate::rowHeight(const ClaimRowShape &shape, int width)
{
    const ClaimRowMetrics &m = metrics();
    // The details' width at this row width, as layout() finds it.
    const Layout l = layoutOf(shape, QRect(0, 0, width, 1000));
    // The height of 1000 only supplies widths; a row needs room for the taller of the leading tile
    // and the details. Details 50 pixels high give 50 + 16 + 4 = 70; details 30 high give 40 + 16
    // + 4 = 60.
    const qreal inner = std::max<qreal>(m.leadingSize, l.details.height());
    return std::max(minimumRowHeight(), int(std::ceil(inner + 2 * m.paddingY + m.rowGap)));
}

// With the default metrics this is 40 + 16 + 4 = 60.
int ClaimRowDelegate::minimumRowHeight()
{
    const ClaimRowMetrics &m = metrics();
    return m.leadingSize + 2 * m.paddingY + m.rowGap;
}

QSize ClaimRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // An option without a width falls back to the view's viewport, and any width is raised to at
    // least 400 before the height is worked out.
    int width = option.rect.width();
    if (m_view && width <= 0)
        width = m_view->viewport()->width();
    width = std::max(width, 400);
    // A claim list's model knows its rows' heights without working out
    // their texts; a list view asks for every row when it lays them out.
    if (const auto *claims = qobject_cast<const ClaimListModel *>(index.model()))
        return {width, claims->rowHeight(index.row(), width)};
    // Any other model is asked for the row's full content, with its height measured from that.
    const auto content = index.data(ClaimListModel::ContentRole).value<ClaimRowContent>();
    return {width, rowHeight(content, width)};
}

void ClaimRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const ClaimRowMetrics &m = metrics();
    const auto content = index.data(ClaimListModel::ContentRole).value<ClaimRowContent>();
    // Built with the same arguments that helpEvent() and ClaimListView use, so the painted parts
    // line up with the places they test.
    const Layout l = layout(content, option.rect, content.code.has_value());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (content.code) {
        const ClaimReportCode &code = *content.code;
        // Digits take equal widths so codes line up down the column; a muted code is struck
        // through and dimmed.
        QFont font = withMonospacedDigits(uiFont(m.codePixelSize, QFont::DemiBold));
        font.setStrikeOut(code.muted);
        const QColor color = code.muted     ? Palette::secondaryText()
                             : code.warning ? Palette::systemOrange()
                                            : Palette::accent();
        const QFontMetrics fm(font);
        const QFont warningFont = uiFont(m.codeWarningPixelSize);
        const QFontMetrics wfm(warningFont);
        // The code and its optional warning are centred together as one block in the column.
        const qreal total = fm.height() + (code.warning ? m.codeLineSpacing + wfm.height() : 0);
        qreal y = l.code.center().y() - total / 2;
        painter->setOpacity(code.muted ? m.mutedOpacity : 1.0);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRectF(l.code.left(), y, l.code.width(), fm.height()), Qt::AlignCenter,
                          code.code);
        // Opacity is restored before the warning, so a warning under a muted code stays at full
        // strength.
        painter->setOpacity(1.0);
        if (code.warning) {
            y += fm.height() + m.codeLineSpacing;
            painter->setFont(warningFont);
            painter->setPen(Palette::systemOrange());
            painter->drawText(QRectF(l.code.left(), y, l.code.width(), wfm.height()),
                              Qt::AlignCenter,
                              wfm.elidedText(*code.warning, Qt::ElideRight, int(l.code.width())));
        }
    }

    // The pointer lights up the part it is over: the toggle and the row are
    // two buttons.
    const auto *list = qobject_cast<const ClaimListView *>(m_view.data());
    // A toggle is shown whenever selection is offered: a filled check if ticked, an empty circle
    // if not.
    if (content.selected) {
        // Only a ClaimListView tints the toggle as its own part; a disabled toggle is passed as
        // not enabled.
        if (list)
            list->surfaces()->paintTint(*painter, {index.row(), ClaimListView::togglePart},
                                        l.toggle, m.toggleCornerRadius, !content.selectionDisabled);
        painter->setOpacity(content.selectionDisabled ? m.disabledToggleOpacity : 1.0);
        const QString symbol =
            *content.selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
        const QRectF symbolRect(l.toggle.center().x() - m.toggleSymbolSize / 2.0,
                                l.toggle.center().y() - m.toggleSymbolSize / 2.0,
                                m.toggleSymbolSize, m.toggleSymbolSize);
        Symbol::paint(painter, symbolRect, symbol, Palette::accent());
        painter->setOpacity(1.0);
    }

    // The row's surface: its tint, and the arrow that lights up with it.
    qreal active = 0;
    // A ClaimListView tints each part by its own surface state; the returned active level later
    // sets the arrow's colour.
    if (list) {
        const PaintedSurfaces::Key key{index.row(), ClaimListView::surfacePart};
        list->surfaces()->paintTint(*painter, key, l.surface, m.cornerRadius);
        active = list->surfaces()->activeLevel(key);
    } else {
        // A view that does not tell parts apart lights the row under the pointer.
        const bool hovered = option.state & QStyle::State_MouseOver;
        // Counts as pressed only when the row is also under the pointer.
        const bool pressed = hovered && (option.state & QStyle::State_Sunken);
        SurfaceTint::paint(*painter, l.surface, m.cornerRadius,
                           SurfaceTint::opacity(true, pressed, hovered ? 1.0 : 0.0));
        active = SurfaceTint::activeLevel(true, pressed, hovered ? 1.0 : 0.0);
    }
    // A ClaimListView decides for itself which row shows focus; other views go by the option's
    // focus state.
    const bool ringed =
        list ? list->showsFocus(index.row()) : bool(option.state & QStyle::State_HasFocus);
    if (ringed) {
        painter->setPen(QPen(Palette::accent(), 1));
        // The ring is a 1-pixel stroke drawn inside the surface's rounded edge.
        painter->drawPath(Shapes::innerStroke(l.surface, m.cornerRadius, 1));
    }

    // The contents are drawn after the tint and ring so they lie on top of them.
    paintLeading(*painter, content, l.leading);
    paintDetails(*painter, content, l.details);

    if (content.capMark)
        Symbol::paint(painter, l.capMark, QStringLiteral("exclamationmark.triangle"),
                      Palette::systemOrange());
    // Compact rows have no badge, just as layoutOf() gives them no room for one.
    if (!content.compact)
        ClaimStatusBadge::paint(*painter, l.badge.topLeft(), content.status);
    ClaimAmount::paint(*painter, l.amount, content.amountText, content.amountMarked, true);
    Symbol::paint(painter, l.arrow, QStringLiteral("chevron.right"),
                  SurfaceTint::arrowColor(active));
    // The divider sits on the bottom pixel of the full row rect, inside the gap below the surface,
    // so it does not change any row's height.
    if (m_dividers != Dividers::none) {
        const bool last = index.row() == index.model()->rowCount(index.parent()) - 1;
        if (!last || m_dividers == Dividers::afterEveryRow) {
            const QRect &r = option.rect;
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Palette::border());
        }
    }
    painter->restore();
}

void ClaimRowDelegate::paintLeading(QPainter &painter, const ClaimRowContent &content,
                                    const QRectF &rect) const
{
    // A row with an avatar profile shows the avatar instead of the status tile.
    if (content.avatarProfile) {
        avatarFor(*content.avatarProfile)->paintAvatar(painter, rect.topLeft());
        return;
    }
    // The one prototype tile is set to each row's status before it paints, so no row inherits the
    // previous row's look.
    m_tile->setStatus(content.status, content.capped);
    m_tile->paintTile(painter, rect.topLeft());
}

void ClaimRowDelegate::paintDetails(QPainter &painter, const ClaimRowContent &content,
                                    const QRectF &rect) const
{
    const ClaimRowMetrics &m = metrics();
    qreal y = rect.top();
    // The title always takes a single line, elided on the right.
    const QFontMetrics titleMetrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(Palette::primaryText());
    painter.drawText(QRectF(rect.left(), y, rect.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(content.title, Qt::ElideRight, int(rect.width())));
    y += titleMetrics.height();

    if (!content.subtitle.isEmpty()) {
        y += m.detailSpacing;
        const QFontMetrics fm(calloutFont());
        painter.setFont(calloutFont());
        painter.setPen(Palette::accent());
        painter.drawText(QRectF(rect.left(), y, rect.width(), fm.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         fm.elidedText(content.subtitle, Qt::ElideRight, int(rect.width())));
        y += fm.height();
    }

    const QFontMetrics caption(captionFont());
    if (hasMetaLine(content)) {
        y += m.detailSpacing;
        qreal x = rect.left();
        const qreal right = rect.right();
        const qreal line = caption.height();
        // The budget label keeps its width first; the date line gives way.
        const qreal dateWidth =
            content.dateLine.isEmpty() ? 0 : caption.horizontalAdvance(content.dateLine);
        // A group name may take up to half of the remaining width, the budget name whatever is
        // left after it, and the date the remainder. With 300 pixels, a group drawn at 100 leaves
        // x at 108; a budget drawn at 120 leaves x at 236, giving the date 64 pixels, elided.
        if (content.groupName) {
            x += paintBudgetName(painter, QPointF(x, y), (right - x) / 2, line, *content.groupName,
                                 HeadingTitleStyle::group) +
                 m.metaSpacing;
        }
        if (content.budgetName) {
            x += paintBudgetName(painter, QPointF(x, y), std::max<qreal>(0, right - x), line,
                                 *content.budgetName, HeadingTitleStyle::budget) +
                 m.metaSpacing;
        }
        // When the names already fill the line, the date is left out.
        if (dateWidth > 0 && x < right) {
            painter.setFont(captionFont());
            painter.setPen(Palette::secondaryText());
            painter.drawText(QRectF(x, y, right - x, line), Qt::AlignLeft | Qt::AlignVCenter,
                             caption.elidedText(content.dateLine, Qt::ElideRight, int(right - x)));
        }
        y += line;
    }

    // Laid out again at the details width, the same width detailsHeight() used, so the lines drawn
    // match the room set aside.
    const QStringList notes = noteLines(content.note, rect.width());
    if (!notes.isEmpty()) {
        y += m.detailSpacing;
        painter.setFont(captionFont());
        painter.setPen(Palette::systemOrange());
        for (const QString &line : notes) {
            painter.drawText(QRectF(rect.left(), y, rect.width(), caption.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, line);
            y += caption.height();
        }
    }
}

// The avatars are mutable, so const paint code can fetch or create them.
MemberAvatar *ClaimRowDelegate::avatarFor(const PayeeProfile &profile) const
{
    return m_avatars.avatarFor(profile);
}

void ClaimRowDelegate::setDividers(Dividers dividers)
{
    m_dividers = dividers;
    // A repaint is enough here, because dividers take no space of their own.
    if (m_view)
        m_view->viewport()->update();
}

bool ClaimRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Only tooltip requests are handled here; every other help event goes to the base class.
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto content = index.data(ClaimListModel::ContentRole).value<ClaimRowContent>();
    const Layout l = layout(content, option.rect, content.code.has_value());
    QString tip;
    // The code column's tooltip is checked first, then the cap mark's; any other spot gives no
    // text.
    if (content.code && l.code.contains(event->pos()))
        tip = content.codeTooltip();
    else if (content.capMark && l.capMark.contains(event->pos()))
        tip = content.capTooltip;
    // With no text, any tip already showing is hidden, and the event is still consumed so the base
    // class shows no tip of its own.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), plainToolTip(tip), view);
    return true;
}

ClaimListView::ClaimListView(QWidget *parent)
    : PaintedListView(parent)
    , m_delegate(new ClaimRowDelegate(this))
{
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    // Rows vary in height, so scrolling goes by pixels rather than by rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Rows are laid out again on each resize, so heights that depend on the width are measured
    // anew.
    setResizeMode(QListView::Adjust);
    // Space is the toggle's, where rows have one; Return opens.
    setSpacePresses(false);
}

QList<PaintedRowPart> ClaimListView::accessibleParts(const QModelIndex &index) const
{
    QList<PaintedRowPart> parts;
    // An index outside the model gives no parts.
    if (!m_model || !index.isValid() || index.row() >= m_model->rowCount())
        return parts;
    const ClaimRowContent &content = m_model->contentAt(index.row());
    // Built from the row's visual rect, so the accessible rectangles match the painted ones.
    const ClaimRowDelegate::Layout layout =
        ClaimRowDelegate::layout(content, visualRect(index), content.code.has_value());
    if (content.selected) {
        PaintedRowPart toggle;
        toggle.role = QAccessible::CheckBox;
        toggle.name = content.toggleName();
        toggle.rect = layout.toggle.toAlignedRect();
        toggle.checkable = true;
        toggle.checked = *content.selected;
        toggle.enabled = !content.selectionDisabled;
        // The press action is held as a closure and may outlive the view; through the QPointer it
        // then does nothing.
        QPointer<ClaimListView> self(const_cast<ClaimListView *>(this));
        const QUuid id = content.claimID;
        toggle.press = [self, id] {
            if (self)
                emit self->toggleRequested(id);
        };
        parts.append(std::move(toggle));
    }
    // The cap mark is reported as a graphic with a description and no press action.
    if (content.capMark) {
        PaintedRowPart mark;
        mark.role = QAccessible::Graphic;
        mark.name = QStringLiteral("超出额度");
        mark.description = content.capTooltip;
        mark.rect = layout.capMark.toAlignedRect();
        parts.append(std::move(mark));
    }
    return parts;
}

void ClaimListView::activateAccessibleRow(const QModelIndex &index)
{
    if (index.isValid())
        activateRow(index.row());
}

void ClaimListView::setClaimModel(ClaimListModel *model)
{
    m_model = model;
    setModel(model);
    // Rows without notes are all alike, so a long list need not measure each.
    auto measure = [this] {
        // Rows are reported as uniform only when the model says it has no notes; this is checked
        // again on every model reset, and only then.
        setUniformItemSizes(m_model && !m_model->hasNotes());
    };
    measure();
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, measure);
}

void ClaimListView::activateRow(int row)
{
    // Rows outside the model are ignored.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    emit openClaimRequested(m_model->contentAt(row).claimID);
}

void ClaimListView::activate(Key key)
{
    if (!m_model || key.row < 0 || key.row >= m_model->rowCount())
        return;
    const ClaimRowContent &content = m_model->contentAt(key.row);
    // A press on the toggle acts only when selection is offered and enabled; otherwise it does
    // nothing and never opens the claim.
    if (key.part == togglePart) {
        if (content.selected && !content.selectionDisabled)
            emit toggleRequested(content.claimID);
        return;
    }
    emit openClaimRequested(content.claimID);
}

PaintedListView::Key ClaimListView::pressableAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!m_model || !index.isValid() || index.row() >= m_model->rowCount())
        return {};
    const ClaimRowContent &content = m_model->contentAt(index.row());
    const ClaimRowDelegate::Layout layout =
        ClaimRowDelegate::layout(content, visualRect(index), content.code.has_value());
    // A disabled toggle returns an empty key, so pressing it neither toggles nor opens.
    if (content.selected && layout.toggle.contains(point))
        return content.selectionDisabled ? Key() : Key{index.row(), togglePart};
    // Points in the code column or in the gaps between rows are not pressable.
    if (layout.surface.contains(point))
        return {index.row(), surfacePart};
    return {};
}
