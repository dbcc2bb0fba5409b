#pragma once

// The member lists of the permission screens as a model with a painting
// delegate: the member on the left and, in a 100-point slot on the right,
// either the role text or a check box (administrator or removal tick).

#include "model/PayeeProfile.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

struct MemberRowsMetrics {
    int height = 60;
    int spacing = 12;
    int avatar = 36;
    int accessoryWidth = 100;
    int box = 24;
    int boxSymbol = 18;
    int namePixelSize = 14;
    int smallPixelSize = 11;
    int rolePixelSize = 12;
    int lineSpacing = 4;
    qreal disabledOpacity = 0.4;
};

// One row as its host decides it.
struct MemberRow {
    enum class Accessory { roleText, checkBox };
    PayeeProfile member;
    Accessory accessory = Accessory::roleText;
    bool administrator = false;
    bool checked = false;
    bool enabled = true;
    // The red tick of removal rather than the accent one.
    bool danger = false;
    // The check box's spoken label ("设置 … 为管理员", "选择移除 …").
    QString label;

    friend bool operator==(const MemberRow &, const MemberRow &) = default;
};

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

    [[nodiscard]] static const MemberRowsMetrics &metrics();

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The list, as tall as its rows (it sits in a scrolling page), reporting a
// press on an enabled check box as its new state.
class MemberRowsView : public QListView {
    Q_OBJECT

public:
    explicit MemberRowsView(QWidget *parent = nullptr);

    void setRows(const QList<MemberRow> &rows);
    [[nodiscard]] MemberRowsModel *rowsModel() const { return m_model; }
    // The row whose check box speaks `label`.
    [[nodiscard]] QModelIndex indexOfLabel(const QString &label) const;

signals:
    void toggled(const QUuid &accountID, bool on);

private:
    MemberRowsModel *m_model;
};
