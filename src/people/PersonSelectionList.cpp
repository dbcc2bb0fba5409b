/*
 * Model, delegate and view for the picker's person list. The model holds the people and a copy of
 * the selection. It asks its JoinedTest per row whether a person is already in the list, and
 * exposes name, profile, id, joined and selected through roles. The delegate paints each row from
 * those roles alone. The view turns a press, key or accessibility action on a row into
 * toggleRequested with the account id, leaving the selection change to its listener, which pushes
 * the result back through setSelected.
 */
#include "people/PersonSelectionList.h"

#include "model/PeopleRules.h"
#include "ui/InteractiveSurface.h"
#include "ui/MemberPermissionRow.h"
#include "ui/PaintedButton.h"
#include "ui/Palette.h"
#include "ui/PaletteLabel.h"
#include "ui/RowPainting.h"
#include "ui/Shapes.h"
#include "ui/Symbol.h"

#include <QPainter>

using namespace Qt::StringLiterals;

// --- PersonSelectionModel ---

PersonSelectionModel::PersonSelectionModel(JoinedTest joined, QObject *parent)
    : QAbstractListModel(parent)
    , m_joined(std::move(joined))
{
}

// A full reset rebuilds every row; the selection kept in m_selected is untouched.
void PersonSelectionModel::setPeople(const QList<PayeeProfile> &people)
{
    beginResetModel();
    m_people = people;
    endResetModel();
}

void PersonSelectionModel::setSelected(const QSet<QUuid> &selected)
{
    // The symmetric difference limits repaints to rows whose tick changed. Example: {a,b} to {b,c}
    // signals rows a and c only.
    const QSet<QUuid> changed = (selected - m_selected) | (m_selected - selected);
    m_selected = selected;
    for (qsizetype row = 0; row < m_people.size(); ++row)
        if (changed.contains(m_people.at(row).accountID)) {
            const QModelIndex at = index(int(row));
            // The description role is signalled too, because its text follows the tick. JoinedRole
            // is not signalled, so a change in what JoinedTest answers shows only after setPeople.
            emit dataChanged(at, at, {SelectedRole, Qt::AccessibleDescriptionRole});
        }
}

QModelIndex PersonSelectionModel::indexOf(const QUuid &accountID) const
{
    // A linear scan; an id that is not listed gives an invalid index.
    for (qsizetype row = 0; row < m_people.size(); ++row)
        if (m_people.at(row).accountID == accountID)
            return index(int(row));
    return {};
}

int PersonSelectionModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_people.size());
}

QVariant PersonSelectionModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range rows answer an empty variant for every role.
    if (!index.isValid() || index.row() >= m_people.size())
        return {};
    const PayeeProfile &person = m_people.at(index.row());
    // Without a JoinedTest, nobody counts as joined.
    const bool joined = m_joined && m_joined(person.accountID);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return fullName(person);
    case Qt::AccessibleDescriptionRole:
        // For a joined person, "已加入" wins over the tick state.
        return joined ? u"已加入"_s
                      : (m_selected.contains(person.accountID) ? u"已勾选"_s : u"未勾选"_s);
    case ProfileRole:
        return QVariant::fromValue(person);
    case AccountRole:
        return QVariant::fromValue(person.accountID);
    case JoinedRole:
        return joined;
    case SelectedRole:
        return m_selected.contains(person.accountID);
    default:
        return {};
    }
}

Qt::ItemFlags PersonSelectionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A joined person's row cannot be pressed.
    return index.data(JoinedRole).toBool() ? Qt::ItemNeverHasChildren
                                           : Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// --- PersonSelectionDelegate ---

const PersonSelectionRowMetrics &PersonSelectionDelegate::metrics()
{
    // A function-local static built once and shared by every delegate.
    static const PersonSelectionRowMetrics m;
    return m;
}

QSize PersonSelectionDelegate::sizeHint(const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
    // The row height is fixed; the width follows the view.
    return {option.rect.width(), metrics().height};
}

void PersonSelectionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const PersonSelectionRowMetrics &m = metrics();
    const auto person = index.data(PersonSelectionModel::ProfileRole).value<PayeeProfile>();
    const bool joined = index.data(PersonSelectionModel::JoinedRole).toBool();
    const bool selected = index.data(PersonSelectionModel::SelectedRole).toBool();
    const InteractiveSurfaceMetrics &surface = InteractiveSurface::metrics();
    const auto *view = qobject_cast<const PersonSelectionView *>(option.widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A joined person's row is a disabled surface: faded, without tints.
    if (joined)
        painter->setOpacity(surface.disabledOpacity);
    // The card is inset 2 px at the top and bottom, leaving a gap between rows.
    const QRectF card = QRectF(option.rect).adjusted(0, 2, 0, -2);
    const QPainterPath shape = Shapes::continuousRoundedRect(card, m.cornerRadius);
    if (selected && !joined)
        painter->fillPath(shape, Palette::tint(PaletteRole::accent, m.selectedWash));

    const int midY = option.rect.center().y();
    int x = option.rect.left() + m.paddingX;
    // The symbol is centred in the indicator box: an indicator of 20 with a symbol of 16 gives an
    // inset of 2.
    const qreal inset = (m.indicator - m.indicatorSymbol) / 2.0;
    // A joined row always shows the filled checkmark, whatever the selection holds.
    Symbol::paint(
        painter,
        QRectF(x + inset, midY - m.indicatorSymbol / 2.0, m.indicatorSymbol, m.indicatorSymbol),
        joined || selected ? u"checkmark.square.fill"_s : u"square"_s, Palette::accent());
    x += m.indicator + m.spacing;

    int right = option.rect.right() - m.paddingX;
    // The label is right-aligned, and `right` shrinks past it so the identity stops before the
    // label.
    if (joined) {
        const QFont smallFont = uiFont(m.smallPixelSize);
        const QFontMetrics smallMetrics(smallFont);
        const QString text = u"已加入"_s;
        const int width = smallMetrics.horizontalAdvance(text);
        painter->setFont(smallFont);
        painter->setPen(Palette::secondaryText());
        // Half the ascent below the midline, less one, centres the text vertically on the row.
        painter->drawText(QPoint(right - width, midY + smallMetrics.ascent() / 2 - 1), text);
        right -= width + m.spacing;
    }
    // std::max keeps the identity rectangle's width from going negative on a narrow row.
    MemberPermissionRow::paintIdentity(
        painter, QRect(x, option.rect.top(), std::max(0, right - x), option.rect.height()), person,
        option.widget);

    // The surface's tint lies over the row, also over a ticked row's wash.
    if (view)
        view->surfaces()->paintTint(*painter, {index.row()}, shape, !joined);
    if (view && view->showsFocus(index.row())) {
        // Insetting by half the pen width keeps the ring's stroke inside the card.
        const qreal half = m.focusBorder / 2;
        painter->setPen(QPen(Palette::accent(), m.focusBorder));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(
            Shapes::continuousRoundedRect(card.adjusted(half, half, -half, -half), m.cornerRadius));
    }
    painter->restore();
}

// --- PersonSelectionView ---

PersonSelectionView::PersonSelectionView(QWidget *parent)
    : PaintedListView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setTabWalk(TabWalk::eachSurface);
}

QList<int> PersonSelectionView::rowParts(int row) const
{
    // A joined row has no parts, so it offers no stop; any other row has the single part 0.
    if (model()->index(row, 0).data(PersonSelectionModel::JoinedRole).toBool())
        return {};
    return {0};
}

void PersonSelectionView::activate(Key key)
{
    // Keys that are not stops, such as joined rows, and a disabled view do nothing.
    if (!isStop(key) || !isEnabled())
        return;
    emit toggleRequested(
        model()->index(key.row, 0).data(PersonSelectionModel::AccountRole).value<QUuid>());
}

QList<PaintedRowPart> PersonSelectionView::accessibleParts(const QModelIndex &) const
{
    // The row is the control; its parts are pictures.
    return {};
}

PaintedRowState PersonSelectionView::accessibleRowState(const QModelIndex &index) const
{
    PaintedRowState state;
    if (!index.isValid())
        return state;
    const bool joined = index.data(PersonSelectionModel::JoinedRole).toBool();
    // A joined person counts as ticked, matching the painted checkmark, but is reported disabled.
    const bool ticked = joined || index.data(PersonSelectionModel::SelectedRole).toBool();
    state.checkable = true;
    state.checked = ticked;
    state.selected = ticked;
    state.enabled = !joined;
    state.value = ticked ? u"已勾选"_s : u"未勾选"_s;
    return state;
}

void PersonSelectionView::activateAccessibleRow(const QModelIndex &index)
{
    // This goes through activate, so the same stop check applies; an invalid index is ignored.
    if (index.isValid())
        activate({index.row()});
}
