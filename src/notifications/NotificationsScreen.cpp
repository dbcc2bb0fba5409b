/*
 * Shows the notification feed in three day panels (今天, 昨天, 更早), each holding a
 * NotificationListView whose rows NotificationRowDelegate paints from a NotificationListModel. On
 * every store change the screen takes the shared feed from NotificationFeed::of and returns early
 * when the pointer is unchanged. Otherwise it splits the items by day label and hands each panel
 * its list. A row has up to two keyboard and press surfaces: the main part, only when the item has
 * a location, and the remove button. The view turns their activation into openRequested or
 * dismissRequested, and the screen answers through NotificationState; closing the screen marks
 * activity seen unless it was left by opening an item.
 */
#include "notifications/NotificationsScreen.h"

#include "notifications/EmailNotificationsControl.h"
#include "notifications/NotificationState.h"
#include "store/WorkspaceStore.h"
#include "ui/AnimationEffects.h"
#include "ui/AppButton.h"
#include "ui/ContentUnavailableView.h"
#include "ui/Headings.h"
#include "ui/PageHeading.h"
#include "ui/PaintedButton.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/Panel.h"
#include "ui/Shapes.h"
#include "ui/StatusTile.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

// --- NotificationListModel ---

void NotificationListModel::setItems(QList<AppNotification> items)
{
    // The whole list is replaced at once, so a reset replaces row-by-row inserts; the view clears
    // its row-keyed surface state before calling this.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int NotificationListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const
{
    // An index past the end, such as one held across a reset, answers nothing.
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const AppNotification &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.title;
    // Title, figure, 未读 when unread, then the note, joined by a full-width comma: for an unread
    // item with title T, figure F and no note, this gives "T，F，未读".
    case Qt::AccessibleTextRole: {
        QStringList parts{item.title};
        if (item.figure)
            parts << *item.figure;
        if (item.unread)
            parts << u"未读"_s;
        if (!item.note.isEmpty())
            parts << item.note;
        return parts.join(u"，"_s);
    }
    case Qt::AccessibleDescriptionRole: {
        // The second and third lines of the row: where it happened (the
        // group and budget, else the detail) and when.
        QStringList parts;
        if (item.place) {
            if (item.place->groupName)
                parts << *item.place->groupName;
            if (!item.place->budgetName.isEmpty())
                parts << item.place->budgetName;
        } else if (item.detail) {
            parts << *item.detail;
        }
        // The time text is formed against the clock at query time, not at the time the feed was
        // built.
        parts << NotificationFeed::notificationDateTimeText(item.time, Clock::now());
        return parts.join(u"，"_s);
    }
    // Rows have no tooltip; the only tip, the remove button's, comes from viewportEvent.
    case Qt::ToolTipRole:
        return QVariant();
    default:
        return {};
    }
}

// --- NotificationRowDelegate ---

namespace {

const NotificationRowMetrics &rowMetrics()
{
    // One shared metrics instance, built on first use.
    static const NotificationRowMetrics m;
    return m;
}

// One text line's height in the app font; sizing and painting both use it, so the heights they
// compute agree.
int lineHeight(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    return QFontMetrics(uiFont(pixelSize, weight)).height();
}

// A rounded square tinted with the accent, the symbol's base centred in it, and an optional badge
// disc at the base's bottom-right. All sizes scale with the tile's width through StatusTile's
// metrics.
void paintTile(QPainter &painter, const QRectF &tile, const QString &symbol)
{
    const StatusTileMetrics &m = StatusTile::metrics();
    const qreal size = tile.width();
    painter.fillPath(Shapes::continuousRoundedRect(tile, size * m.cornerRadius),
                     Palette::tint(PaletteRole::accent, m.fillOpacity));
    const StatusSymbolParts parts = statusSymbolParts(symbol);
    const qreal side = size * m.baseSymbol;
    const QRectF base(tile.left() + (size - side) / 2, tile.top() + (size - side) / 2, side, side);
    const QColor accent = Palette::accent();
    Symbol::paint(&painter, base, parts.base, accent);
    if (parts.badge.isEmpty())
        return;
    // The badge's diameter is its symbol plus padding on both sides, in tile widths.
    const qreal diameter = size * (m.badgeSymbol + 2 * m.badgePadding);
    // The badge's bottom-right corner is the base's corner moved by badgeOffset scaled to the
    // tile, and the badge extends up and left from there.
    const QPointF corner = base.bottomRight() + m.badgeOffset * size;
    const QRectF badge(corner.x() - diameter, corner.y() - diameter, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::surface());
    // An opaque surface disc first, so the translucent badge tint covers the base symbol under it
    // instead of mixing with it.
    painter.drawEllipse(badge);
    painter.setBrush(Palette::tint(PaletteRole::accent, m.badgeTintOpacity));
    painter.drawEllipse(badge);
    const qreal inset = size * m.badgePadding;
    Symbol::paint(&painter, badge.adjusted(inset, inset, -inset, -inset), parts.badge, accent);
}

// A symbol and a name on one line, as BudgetLabel draws it; returns the
// width used.
qreal paintNameLabel(QPainter &painter, const QPointF &origin, qreal available,
                     const QString &symbol, const QString &name, const QColor &color)
{
    const NotificationRowMetrics &m = rowMetrics();
    const QFont font = uiFont(m.placePixelSize, QFont::DemiBold);
    const QFontMetrics metrics(font);
    const int extent = symbolExtent(m.placePixelSize * BudgetNameLabel::metrics().symbolScale);
    const qreal height = metrics.height();
    Symbol::paint(&painter, QRectF(origin.x(), origin.y() + (height - extent) / 2, extent, extent),
                  symbol, color);
    const qreal textX = origin.x() + extent + BudgetNameLabel::metrics().spacing;
    // The name is elided to the room left after the symbol and spacing, clamped at zero so a
    // too-narrow line draws no text rather than using a negative width.
    const QString shown = metrics.elidedText(
        name, Qt::ElideRight, int(std::max<qreal>(0, available - (textX - origin.x()))));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(textX, origin.y(), available, height), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
    // The width used is symbol, spacing and the text as shown (possibly elided), so the caller can
    // place the next label right after it.
    return textX - origin.x() + metrics.horizontalAdvance(shown);
}

// Mirrors the layout of paint: the title line, then a place line or else a detail line, then the
// caption footer, with textSpacing between lines. With a place: title + spacing + place + spacing
// + caption.
int textColumnHeight(const AppNotification &item)
{
    const NotificationRowMetrics &m = rowMetrics();
    int height = lineHeight(m.titlePixelSize, QFont::DemiBold);
    if (item.place)
        height += m.textSpacing + lineHeight(m.placePixelSize, QFont::DemiBold);
    else if (item.detail)
        height += m.textSpacing + lineHeight(textStyles().callout);
    height += m.textSpacing + lineHeight(textStyles().caption);
    return height;
}

} // namespace

const NotificationRowMetrics &NotificationRowDelegate::metrics()
{
    return rowMetrics();
}

QRect NotificationRowDelegate::removeButtonRect(const QRect &row)
{
    const NotificationRowMetrics &m = metrics();
    // A removeBox square flush with the row's right edge (right() is inclusive, hence the +1) and
    // centred vertically, one pixel lower than exact centring.
    return QRect(row.right() + 1 - m.removeBox, row.center().y() - m.removeBox / 2 + 1, m.removeBox,
                 m.removeBox);
}

QRect NotificationRowDelegate::mainRect(const QRect &row)
{
    const NotificationRowMetrics &m = metrics();
    // The row minus the remove box and the gap before it, inset by the vertical padding; it never
    // overlaps the remove button.
    return row.adjusted(0, m.verticalPadding, -(m.removeBox + m.spacing), -m.verticalPadding);
}

QSize NotificationRowDelegate::sizeHint(const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const auto *model = qobject_cast<const NotificationListModel *>(index.model());
    const NotificationRowMetrics &m = metrics();
    // The taller of the tile and the text column, plus inner padding and vertical padding on both
    // sides; without a NotificationListModel the tile alone sets the height.
    const int content =
        model ? std::max(m.tileSize, textColumnHeight(model->item(index.row()))) : m.tileSize;
    return {option.rect.width(), content + 2 * m.padding + 2 * m.verticalPadding};
}

void NotificationRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const auto *model = qobject_cast<const NotificationListModel *>(index.model());
    if (!model)
        return;
    const AppNotification &item = model->item(index.row());
    const NotificationRowMetrics &m = metrics();
    const auto *view = qobject_cast<const NotificationListView *>(option.widget);
    // The hover level runs from 0 to 1 as the surfaces fade it, and stays 0 outside a
    // NotificationListView.
    const qreal hover = view ? view->hoverAmount(index.row()) : 0;
    const PaintedSurfaces::Key mainKey{index.row(), NotificationListView::mainPart};
    const PaintedSurfaces::Key removeKey{index.row(), NotificationListView::removePart};
    const bool onRemove = view && view->isKeyboardOn(removeKey);

    // save and restore bracket every pen, font and opacity change below, including the remove
    // button's opacity.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect main = mainRect(option.rect);
    // A row that leads somewhere is a clickable surface: the shared soft
    // tint while the pointer is on it, stronger while held down.
    if (item.location && view)
        view->surfaces()->paintTint(*painter, mainKey, QRectF(main), m.cornerRadius);
    // Only a row that leads somewhere is a keyboard stop, so only it gets a focus ring on its main
    // part.
    if (item.location && view && view->showsFocus(mainKey)) {
        painter->setPen(QPen(Palette::tint(PaletteRole::accent, 0.6), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(main).adjusted(0.5, 0.5, -0.5, -0.5), m.cornerRadius,
                                 m.cornerRadius);
    }

    const QRect inner = main.adjusted(m.padding, m.padding, -m.padding, -m.padding);
    const QRectF tile(inner.left(), inner.top(), m.tileSize, m.tileSize);
    paintTile(*painter, tile, item.symbol);
    // The unread dot overlaps the tile's top-left corner, and its surface-coloured outline keeps
    // it apart from the tile.
    if (item.unread) {
        const QRectF dot(tile.left() - m.dotOffset, tile.top() - m.dotOffset, m.dotSize, m.dotSize);
        painter->setPen(QPen(Palette::surface(), 2));
        painter->setBrush(Palette::accent());
        painter->drawEllipse(dot);
    }

    const qreal textLeft = tile.right() + m.columnSpacing;
    const qreal textWidth = inner.right() - textLeft;
    qreal y = inner.top();

    // Title line, the figure at its end.
    const QFont titleFont = uiFont(m.titlePixelSize, item.unread ? QFont::DemiBold : QFont::Medium);
    // Height is measured at DemiBold whatever the title's weight, as in textColumnHeight, so a row
    // keeps its height when it turns read.
    const int titleHeight = lineHeight(m.titlePixelSize, QFont::DemiBold);
    qreal titleRoom = textWidth;
    // The figure is drawn right-aligned first, and the title gets what remains minus figureGap.
    if (item.figure) {
        QFont figureFont = uiFont(m.titlePixelSize, QFont::DemiBold);
        const int figureWidth = QFontMetrics(figureFont).horizontalAdvance(*item.figure);
        painter->setFont(figureFont);
        painter->setPen(Palette::primaryText());
        painter->drawText(QRectF(textLeft, y, textWidth, titleHeight),
                          Qt::AlignRight | Qt::AlignVCenter, *item.figure);
        titleRoom = textWidth - figureWidth - m.figureGap;
    }
    painter->setFont(titleFont);
    painter->setPen(Palette::primaryText());
    // The room is clamped at zero so that a figure wider than the line leaves the title empty
    // instead of using a negative width.
    painter->drawText(QRectF(textLeft, y, std::max<qreal>(0, titleRoom), titleHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(item.title, Qt::ElideRight,
                                                         int(std::max<qreal>(0, titleRoom))));
    y += titleHeight + m.textSpacing;

    // Place line: the group and budget labels, else the detail.
    if (item.place) {
        qreal x = textLeft;
        const qreal placeHeight = lineHeight(m.placePixelSize, QFont::DemiBold);
        if (item.place->groupName) {
            x += paintNameLabel(*painter, QPointF(x, y), textLeft + textWidth - x, u"link"_s,
                                *item.place->groupName, Palette::groupTint());
            // A fixed 8-pixel gap between the group label and the budget label.
            x += 8;
        }
        if (!item.place->budgetName.isEmpty())
            paintNameLabel(*painter, QPointF(x, y), textLeft + textWidth - x, u"wallet.bifold"_s,
                           item.place->budgetName, Palette::accent());
        y += placeHeight + m.textSpacing;
    } else if (item.detail) {
        const QFont font = uiFont(textStyles().callout);
        const int height = lineHeight(textStyles().callout);
        painter->setFont(font);
        painter->setPen(Palette::secondaryText());
        painter->drawText(
            QRectF(textLeft, y, textWidth, height), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(*item.detail, Qt::ElideRight, int(textWidth)));
        y += height + m.textSpacing;
    }

    // Footer: the note, then the time.
    const QFont caption = uiFont(textStyles().caption);
    const QFontMetrics captionMetrics(caption);
    const int captionHeight = lineHeight(textStyles().caption);
    const QString time = NotificationFeed::notificationDateTimeText(item.time, Clock::now());
    const int timeWidth = captionMetrics.horizontalAdvance(time);
    painter->setFont(caption);
    painter->setPen(Palette::secondaryText());
    qreal x = textLeft;
    if (!item.note.isEmpty()) {
        // The note gets the width left after the time and footerSpacing, and only the note is
        // elided, never the time.
        const int room = std::max(0, int(textWidth) - timeWidth - m.footerSpacing);
        const QString note = captionMetrics.elidedText(item.note, Qt::ElideRight, room);
        painter->drawText(QRectF(x, y, room, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          note);
        // x moves on by the width of the note as drawn, so the time sits right after a short note.
        x += captionMetrics.horizontalAdvance(note) + m.footerSpacing;
    }
    painter->drawText(QRectF(x, y, timeWidth + 1, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      time);

    // A divider under every row but the section's last.
    if (index.row() + 1 < model->rowCount()) {
        painter->setPen(QPen(Palette::border(), 1));
        const qreal y = option.rect.bottom() + 0.5;
        painter->drawLine(QPointF(option.rect.left(), y), QPointF(option.rect.right(), y));
    }

    // The remove button, shown while the row is hovered or the button has
    // keyboard focus (the keyboard on the row itself does not show it).
    if (hover > 0 || onRemove) {
        // Keyboard focus on the button shows it fully; otherwise its opacity follows the hover
        // fade.
        painter->setOpacity(onRemove ? 1.0 : hover);
        const QRect remove = removeButtonRect(option.rect);
        if (view->showsFocus(removeKey)) {
            painter->setPen(QPen(Palette::tint(PaletteRole::accent, 0.6), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(remove).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        // Inset by half the difference on each side, so the removeSymbol square is centred in
        // removeBox.
        Symbol::paint(painter,
                      QRectF(remove).adjusted((m.removeBox - m.removeSymbol) / 2.0,
                                              (m.removeBox - m.removeSymbol) / 2.0,
                                              -(m.removeBox - m.removeSymbol) / 2.0,
                                              -(m.removeBox - m.removeSymbol) / 2.0),
                      u"xmark"_s, Palette::secondaryText());
    }
    painter->restore();
}

// --- NotificationListView ---

NotificationListView::NotificationListView(QWidget *parent)
    : PaintedListView(parent)
    , m_model(new NotificationListModel(this))
    , m_rows(new PaintedSurfaces(viewport()))
{
    // The surfaces repaint only the affected row while its hover or press state animates.
    m_rows->setRepaint([this](int row) { repaintRow(row); });
    setModel(m_model);
    setItemDelegate(new NotificationRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // No scroll bars: the view takes the height of all its rows through sizeHint, and the page
    // around it scrolls.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows differ in height (a place or detail line, or neither), so uniform item sizes would be
    // wrong.
    setUniformItemSizes(false);
    setSpacing(0);
    // Each row and each remove button is a keyboard stop of its own.
    setTabWalk(TabWalk::eachSurface);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The height is fixed to sizeHint, while the width stretches to the panel.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(u"动态列表"_s);
}

void NotificationListView::setItems(QList<AppNotification> items)
{
    const auto ids = [](const QList<AppNotification> &list) {
        QStringList all;
        for (const AppNotification &item : list)
            all.append(item.id);
        return all;
    };
    const auto change = [&] {
        // Focus stays at the same place in the list: after a removal, on
        // the item that took the removed one's row.
        const Key current = keyboardSurface();
        // Surface state is keyed by row number, so it is cleared before the rows change under it.
        m_rows->reset();
        // The pointer then rests on whatever took the place it was on.
        m_model->setItems(std::move(items));
        updateGeometry();
        if (current.isValid() && m_model->rowCount() > 0) {
            // The focused row is clamped to the last row, so removing the last item moves focus to
            // the new last row. A row without a location has only its remove button as a stop, so
            // the part falls back to removePart.
            const int row = std::min(current.row, m_model->rowCount() - 1);
            placeKeyboard({row, m_model->item(row).location ? current.part : int(removePart)},
                          false);
        }
    };
    // Rows that come or go fade (ease in, 0.18 s): the old list fades out
    // over the new one, so rows that stay do not flicker. A change of what
    // rows show does not fade.
    if (ids(items) != ids(m_model->items()))
        Motion::fadeOut(this, MotionCurve::easeIn(rowMotionMs));
    change();
}

qreal NotificationListView::hoverAmount(int row) const
{
    // The row key carries no part, so hover covers the whole row.
    return m_rows->hoverLevel({row});
}

int NotificationListView::pressedRow() const
{
    const PaintedSurfaces::Key pressed = surfaces()->pressed();
    // Gives -1 when nothing is pressed or the press is on the remove button.
    return pressed.part == mainPart ? pressed.row : -1;
}

// The remove button is pressable on every row; the main part only on rows with a location.
// Elsewhere the key stays invalid.
PaintedListView::Key NotificationListView::pressableAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return {};
    const QRect row = visualRect(index);
    if (NotificationRowDelegate::removeButtonRect(row).contains(point))
        return {index.row(), removePart};
    if (m_model->item(index.row()).location &&
        NotificationRowDelegate::mainRect(row).contains(point))
        return {index.row(), mainPart};
    return {};
}

QList<int> NotificationListView::rowParts(int row) const
{
    // A row that leads nowhere is no button; its remove button is.
    if (m_model->item(row).location)
        return {mainPart, removePart};
    return {removePart};
}

void NotificationListView::activate(Key key)
{
    // Drops keys that are not stops, such as the main part of a row without a location.
    if (!isStop(key))
        return;
    // A copy: emitting can lead to a store change and a refresh that resets the model under a
    // reference.
    const AppNotification item = m_model->item(key.row);
    if (key.part == removePart)
        emit dismissRequested(item);
    else
        emit openRequested(item);
}

// Index 0 is the remove button, the only accessible child; -1 stands for the row itself.
int NotificationListView::accessiblePart(Key key) const
{
    // The remove button is the row's one part.
    return key.part == removePart ? 0 : -1;
}

Qt::CursorShape NotificationListView::cursorOver(Key key) const
{
    return key.isValid() && key.part == mainPart ? Qt::PointingHandCursor : Qt::ArrowCursor;
}

// Height is the sum of every row's hint; the width is only a hint, and the Expanding policy
// stretches it.
QSize NotificationListView::sizeHint() const
{
    int height = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += sizeHintForRow(row);
    return {200, height};
}

void NotificationListView::pointerAt(const QPoint &point, bool)
{
    // The row shows its remove button wherever the pointer is on it; its
    // main part is tinted only while the pointer is on that part.
    const QModelIndex index = indexAt(point);
    // A pointer outside every row sets row -1, clearing the hover.
    m_rows->setHovered({index.isValid() ? index.row() : -1});
}

bool NotificationListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The remove button's help.
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() &&
            NotificationRowDelegate::removeButtonRect(visualRect(index)).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), u"移除这条动态"_s, viewport());
        } else {
            QToolTip::hideText();
        }
        // Every tooltip event stops here; outside the remove button any shown tip is hidden, so
        // rows never show one.
        return true;
    }
    return PaintedListView::viewportEvent(event);
}

bool NotificationListView::isCurrent(int row) const
{
    return row >= 0 && currentIndex().isValid() && currentIndex().row() == row;
}

void NotificationListView::dismissRow(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        emit dismissRequested(m_model->item(row));
}

void NotificationListView::keyPressEvent(QKeyEvent *event)
{
    // Delete removes the current row, wherever on it the keyboard is.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        currentIndex().isValid()) {
        setFocusRingShown(true);
        dismissRow(currentIndex().row());
        event->accept();
        return;
    }
    PaintedListView::keyPressEvent(event);
}

QList<PaintedRowPart> NotificationListView::accessibleParts(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return {};
    const AppNotification &item = m_model->item(index.row());
    // The remove button is the only accessible child; the row's own role comes from
    // accessibleRowState.
    PaintedRowPart remove;
    remove.role = QAccessible::Button;
    remove.name = u"移除动态："_s + item.title;
    remove.description = u"移除这条动态"_s;
    remove.rect = NotificationRowDelegate::removeButtonRect(visualRect(index));
    remove.focusable = true;
    remove.focused = isKeyboardOn({index.row(), removePart});
    // The press callback can outlive this view and this row, so it holds a QPointer and the id. At
    // press time it finds the row again by id and does nothing when the view is gone or the item
    // has left the list.
    QPointer<NotificationListView> self(const_cast<NotificationListView *>(this));
    const QString id = item.id;
    remove.press = [self, id] {
        if (!self)
            return;
        for (int row = 0; row < self->m_model->rowCount(); ++row)
            if (self->m_model->item(row).id == id) {
                self->dismissRow(row);
                return;
            }
    };
    return {remove};
}

PaintedRowState NotificationListView::accessibleRowState(const QModelIndex &index) const
{
    // A row that leads nowhere is no button: neither a keyboard stop nor
    // pressable (its remove button still is both).
    PaintedRowState state;
    const bool leads =
        index.isValid() && index.row() < m_model->rowCount() && m_model->item(index.row()).location;
    state.focusable = leads;
    state.pressable = leads;
    return state;
}

void NotificationListView::activateAccessibleRow(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return;
    const AppNotification item = m_model->item(index.row());
    // A row without a location does nothing when activated.
    if (item.location)
        emit openRequested(item);
}

// --- NotificationsScreen ---

namespace {
const QStringList &dayLabels()
{
    // This order is the panels' order on screen, and the labels must match dayLabel's output text,
    // since refresh matches items to panels by text.
    static const QStringList labels{u"今天"_s, u"昨天"_s, u"更早"_s};
    return labels;
}
} // namespace

NotificationsScreen::NotificationsScreen(WorkspaceStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setAccessibleName(u"动态"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    m_accessory = new QWidget;
    auto *accessoryLayout = new QHBoxLayout(m_accessory);
    accessoryLayout->setContentsMargins(0, 0, 0, 0);
    accessoryLayout->setSpacing(10);
    m_clear = new AppButton(u"清除已读"_s);
    m_clear->setSymbol(u"trash"_s);
    connect(m_clear, &QAbstractButton::clicked, this, [this] { clearRead(); });
    accessoryLayout->addWidget(m_clear);
    // The email control appears only for cloud sessions that are not guests.
    if (store && store->cloudAPI() && !store->isGuest()) {
        m_email = new EmailNotificationsControl(store->cloudAPI(), store->profile().accountID);
        accessoryLayout->addWidget(m_email);
    }

    PageHeadingArguments arguments;
    arguments.title = u"动态"_s;
    arguments.accessory = m_accessory;
    m_heading = new PageHeading(std::move(arguments));
    m_heading->setObjectName(u"pageHeading"_s);
    layout->addWidget(m_heading);

    m_empty = new ContentUnavailableView(
        u"没有动态"_s, u"bell"_s,
        u"审核结果、到账、预算截止，以及加入团队、成为管理员等变化会出现在这里。"_s);
    m_empty->setMinimumHeight(320);
    layout->addWidget(m_empty);

    // Every day panel is created up front; refresh hides the empty ones.
    for (const QString &label : dayLabels()) {
        auto *panel = new Panel(label);
        panel->setAccessibleName(label);
        auto *list = new NotificationListView(panel);
        list->setAccessibleName(label);
        panel->addWidget(list);
        connect(list, &NotificationListView::openRequested, this,
                [this](const AppNotification &item) { open(item); });
        connect(list, &NotificationListView::dismissRequested, this,
                [this](const AppNotification &item) { dismiss(item); });
        layout->addWidget(panel);
        m_sections.append({label, panel, list});
    }
    layout->addStretch();

    // Any store change calls refresh, which returns early while the shared feed is unchanged.
    if (store)
        connect(store, &WorkspaceStore::changed, this, &NotificationsScreen::refresh);
    refresh();
}

NotificationsScreen::~NotificationsScreen()
{
    // Leaving the page marks everything up to now seen, except once after
    // the user left it by opening an item.
    if (!m_store)
        return;
    // The change below must not reach this half-destroyed screen.
    disconnect(m_store, nullptr, this, nullptr);
    // The keep-unread flag is one-shot: open sets it, and the next leave only clears it.
    WorkspaceNavigation &navigation = m_store->navigation();
    if (navigation.keepsUnreadOnLeave())
        navigation.setKeepsUnreadOnLeave(false);
    else
        NotificationState::markActivitySeen(*m_store);
}

QList<Panel *> NotificationsScreen::visibleSections() const
{
    QList<Panel *> panels;
    for (const Section &section : m_sections) {
        if (!section.panel->isHidden())
            panels.append(section.panel);
    }
    return panels;
}

NotificationListView *NotificationsScreen::sectionList(const QString &dayLabel) const
{
    for (const Section &section : m_sections) {
        if (section.label == dayLabel)
            return section.list;
    }
    return nullptr;
}

void NotificationsScreen::refresh()
{
    if (!m_store)
        return;
    const auto feed = NotificationFeed::of(*m_store);
    // A pointer comparison: NotificationFeed::of shares one built feed until what it reads
    // changes, so an equal pointer means there is nothing to redraw.
    if (feed == m_feed)
        return;
    m_feed = feed;

    const int unread = NotificationFeed::unreadCount(*feed);
    // True when at least one item is read: 5 items with 2 unread give the note "2 条未读" and an
    // enabled clear button.
    const bool hasRead = unread < feed->size();
    QString noteText;
    if (!feed->isEmpty())
        noteText = unread > 0 ? QString::number(unread) + u" 条未读"_s : u"没有未读动态"_s;
    // The heading is rebuilt only when the note text changes.
    if (noteText != m_noteText) {
        m_noteText = noteText;
        PageHeadingArguments arguments = m_heading->arguments();
        arguments.notes.clear();
        if (!noteText.isEmpty())
            arguments.notes.append(HeadingNote{
                u"bell"_s, noteText,
                roleColor(unread > 0 ? PaletteRole::accent : PaletteRole::secondaryText)});
        m_heading->setArguments(std::move(arguments));
    }
    // The clear button hides with an empty feed. When nothing is read it stays visible but
    // disabled, with a tooltip saying why.
    m_clear->setVisible(!feed->isEmpty());
    m_clear->setEnabled(hasRead);
    m_clear->setToolTip(hasRead ? QString() : u"没有已读的动态"_s);

    m_empty->setVisible(feed->isEmpty());
    // One instant for every item, so all items are sorted into days against the same "now".
    const Date now = Clock::now();
    QHash<QString, QList<AppNotification>> byDay;
    for (const AppNotification &item : *feed)
        byDay[NotificationFeed::dayLabel(item.time, now)].append(item);
    for (const Section &section : std::as_const(m_sections)) {
        // A label with no items gives an empty list, which hides its panel and empties its list.
        QList<AppNotification> items = byDay.value(section.label);
        Motion::setVisible(section.panel, !items.isEmpty(),
                           MotionCurve::easeIn(NotificationListView::rowMotionMs));
        section.list->setItems(std::move(items));
    }
}

void NotificationsScreen::open(const AppNotification &item)
{
    if (!m_store || !item.location)
        return;
    // Opening marks the item read and sets the one-shot flag, so the destructor skips marking
    // activity seen.
    NotificationState::markNotificationsRead(*m_store, item.id);
    WorkspaceNavigation &navigation = m_store->navigation();
    navigation.setKeepsUnreadOnLeave(true);
    // The request is a copy, so setting returnTo leaves the feed item untouched; navigation goes
    // to the item's page and comes back to notifications.
    LedgerOrigin request = *item.location;
    request.returnTo = WorkspacePage::notifications;
    navigation.setReturnRequest(request);
    navigation.setNavigationRequest(request.page);
}

void NotificationsScreen::dismiss(const AppNotification &item)
{
    if (m_store)
        NotificationState::dismissNotifications(*m_store, {item.id});
}

void NotificationsScreen::clearRead()
{
    if (!m_store || !m_feed)
        return;
    QStringList ids;
    // Dismisses every read item of the feed as last shown, in one call; dismissNotifications drops
    // ids that are already dismissed.
    for (const AppNotification &item : *m_feed) {
        if (!item.unread)
            ids.append(item.id);
    }
    NotificationState::dismissNotifications(*m_store, ids);
}
