#pragma once

#include "claims/NeedsActionPanel.h"
#include "model/Claim.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class PageHeading;
class PayoutProgressSummary;
class PayoutRecordList;
class QVBoxLayout;
class WorkspaceStore;

// The claims that make up what a member is owed in a batch: the shared
// claim rows in their short form with the document date, a divider between
// rows. Each row is a button: Tab reaches the list, the arrow keys move from
// row to row, and Return, Space or a click opens the claim.
class CountedClaimList : public FittedClaimList {
    Q_OBJECT

public:
    explicit CountedClaimList(WorkspaceStore *store, QWidget *parent = nullptr);

    // Gives the rows; the same claims again leave them (and the keyboard's
    // place in them) as they are.
    void setClaims(QList<Claim> claims);
    [[nodiscard]] const QList<Claim> &claims() const;

    [[nodiscard]] QList<PaintedRowPart> accessibleParts(const QModelIndex &index) const override;
};

// A member's own view of one batch: what has arrived of what is due, the
// claims counted in it and the payments recorded for them.
class MyBatchPayoutPage : public QWidget {
    Q_OBJECT

public:
    MyBatchPayoutPage(WorkspaceStore &store, const QUuid &budgetID, const QString &backTitle,
                      std::function<void()> back, QWidget *parent = nullptr);

    [[nodiscard]] bool isFound() const { return m_found; }
    [[nodiscard]] PayoutProgressSummary *progress() const { return m_progress; }
    [[nodiscard]] QString transferText() const;
    [[nodiscard]] CountedClaimList *claimList() const { return m_claims; }
    [[nodiscard]] PayoutRecordList *recordList() const { return m_records; }

    // The member's approved claims of the batch, by submission (document
    // date when unsubmitted), store order on ties.
    [[nodiscard]] static QList<Claim> countedClaims(const WorkspaceStore &store,
                                                    const QUuid &budgetID, const QUuid &payeeID);

signals:
    // A counted claim was clicked; its details sheet belongs to the claims
    // screens.
    void openClaimRequested(const QUuid &claimID);

private:
    void refresh();

    QPointer<WorkspaceStore> m_store;
    QUuid m_budgetID;
    QString m_backTitle;
    std::function<void()> m_back;
    bool m_found = false;
    std::optional<bool> m_builtFound;
    QVBoxLayout *m_column = nullptr;
    PageHeading *m_heading = nullptr;
    PayoutProgressSummary *m_progress = nullptr;
    QWidget *m_transfer = nullptr;
    CountedClaimList *m_claims = nullptr;
    PayoutRecordList *m_records = nullptr;
};
