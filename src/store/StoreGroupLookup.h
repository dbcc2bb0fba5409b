#pragma once

#include "model/BudgetGroupLookup.h"

class WorkspaceStore;

// The store's lookup of the group holding a budget, for headers that name
// it; none for no store. It asks the store at the time of the call and finds
// nothing once the store is gone.
[[nodiscard]] BudgetGroupLookup budgetGroupLookup(const WorkspaceStore *store);
