/*
 * Holds the rows a host decides, paints them, and turns presses on their check boxes into toggled
 * signals. MemberRowsModel keeps the rows and exposes each field under its own role.
 * MemberRowsDelegate paints each row through MemberPermissionRow at one fixed height.
 * MemberRowsView sizes itself to all of its rows, makes each enabled check box a keyboard stop,
 * and routes pointer, keyboard and accessibility presses into activate. The view never changes a
 * tick itself: it emits the wished state and waits for the host to call setRows again.
 */
#include "people/MemberRowsList.h"

#include "model/PeopleRules.h"
#include "ui/PaintedButton.h"

#include <QPointer>

using namespace Qt::StringLiterals;

// --- MemberRowsModel ---

void MemberRowsModel::setRows(const QList<MemberRow> &rows)
{
    // Example: going from [A, B] to [A, B] with B's tick flipped emits dataChanged for row 1 only,
    // which keeps the view's state. Going to [B, A] or to [A] resets the model.
    bool samePeople = rows.size() == m_rows.size();
    for (qsizetype i = 0; samePeople && i < rows.size(); ++i)
        samePeople = rows.at(i).member.accountID == m_rows.at(i).member.accountID;
    if (!samePeople) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // The old rows are kept only for the comparison. m_rows is replaced first, so views reacting
    // to dataChanged already read the new rows.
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
        // A row with a check box is announced by its host-written label, which names the action;
        // other rows are announced by the member's name.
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
    // A disabled row, such as a locked tick, loses ItemIsEnabled.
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
    // Focus and tint come from the view and fall back to none outside a MemberRowsView. The
    // divider flag is false only on the last row.
    MemberPermissionRow::paint(painter, option.rect, model->rows().at(index.row()),
                               view && view->showsFocus(index.row()),
                               index.row() + 1 < model->rowCount(), option.widget,
                               view ? view->surfaces()->tintOpacity({index.row()}) : 0.0);
}

// --- MemberRowsView ---

MemberRowsView::MemberRowsView(QWidget *parent)
    : PaintedListView(parent)
    , m_model(new MemberRowsModel(this))
{
    setModel(m_model);
    setItemDelegate(new MemberRowsDelegate(this));
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    // No scroll bars are needed, because setRows makes the list exactly as tall as its rows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Focus only while some row has a check box to press.
    setFocusPolicy(Qt::NoFocus);
    // The check boxes are keyboard stops one by one; Return is left to the
    // sheet.
    setTabWalk(TabWalk::eachSurface);
    setReturnPresses(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAccessibleName(u"成员列表"_s);
}

void MemberRowsView::setRows(const QList<MemberRow> &rows)
{
    m_model->setRows(rows);
    // Example: 4 rows are 4 times paintedHeight tall, so the enclosing page scrolls instead of the
    // list.
    setFixedHeight(int(rows.size()) * MemberPermissionRow::paintedHeight());
    const Key first = firstStop();
    setFocusPolicy(first.isValid() ? Qt::StrongFocus : Qt::NoFocus);
    // Focus stays on a check box that can take it: the next one down, else
    // the last.
    const int current = currentIndex().row();
    // Runs only when the focused row has just stopped being a stop, for example a tick locked by
    // another change. Example: focus is on row 1 of 4 and row 1 becomes locked; if row 2 is a
    // stop, focus moves there, and if neither row 2 nor row 3 is a stop, the fallback is used.
    if (hasFocus() && first.isValid() && current >= 0 && !isStop({current})) {
        int next = current;
        while (next < m_model->rowCount() && !isStop({next}))
            ++next;
        placeKeyboard(next < m_model->rowCount() ? Key{next} : firstStop(true), true);
    }
}

QModelIndex MemberRowsView::indexOfLabel(const QString &label) const
{
    // A linear scan in which the first row with that label wins; an invalid index means there is
    // no match.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex at = m_model->index(row);
        if (at.data(MemberRowsModel::LabelRole).toString() == label)
            return at;
    }
    return {};
}

QList<int> MemberRowsView::rowParts(int row) const
{
    const MemberRow &at = m_model->rows().at(row);
    // Returns one part, index 0, for an enabled check box. An empty list means the row is not a
    // stop.
    if (at.hasCheckBox() && at.enabled)
        return {0};
    return {};
}

void MemberRowsView::activate(Key key)
{
    if (!isStop(key) || !isEnabled())
        return;
    const MemberRow &at = m_model->rows().at(key.row);
    // Emits the opposite of the current tick without storing it; the row changes only when the
    // host sends new rows.
    emit toggled(at.member.accountID, !at.checked);
}

PaintedListView::Key MemberRowsView::pressableAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || !isStop({index.row()}))
        return {};
    // A point on the row but outside its check box shape yields an invalid key, so nothing is
    // pressed.
    return MemberPermissionRow::checkBoxShape(visualRect(index)).contains(QPointF(point))
               ? Key{index.row()}
               : Key();
}

QList<PaintedRowPart> MemberRowsView::accessibleParts(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model->rows().size())
        return {};
    const MemberRow &row = m_model->rows().at(index.row());
    if (!row.hasCheckBox())
        return {};
    // The accessible action can run after the view is gone. It therefore holds a guarded pointer
    // and the row number, and acts on whatever row has that number when it is called.
    QPointer<MemberRowsView> self(const_cast<MemberRowsView *>(this));
    const int at = index.row();
    return {MemberPermissionRow::checkBoxPart(visualRect(index), row, [self, at] {
        if (self)
            self->activate({at});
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
    // Goes through activate, so assistive presses meet the same checks as keyboard and pointer
    // presses.
    if (index.isValid())
        activate({index.row()});
}
