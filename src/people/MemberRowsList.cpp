#include "people/MemberRowsList.h"

#include "model/PeopleRules.h"
#include "ui/PaintedButton.h"

#include <QKeyEvent>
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
                               index.row() + 1 < model->rowCount(), option.widget);
}

// --- MemberRowsView ---

MemberRowsView::MemberRowsView(QWidget *parent)
    : QListView(parent)
    , m_model(new MemberRowsModel(this))
{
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
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { toggleRow(index.row()); });
    installPaintedListAccessibility();
}

void MemberRowsView::setRows(const QList<MemberRow> &rows)
{
    m_model->setRows(rows);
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

bool MemberRowsView::showsFocus(int row) const
{
    return hasFocus() && m_focusVisible && currentIndex().isValid() && currentIndex().row() == row;
}

int MemberRowsView::focusableRow(int from, int step) const
{
    const QList<MemberRow> &rows = m_model->rows();
    for (int row = from + step; row >= 0 && row < rows.size(); row += step)
        if (rows.at(row).hasCheckBox() && rows.at(row).enabled)
            return row;
    return -1;
}

void MemberRowsView::focusRow(int row)
{
    if (row < 0)
        return;
    setCurrentIndex(m_model->index(row));
    viewport()->update();
}

void MemberRowsView::toggleRow(int row)
{
    if (row < 0 || row >= m_model->rows().size() || !isEnabled())
        return;
    const MemberRow &at = m_model->rows().at(row);
    if (!at.hasCheckBox() || !at.enabled)
        return;
    emit toggled(at.member.accountID, !at.checked);
}

bool MemberRowsView::focusNextPrevChild(bool next)
{
    // Tab goes from check box to check box, as it would between buttons,
    // then on to what follows the list.
    if (hasFocus()) {
        const int row = focusableRow(currentIndex().row(), next ? 1 : -1);
        if (row >= 0) {
            m_focusVisible = true;
            focusRow(row);
            return true;
        }
    }
    return QListView::focusNextPrevChild(next);
}

void MemberRowsView::focusInEvent(QFocusEvent *event)
{
    // Tab enters at the first check box, Backtab at the last.
    const int current = currentIndex().row();
    if (event->reason() == Qt::TabFocusReason)
        focusRow(focusableRow(-1, 1));
    else if (event->reason() == Qt::BacktabFocusReason)
        focusRow(focusableRow(m_model->rowCount(), -1));
    else if (focusableRow(current - 1, 1) != current || current < 0)
        focusRow(focusableRow(-1, 1));
    m_focusVisible = focusShowsFor(event->reason()).value_or(m_focusVisible);
    QListView::focusInEvent(event);
    viewport()->update();
}

void MemberRowsView::focusOutEvent(QFocusEvent *event)
{
    if (focusShowsFor(event->reason()))
        m_focusVisible = false;
    QListView::focusOutEvent(event);
    viewport()->update();
}

void MemberRowsView::keyPressEvent(QKeyEvent *event)
{
    const int current = currentIndex().row();
    switch (event->key()) {
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            toggleRow(current);
        m_focusVisible = true;
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int row = focusableRow(current, event->key() == Qt::Key_Down ? 1 : -1);
        m_focusVisible = true;
        if (row >= 0)
            focusRow(row);
        event->accept();
        return;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        event->ignore();
        return;
    default:
        QListView::keyPressEvent(event);
    }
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
            self->toggleRow(at);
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
        toggleRow(index.row());
}
