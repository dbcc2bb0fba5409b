#pragma once

#include "model/Budget.h"
#include "model/BudgetGroup.h"
#include "model/Claim.h"
#include "model/MemberGroup.h"

#include <QList>
#include <QUuid>

// Finding records of a workspace by id, for the store and for whoever builds
// a workspace's lists before a store holds them. Where two records share an
// id, the first in list order is the one found.
namespace RecordLookups {

// The position of the first record with this id, or -1.
template <typename Record> qsizetype indexOf(const QList<Record> &records, const QUuid &id)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records.at(i).id == id)
            return i;
    }
    return -1;
}

// The first record with this id, or null. The pointer lives as long as the
// list is neither changed nor dropped.
template <typename Record> const Record *find(const QList<Record> &records, const QUuid &id)
{
    const qsizetype index = indexOf(records, id);
    return index < 0 ? nullptr : &records.at(index);
}

[[nodiscard]] inline const Budget *findBudget(const QList<Budget> &budgets, const QUuid &id)
{
    return find(budgets, id);
}

[[nodiscard]] inline qsizetype indexOfBudget(const QList<Budget> &budgets, const QUuid &id)
{
    return indexOf(budgets, id);
}

[[nodiscard]] inline qsizetype indexOfClaim(const QList<Claim> &claims, const QUuid &id)
{
    return indexOf(claims, id);
}

[[nodiscard]] inline qsizetype indexOfGroup(const QList<BudgetGroup> &groups, const QUuid &id)
{
    return indexOf(groups, id);
}

[[nodiscard]] inline qsizetype indexOfMemberGroup(const QList<MemberGroup> &groups, const QUuid &id)
{
    return indexOf(groups, id);
}

// The first group that lists the budget, or null.
[[nodiscard]] inline const BudgetGroup *groupContainingBudget(const QList<BudgetGroup> &groups,
                                                              const QUuid &budgetID)
{
    for (const BudgetGroup &group : groups) {
        if (group.budgetIDs.contains(budgetID))
            return &group;
    }
    return nullptr;
}

} // namespace RecordLookups
