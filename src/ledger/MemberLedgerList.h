/*
 * Declares the member ledger's model, its row delegate and the widget that joins them.
 * MemberLedgerModel holds MemberLedgerEntry values and maps each one to the roles the delegate
 * reads. The delegate paints from those roles with fixed MemberLedgerRowMetrics. MemberLedgerList
 * owns the search field, the sort dropdown, the card list and the empty state, and recomputes its
 * entries from a WorkspaceStore. The store is held through a QPointer, so once the store is
 * deleted, later refreshes do nothing.
 */
#pragma once

#include "ledger/LedgerData.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class ClaimSearchField;
class FilterDropdown;
class LedgerCard;
class LedgerCardList;
class LedgerEmptyState;
class WorkspaceStore;

// The member rows of the ledger, with what the delegate paints as roles.
class MemberLedgerModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The custom roles start above Qt::UserRole, so they cannot clash with Qt's own roles.
        UsernameRole = Qt::UserRole + 1,
        NameRole,
        UsedTextRole,
        CountTextRole,
        // Carries the member's PayeeProfile, from which the delegate gets the avatar.
        ProfileRole,
        IsLastRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Takes the list by value and moves it in under a model reset.
    void setEntries(QList<MemberLedgerEntry> entries);
    [[nodiscard]] const QList<MemberLedgerEntry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<MemberLedgerEntry> m_entries;
};

struct MemberLedgerRowMetrics {
    // Every row has this height, so the list's height is 58 times the row count.
    int rowHeight = 58;
    int horizontalPadding = 10;
    int avatarSize = 36;
    int spacing = 14;
    int lineSpacing = 3;
    int namePixelSize = 13;
    int smallPixelSize = 12;
    int amountPixelSize = 14;
    int chevronSize = 11;
    qreal cornerRadius = 10;
    // The divider starts 56 px from the left, past the 10 px padding and 36 px avatar, which end
    // at 46.
    int dividerInset = 56;
};

class MemberLedgerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] static const MemberLedgerRowMetrics &metrics();

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The members of the budgets in scope with what each used and how many
// claims they have; a search box and an order above. Follows the store.
class MemberLedgerList : public QWidget {
    Q_OBJECT

public:
    MemberLedgerList(WorkspaceStore *store, std::optional<QSet<QUuid>> budgetIDs,
                     QWidget *parent = nullptr);

    // Replaces the budget scope and refreshes at once; the optional goes to memberLedgerEntries as
    // it is.
    void setBudgetIDs(std::optional<QSet<QUuid>> budgetIDs);
    [[nodiscard]] const QList<MemberLedgerEntry> &entries() const { return m_model->entries(); }
    [[nodiscard]] QString search() const { return m_searchText; }
    void setSearch(const QString &search);
    [[nodiscard]] MemberLedgerSort sort() const { return m_sort; }
    void setSort(MemberLedgerSort sort);

    [[nodiscard]] ClaimSearchField *searchField() const { return m_search; }
    [[nodiscard]] FilterDropdown *sortMenu() const { return m_sortMenu; }
    [[nodiscard]] LedgerCardList *list() const { return m_list; }
    [[nodiscard]] LedgerEmptyState *emptyState() const { return m_empty; }

signals:
    // A member row was clicked.
    void openMember(const QString &username);

private:
    void storeChanged();
    void refresh();

    // Becomes null if the store is destroyed, which refresh and storeChanged check.
    QPointer<WorkspaceStore> m_store;
    // What the list was last worked out from.
    LedgerInputs m_inputs;
    // The budget scope, passed unchanged to memberLedgerEntries.
    std::optional<QSet<QUuid>> m_budgetIDs;
    QString m_searchText;
    MemberLedgerSort m_sort = MemberLedgerSort::amount;
    ClaimSearchField *m_search;
    FilterDropdown *m_sortMenu;
    MemberLedgerModel *m_model;
    LedgerCardList *m_list;
    LedgerCard *m_card;
    LedgerEmptyState *m_empty;
};
