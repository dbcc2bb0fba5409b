/*
 * Builds the warning shown before approving claims whose budget has already been transferred to
 * payout. It indexes the transferred budgets by id, then walks the store's claims in the store's
 * own order, keeping only requested claims that fall in one of those budgets. Along the way it
 * collects each batch name once and adds up the claims' effective HKD amounts. One affected claim
 * gives a sentence that names its payee; several give their count and the batch names.
 */
#include "claims/ClaimPayoutNotice.h"

#include "model/BudgetRules.h"
#include "model/ClaimRules.h"
#include "model/Formatters.h"
#include "model/PeopleRules.h"
#include "store/WorkspaceStore.h"

#include <QHash>

std::optional<QString> payoutApprovalNotice(const WorkspaceStore &store,
                                            const QList<QUuid> &claimIDs)
{
    QHash<QUuid, const Budget *> transferred;
    for (const Budget &budget : store.budgets()) {
        if (isTransferredToPayout(budget))
            transferred.insert(budget.id, &budget);
    }
    // Without any transferred batch no claim can qualify, so the claims are not scanned at all.
    if (transferred.isEmpty())
        return std::nullopt;
    // A set gives quick lookups, and an id listed twice still counts its claim only once.
    const QSet<QUuid> wanted(claimIDs.cbegin(), claimIDs.cend());
    QList<const Claim *> affected;
    QStringList batchNames;
    Decimal total;
    for (const Claim &claim : store.claims()) {
        if (!wanted.contains(claim.id))
            continue;
        // value() gives null for a budget that is missing from the map, meaning the claim is not
        // in a transferred batch.
        const Budget *budget = transferred.value(claim.budgetID);
        if (!budget)
            continue;
        affected.append(&claim);
        // Each batch name appears once, in the order it is first met.
        if (!batchNames.contains(budget->name))
            batchNames.append(budget->name);
        total += effectiveHKDAmount(claim);
    }
    if (affected.isEmpty())
        return std::nullopt;
    const QString names = batchNames.join(QStringLiteral("、"));
    if (affected.size() == 1) {
        return names + QStringLiteral(" 已转入待发放。通过后，这张报销单的 ") + formatHKD(total) +
               QStringLiteral(" 会计入 ") + fullName(affected.first()->payee) +
               QStringLiteral(" 的应发金额，出现在“发放管理”中。");
    }
    return QStringLiteral("其中 ") + QString::number(affected.size()) +
           QStringLiteral(" 张属于已转入待发放的批次（") + names + QStringLiteral("）。通过后共 ") +
           formatHKD(total) + QStringLiteral(" 会计入成员的应发金额，出现在“发放管理”中。");
}
