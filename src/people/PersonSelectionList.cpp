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

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

// --- PersonSelectionModel ---

PersonSelectionModel::PersonSelectionModel(JoinedTest joined, QObject *parent)
    : QAbstractListModel(parent)
    , m_joined(std::move(joined))
{
}

void PersonSelectionModel::setPeople(const QList<PayeeProfile> &people)
{
    beginResetModel();
    m_people = people;
    endResetModel();
}

void PersonSelectionModel::setSelected(const QSet<QUuid> &selected)
{
    const QSet<QUuid> changed = (selected - m_selected) | (m_selected - selected);
    m_selected = selected;
    for (qsizetype row = 0; row < m_people.size(); ++row)
        if (changed.contains(m_people.at(row).accountID)) {
            const QModelIndex at = index(int(row));
            emit dataChanged(at, at, {SelectedRole, Qt::AccessibleDescriptionRole});
        }
}

QModelIndex PersonSelectionModel::indexOf(const QUuid &accountID) const
{
    for (qsizetype row = 0; row < m_people.size(); ++row)
        if (m_people.at(row).accountID == accountID)
            return index(int(row));
    return {};
}

int PersonSelectionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_people.size());
}

QVariant PersonSelectionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_people.size())
        return {};
    const PayeeProfile &person = m_people.at(index.row());
    const bool joined = m_joined && m_joined(person.accountID);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return fullName(person);
    case Qt::AccessibleDescriptionRole:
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
    static const PersonSelectionRowMetrics m;
    return m;
}

QSize PersonSelectionDelegate::sizeHint(const QStyleOptionViewItem &option,
                                        const QModelIndex &) const
{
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
    const QRectF card = QRectF(option.rect).adjusted(0, 2, 0, -2);
    const QPainterPath shape = Shapes::continuousRoundedRect(card, m.cornerRadius);
    if (selected && !joined)
        painter->fillPath(shape, Palette::tint(PaletteRole::accent, m.selectedWash));

    const int midY = option.rect.center().y();
    int x = option.rect.left() + m.paddingX;
    const qreal inset = (m.indicator - m.indicatorSymbol) / 2.0;
    Symbol::paint(
        painter,
        QRectF(x + inset, midY - m.indicatorSymbol / 2.0, m.indicatorSymbol, m.indicatorSymbol),
        joined || selected ? u"checkmark.square.fill"_s : u"square"_s, Palette::accent());
    x += m.indicator + m.spacing;

    int right = option.rect.right() - m.paddingX;
    if (joined) {
        const QFont smallFont = uiFont(m.smallPixelSize);
        const QFontMetrics smallMetrics(smallFont);
        const QString text = u"已加入"_s;
        const int width = smallMetrics.horizontalAdvance(text);
        painter->setFont(smallFont);
        painter->setPen(Palette::secondaryText());
        painter->drawText(QPoint(right - width, midY + smallMetrics.ascent() / 2 - 1), text);
        right -= width + m.spacing;
    }
    MemberPermissionRow::paintIdentity(
        painter, QRect(x, option.rect.top(), std::max(0, right - x), option.rect.height()), person,
        option.widget);

    // The surface's tint lies over the row, also over a ticked row's wash.
    if (view)
        view->surfaces()->paintTint(*painter, {index.row()}, shape, !joined);
    if (view && view->showsFocus(index.row())) {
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
    : PressableRowsView(parent)
    , m_surfaces(new PaintedSurfaces(viewport()))
{
    m_surfaces->setRepaint([this](int row) {
        if (model() && row < model()->rowCount())
            viewport()->update(visualRect(model()->index(row, 0)));
    });
    // Also as the list scrolls or other people take the rows (the search
    // changed) under a resting pointer.
    m_surfaces->setHoverAt([this](const QPoint &point) { m_surfaces->setHovered(rowAt(point)); });
    setFocusPolicy(Qt::StrongFocus);
    setReturnPresses(true);
    setMouseTracking(true);
    installPaintedListAccessibility();
}

PaintedSurfaces::Key PersonSelectionView::rowAt(const QPoint &point) const
{
    const QModelIndex at = indexAt(point);
    return {at.isValid() && rowTakesFocus(at.row()) ? at.row() : -1};
}

void PersonSelectionView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        m_surfaces->press(rowAt(event->position().toPoint()));
    keepingCurrentRow(this, [this, event] { PressableRowsView::mousePressEvent(event); });
}

void PersonSelectionView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click is one more press of the row.
    mousePressEvent(event);
}

void PersonSelectionView::mouseMoveEvent(QMouseEvent *event)
{
    m_surfaces->setHovered(rowAt(event->position().toPoint()));
    keepingCurrentRow(this, [this, event] { PressableRowsView::mouseMoveEvent(event); });
}

void PersonSelectionView::mouseReleaseEvent(QMouseEvent *event)
{
    PressableRowsView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A row toggles when let go over the row it went down on, which the
    // keyboard then stands on; a press let go elsewhere moves nothing.
    const PaintedSurfaces::Key at = rowAt(event->position().toPoint());
    if (!m_surfaces->release(at))
        return;
    focusRow(at.row);
    pressRow(at.row);
}

void PersonSelectionView::leaveEvent(QEvent *event)
{
    m_surfaces->setHovered({});
    PressableRowsView::leaveEvent(event);
}

void PersonSelectionView::keyPressEvent(QKeyEvent *event)
{
    // Space holds the row down until it is let go, as on a button.
    const int current = currentIndex().row();
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && current >= 0 &&
        rowTakesFocus(current))
        m_surfaces->press({current});
    PressableRowsView::keyPressEvent(event);
}

void PersonSelectionView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        m_surfaces->press({});
    PressableRowsView::keyReleaseEvent(event);
}

void PersonSelectionView::focusOutEvent(QFocusEvent *event)
{
    // A key held while the focus leaves is never let go here.
    m_surfaces->press({});
    PressableRowsView::focusOutEvent(event);
}

bool PersonSelectionView::rowTakesFocus(int row) const
{
    return !model()->index(row, 0).data(PersonSelectionModel::JoinedRole).toBool();
}

void PersonSelectionView::pressRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount() || !isEnabled())
        return;
    const QModelIndex at = model()->index(row, 0);
    if (!at.data(PersonSelectionModel::JoinedRole).toBool())
        emit toggleRequested(at.data(PersonSelectionModel::AccountRole).value<QUuid>());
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
    if (index.isValid())
        pressRow(index.row());
}
