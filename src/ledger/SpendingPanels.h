#pragma once

#include "ledger/SpendingSummary.h"
#include "model/Decimal.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>

class ClaimAllowanceSummary;
class WorkspaceStore;

// "已使用" with approved + waiting, and the bar of the scope's use against
// its total.
class BudgetUsageBar : public QWidget {
    Q_OBJECT

public:
    BudgetUsageBar(const Decimal &approved, const Decimal &waiting,
                   const std::optional<Decimal> &budget, bool isGroup, QWidget *parent = nullptr);

    [[nodiscard]] QString usedText() const { return m_usedText; }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] ClaimAllowanceSummary *summary() const { return m_summary; }

private:
    QString m_usedText;
    ClaimAllowanceSummary *m_summary;
};

// One capped member in the limits panel.
struct MemberLimitLine {
    QString username;
    Decimal cap;
};

// "成员额度": each capped member's use against the cap, in the member's
// chart colour, with a link to the member's ledger. Nothing without caps.
class MemberLimitsPanel : public QWidget {
    Q_OBJECT

public:
    MemberLimitsPanel(WorkspaceStore *store, const SpendingSummary &summary,
                      const QSet<QUuid> &budgetIDs, const QList<MemberLimitLine> &limits,
                      QWidget *parent = nullptr);

    [[nodiscard]] int entryCount() const { return m_entries; }
    // The entries' bars, in order.
    [[nodiscard]] const QList<ClaimAllowanceSummary *> &summaries() const { return m_summaries; }

private:
    int m_entries = 0;
    QList<ClaimAllowanceSummary *> m_summaries;
};
