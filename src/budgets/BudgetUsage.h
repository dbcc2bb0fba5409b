#pragma once

#include "model/Decimal.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>

class WorkspaceStore;

// What the claims add up to per budget (and, when asked, per member), from
// one pass over the store's claims. The budget pages build one per store
// change instead of scanning every claim once per card or per member.
class BudgetUsage {
public:
    struct Figures {
        // The effective HKD amounts of the approved claims.
        Decimal approved;
        // Those of the submitted and sent-back claims.
        Decimal waiting;
    };

    BudgetUsage() = default;
    // Every budget's figures.
    explicit BudgetUsage(const WorkspaceStore &store);

    // The figures of the store's claims as they are now, shared by every
    // budget page: counted again only after the claims changed, not on
    // every page switch or rebuild.
    [[nodiscard]] static std::shared_ptr<const BudgetUsage> current(WorkspaceStore &store);

    // The figures of one budget, or the sums over several.
    [[nodiscard]] Figures of(const QUuid &budgetID) const;
    [[nodiscard]] Figures of(const QSet<QUuid> &budgetIDs) const;

private:
    QHash<QUuid, Figures> m_budgets;
};
