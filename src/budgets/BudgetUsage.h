#pragma once

#include "model/Claim.h"
#include "model/Decimal.h"

#include <QHash>
#include <QList>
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

    // The store's claims in these budgets, in the store's order: found from
    // where this count saw each budget's claims rather than by a pass over
    // every claim, as long as the store's list is the one counted.
    [[nodiscard]] QList<const Claim *> claimsIn(const WorkspaceStore &store,
                                                const QSet<QUuid> &budgetIDs) const;

private:
    QHash<QUuid, Figures> m_budgets;
    // Each budget's claims, as places in the store's list.
    QHash<QUuid, QList<qsizetype>> m_places;
    // The list counted, shared with the store's, to tell it from a later one.
    QList<Claim> m_counted;
};
