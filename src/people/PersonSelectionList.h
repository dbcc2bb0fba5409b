#pragma once

// The picker's person list as a model and a painting delegate: one row per
// person with the tick, the avatar, the name over "@" and the username, and
// "已加入" for people already in the list.

#include "model/PayeeProfile.h"
#include "ui/PaintedListView.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>

struct PersonSelectionRowMetrics {
    int height = 52;
    int paddingX = 8;
    int spacing = 12;
    int indicator = 24;
    int indicatorSymbol = 18;
    int smallPixelSize = 11;
    qreal cornerRadius = 10;
    qreal selectedWash = 0.06;
    qreal focusBorder = 2;
};

class PersonSelectionModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ProfileRole = Qt::UserRole + 1,
        AccountRole,
        JoinedRole,
        SelectedRole,
    };

    using JoinedTest = std::function<bool(const QUuid &)>;

    explicit PersonSelectionModel(JoinedTest joined, QObject *parent = nullptr);

    // The people listed, in order; resets the model.
    void setPeople(const QList<PayeeProfile> &people);
    // Repaints the rows whose tick changed.
    void setSelected(const QSet<QUuid> &selected);
    [[nodiscard]] const QList<PayeeProfile> &people() const { return m_people; }
    [[nodiscard]] QModelIndex indexOf(const QUuid &accountID) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    JoinedTest m_joined;
    QList<PayeeProfile> m_people;
    QSet<QUuid> m_selected;
};

class PersonSelectionDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] static const PersonSelectionRowMetrics &metrics();

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The person list: each row is a button that ticks or unticks its person.
// Rows take keyboard focus one by one, as buttons would, and toggle with
// Space or Return; assistive technology hears each row as a check box that
// is selected while its person is ticked (or already joined). A row wears
// the clickable surface's tints: soft while hovered, stronger while held
// down by the mouse or the space key.
class PersonSelectionView : public PaintedListView {
    Q_OBJECT

public:
    explicit PersonSelectionView(QWidget *parent = nullptr);

    // The row held down now, -1 for none.
    [[nodiscard]] int pressedRow() const { return surfaces()->pressed().row; }

    [[nodiscard]] QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const override;
    [[nodiscard]] PaintedRowState accessibleRowState(const QModelIndex &index) const override;
    void activateAccessibleRow(const QModelIndex &index) override;

signals:
    // A press on a person who is not joined.
    void toggleRequested(const QUuid &accountID);

protected:
    // A person already joined cannot be pressed.
    [[nodiscard]] QList<int> rowParts(int row) const override;
    void activate(Key key) override;
};
