#pragma once

#include "model/Budget.h"
#include "store/LedgerOrigin.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class DrillDownPages;
class PayoutRing;
class QVBoxLayout;
class WorkspaceStore;

struct PayoutOverviewMetrics {
    int spacing = 24;
    int ringSize = 168;
    int summarySpacing = 36;
    int figuresSpacing = 18;
    int totalSpacing = 6;
    int totalPixelSize = 34;
    int figureSpacing = 32;
    int emptyMinimumHeight = 300;
    qreal cardRadius = 16;
    int cardSpacing = 12;
    int cardNamePixelSize = 16;
};

// One person's payouts: a summary with a ring, their batches in payout by
// budget group, the running total over time and every payment. Follows the
// store.
class PayoutOverview : public QWidget {
    Q_OBJECT

public:
    struct Arguments {
        QUuid payeeID;
        std::optional<QList<Budget>> budgets;
        QString sectionTitle;
        QString emptyText;
        std::function<void(const Budget &)> open;
    };

    PayoutOverview(WorkspaceStore &store, Arguments arguments, QWidget *parent = nullptr);

    [[nodiscard]] static const PayoutOverviewMetrics &metrics();

    [[nodiscard]] const QSet<QUuid> &fresh() const { return m_fresh; }
    void setFresh(const QSet<QUuid> &fresh);
    [[nodiscard]] PayoutRing *ring() const { return m_ring; }

private:
    void rebuild();

    QPointer<WorkspaceStore> m_store;
    Arguments m_arguments;
    QSet<QUuid> m_fresh;
    // The last build, whole: replaced by the next one.
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    PayoutRing *m_ring = nullptr;
};

// "我的到账": the signed-in member's payout overview and, once a batch is
// opened, that batch's page. Batches newly in payout are highlighted once
// and remembered as seen.
class MyPayoutsScreen : public QWidget {
    Q_OBJECT

public:
    explicit MyPayoutsScreen(WorkspaceStore &store, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<QUuid> budgetID() const { return m_budgetID; }
    [[nodiscard]] const QSet<QUuid> &fresh() const { return m_fresh; }
    [[nodiscard]] PayoutOverview *overview() const { return m_overview; }
    [[nodiscard]] DrillDownPages *pages() const { return m_pages; }

    void open(const Budget &budget);
    void back();

signals:
    // A counted claim of a batch page was clicked.
    void openClaimRequested(const QUuid &claimID);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void takeFresh();
    void setBudgetID(std::optional<QUuid> budgetID);

    QPointer<WorkspaceStore> m_store;
    std::optional<QUuid> m_budgetID;
    QSet<QUuid> m_fresh;
    std::optional<LedgerOrigin> m_arrival;
    bool m_appeared = false;
    DrillDownPages *m_pages = nullptr;
    PayoutOverview *m_overview = nullptr;
};
