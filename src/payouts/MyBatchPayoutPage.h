#pragma once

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

struct CountedClaimListMetrics {
    int rowHeight = 48;
    int titlePixelSize = 13;
    int captionPixelSize = 11;
    int amountPixelSize = 13;
    int lineSpacing = 3;
    int chevronSize = 11;
    int spacing = 12;
};

// The claims that make up what a member is owed in a batch, one painted row
// each, a divider between rows. Clicking a row asks for that claim.
class CountedClaimList : public QWidget {
    Q_OBJECT

public:
    explicit CountedClaimList(QWidget *parent = nullptr);
    [[nodiscard]] static const CountedClaimListMetrics &metrics();
    void setClaims(QList<Claim> claims);
    [[nodiscard]] const QList<Claim> &claims() const { return m_claims; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void claimClicked(const QUuid &claimID);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QList<Claim> m_claims;
    int m_hovered = -1;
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
