#pragma once

#include "ledger/LedgerData.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>

class WorkspaceStore;

// The shown claims of an all-claims list, one row each, with everything the
// row delegate paints as roles.
class AllClaimsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ClaimIDRole = Qt::UserRole + 1,
        PayeeNameRole,
        CategoryRole,
        GroupNameRole,
        BudgetNameRole,
        AmountTextRole,
        StatusRole,
        CappedRole,
        // "超出个人额度，按额度核定" or "提交时超出预算总额"; empty when not capped.
        WarningRole,
        ProfileRole,
        IsLastRole,
    };

    explicit AllClaimsModel(QObject *parent = nullptr);

    // The rows: entries of `index` at the positions of `shown`. The index
    // must outlive the rows. `store` names budgets and finds avatars.
    void setRows(const WorkspaceStore &store, const LedgerClaimIndex &index, QList<int> shown);
    [[nodiscard]] bool showsPayee() const { return m_showsPayee; }
    void setShowsPayee(bool showsPayee) { m_showsPayee = showsPayee; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct BudgetNames {
        QString group;
        QString budget;
    };
    const LedgerClaimIndex *m_index = nullptr;
    QList<int> m_shown;
    QHash<QUuid, BudgetNames> m_budgetNames;
    QHash<QUuid, PayeeProfile> m_profiles;
    bool m_showsPayee = true;
};

struct AllClaimsRowMetrics {
    int rowHeight = 60;
    int horizontalPadding = 10;
    int pictureSize = 34;
    int spacing = 12;
    int lineSpacing = 4;
    int namePixelSize = 13;
    int smallPixelSize = 11;
    int amountWidth = 120;
    int amountPixelSize = 14;
    int warningSize = 14;
    int chevronSize = 11;
    qreal cornerRadius = 10;
    int dividerInsetWithPayee = 54;
    int dividerInset = 10;
    int labelSymbolSpacing = 4;
};

// Paints one claim row from the model's roles.
class AllClaimsRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    [[nodiscard]] static const AllClaimsRowMetrics &metrics();
    // Where the warning triangle of a row lies.
    [[nodiscard]] static QRect warningRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};
