#pragma once

// The member lists of the permission screens as a model with a painting
// delegate. Each row is the shared member permission row, painted: the
// member on the left and, in the 100-point slot on the right, either the
// role text or a check box (administrator or removal tick). The check boxes
// take keyboard focus one by one, like the buttons they stand for, and
// toggle with Space; the pointer presses them on the check box alone.

#include "ui/MemberPermissionRow.h"
#include "ui/PaintedListView.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

// One row as its host decides it.
using MemberRow = MemberPermissionRowFace;

class MemberRowsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ProfileRole = Qt::UserRole + 1,
        AccountRole,
        CheckBoxRole,
        CheckedRole,
        AdministratorRole,
        DangerRole,
        LabelRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // The same people in the same order only repaint; others reset.
    void setRows(const QList<MemberRow> &rows);
    [[nodiscard]] const QList<MemberRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<MemberRow> m_rows;
};

class MemberRowsDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The list, as tall as its rows (it sits in a scrolling page), reporting a
// press on an enabled check box (by pointer, Space or assistive technology)
// as its new state.
class MemberRowsView : public PaintedListView {
    Q_OBJECT

public:
    explicit MemberRowsView(QWidget *parent = nullptr);

    void setRows(const QList<MemberRow> &rows);
    [[nodiscard]] MemberRowsModel *rowsModel() const { return m_model; }
    // The row whose check box speaks `label`.
    [[nodiscard]] QModelIndex indexOfLabel(const QString &label) const;
    [[nodiscard]] QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const override;
    [[nodiscard]] PaintedRowState accessibleRowState(const QModelIndex &index) const override;
    void activateAccessibleRow(const QModelIndex &index) override;

signals:
    void toggled(const QUuid &accountID, bool on);

protected:
    // Only the check box is a button: a press elsewhere on a row (on a
    // name, say) does nothing.
    [[nodiscard]] Key pressableAt(const QPoint &point) const override;
    // A row takes focus where its check box is enabled.
    [[nodiscard]] QList<int> rowParts(int row) const override;
    // Flips the row's check box when it has an enabled one.
    void activate(Key key) override;

private:
    MemberRowsModel *m_model;
};
