/*
 * Wraps the store's group lookup in a callable that holds the store through a QPointer.
 */
#include "store/StoreGroupLookup.h"

#include "store/WorkspaceStore.h"

#include <QPointer>

BudgetGroupLookup budgetGroupLookup(const WorkspaceStore *store)
{
    if (!store)
        return {};
    // The QPointer turns null when the store is destroyed, so a later call returns nullopt instead
    // of using the deleted store.
    return [store = QPointer<const WorkspaceStore>(store)](
               const QUuid &budgetID) -> std::optional<BudgetGroup> {
        if (!store)
            return std::nullopt;
        return store->groupContainingBudget(budgetID);
    };
}
