#pragma once

#include "model/BudgetGroup.h"

#include <QUuid>

#include <functional>
#include <optional>

// Finds the budget group holding a budget; none when the budget is in no
// group.
using BudgetGroupLookup = std::function<std::optional<BudgetGroup>(const QUuid &budgetID)>;
