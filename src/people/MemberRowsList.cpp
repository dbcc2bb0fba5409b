#include "people/MemberRowsList.h"

#include "model/PeopleRules.h"
#include "ui/PaintedButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

// --- MemberRowsModel ---

void MemberRowsModel::setRows(const QList<MemberRow> &rows)
{
    bool samePeople = rows.size() == m_rows.size();
    for (qsizetype i = 0; samePeople && i < rows.size(); ++i)
        samePeople = rows.at(i).member.accountID == m_rows.at(i).member.accountID;
    if (!samePeople) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    const QList<MemberRow> before = m_rows;
    m_rows = rows;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!(rows.at(i) == before.at(i)))
            emit dataChanged(index(int(i)), index(int(i)));
}

int MemberRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MemberRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MemberRow &row = m_rows.at(index.row());
    const bool box = row.accessory == MemberRow::Accessory::checkBox;
    switch (role) {
    case Qt::DisplayRole:
        return fullName(row.member);
    case Qt::AccessibleTextRole:
        return box ? row.label : fullName(row.member);
    case Qt::AccessibleDescriptionRole:
        return row.roleText();
    case ProfileRole:
        return QVariant::fromValue(row.member);
    case AccountRole:
        return QVariant::fromValue(row.member.accountID);
    case CheckBoxRole:
        return box;
    case CheckedRole:
        return row.checked;
    case AdministratorRole:
        return row.administrator;
    case DangerRole:
        return row.danger;
    case LabelRole:
        return row.label;
    default:
        return {};
    }
}

Qt::ItemFlags MemberRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const MemberRow &row = m_rows.at(index.row());
    return row.enabled ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::ItemNeverHasChildren;
}

// --- MemberRowsDelegate ---

QSize MemberRowsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), MemberPermissionRow::paintedHeight()};
}

void MemberRowsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const auto *model = qobject_cast<const MemberRowsModel *>(index.model());
    if (!model || index.row() >= model->rows().size())
        return;
    const auto *view = qobject_cast<const MemberRowsView *>(option.widget);
    MemberPermissionRow::paint(painter, option.rect, model->rows().at(index.row()),
                               view && view->showsFocus(index.row()),
                               index.row() + 1 < model->rowCount(), option.widget,
                               view ? view->surfaces()->tintOpacity({index.row()}) : 0.0);
}

// --- MemberRowsView ---

MemberRowsView::MemberRowsView(QWidget *parent)
    : PressableRowsView(parent)
    , m_model(new MemberRowsModel(this))
    , m_surfaces(new PaintedSurfaces(viewport()))
{
    m_surfaces->setRepaint([this](int row) {
        if (row < m_model->rowCount())
            viewport()->update(visualRect(m_model->index(row)));
    });
    // Also as the page scrolls or the rows change under a resting pointer.
    m_surfaces->setHoverAt([this](const QPoint &point) { m_surfaces->setHovered({boxAt(point)}); });
    setModel(m_model);
    setItemDelegate(new MemberRowsDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Focus only while some row has a check box to press.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(u"成员列表"_s);
    setMouseTracking(true);
}

void MemberRowsView::setRows(const QList<MemberRow> &rows)
{
    m_model->setRows(rows);
    m_surfaces->reset();
    setFixedHeight(int(rows.size()) * MemberPermissionRow::paintedHeight());
    const bool pressable = focusableRow(-1, 1) >= 0;
    setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    // Focus stays on a check box that can take it.
    const int current = currentIndex().row();
    if (hasFocus() && pressable && focusableRow(current - 1, 1) != current) {
        const int next = focusableRow(current - 1, 1);
        focusRow(next >= 0 ? next : focusableRow(int(rows.size()), -1));
    }
}

QModelIndex MemberRowsView::indexOfLabel(const QString &label) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex at = m_model->index(row);
        if (at.data(MemberRowsModel::LabelRole).toString() == label)
            return at;
    }
    return {};
}

bool MemberRowsView::rowTakesFocus(int row) const
{
    const MemberRow &at = m_model->rows().at(row);
    return at.hasCheckBox() && at.enabled;
}

void MemberRowsView::pressRow(int row)
{
    if (row < 0 || row >= m_model->rows().size() || !isEnabled())
        return;
    const MemberRow &at = m_model->rows().at(row);
    if (!at.hasCheckBox() || !at.enabled)
        return;
    emit toggled(at.member.accountID, !at.checked);
}

int MemberRowsView::boxAt(const QPoint &point) const
{
    if (!isEnabled())
        return -1;
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.row() >= m_model->rows().size() || !rowTakesFocus(index.row()))
        return -1;
    return MemberPermissionRow::checkBoxShape(visualRect(index)).contains(QPointF(point))
               ? index.row()
               : -1;
}

void MemberRowsView::mousePressEvent(QMouseEvent *event)
{
    const int row = event->button() == Qt::LeftButton ? boxAt(event->position().toPoint()) : -1;
    if (row < 0) {
        event->ignore();
        return;
    }
    // A pressed check box takes the focus as a clicked button does, without
    // the keyboard's ring; the keyboard's row follows only a click that
    // counts.
    setFocus(Qt::MouseFocusReason);
    m_surfaces->press({row});
    m_surfaces->setHovered({row});
    event->accept();
}

void MemberRowsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click is one more press of the box.
    mousePressEvent(event);
}

void MemberRowsView::mouseMoveEvent(QMouseEvent *event)
{
    m_surfaces->setHovered({boxAt(event->position().toPoint())});
    event->accept();
}

void MemberRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_surfaces->pressed().isValid()) {
        event->ignore();
        return;
    }
    event->accept();
    // Let go outside the box it went down on, the press is called off.
    const int at = boxAt(event->position().toPoint());
    if (!m_surfaces->release({at}))
        return;
    focusRow(at);
    pressRow(at);
}

void MemberRowsView::leaveEvent(QEvent *event)
{
    m_surfaces->setHovered({});
    PressableRowsView::leaveEvent(event);
}

void MemberRowsView::keyPressEvent(QKeyEvent *event)
{
    // Space holds the check box down until it is let go, as on a button.
    const int current = currentIndex().row();
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && current >= 0 &&
        rowTakesFocus(current))
        m_surfaces->press({current});
    PressableRowsView::keyPressEvent(event);
}

void MemberRowsView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        m_surfaces->press({});
    PressableRowsView::keyReleaseEvent(event);
}

void MemberRowsView::focusOutEvent(QFocusEvent *event)
{
    // A key held while the focus leaves is never let go here.
    m_surfaces->press({});
    PressableRowsView::focusOutEvent(event);
}

QList<PaintedRowPart> MemberRowsView::accessibleParts(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model->rows().size())
        return {};
    const MemberRow &row = m_model->rows().at(index.row());
    if (!row.hasCheckBox())
        return {};
    QPointer<MemberRowsView> self(const_cast<MemberRowsView *>(this));
    const int at = index.row();
    return {MemberPermissionRow::checkBoxPart(visualRect(index), row, [self, at] {
        if (self)
            self->pressRow(at);
    })};
}

PaintedRowState MemberRowsView::accessibleRowState(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model->rows().size())
        return {};
    return MemberPermissionRow::rowState(m_model->rows().at(index.row()));
}

void MemberRowsView::activateAccessibleRow(const QModelIndex &index)
{
    if (index.isValid())
        pressRow(index.row());
}
