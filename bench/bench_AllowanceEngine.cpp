/*
 * Times `applyAllowances` over a synthetic team at several claim counts and fits how the time
 * grows with the count. The workspace is built once per count, outside the timed loop. Each
 * iteration then computes allowances for every claim against every budget and group.
 */
#include "model/AllowanceEngine.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// A large workspace: 300 people, 200 budgets of which 120 form 40 groups of
// three, and the given number of claims in every status, a tenth of them in
// batches already moved to payout.
struct Workspace {
    QList<Budget> budgets;
    QList<BudgetGroup> groups;
    QList<Claim> claims;
};

Workspace largeWorkspace(int claimCount)
{
    constexpr int people = 300;
    constexpr int budgetCount = 200;
    constexpr int groupCount = 40;
    constexpr int membersPerBudget = 40;
    constexpr double day = 86400;
    QRandomGenerator random(20260311);

    QList<PayeeProfile> members;
    for (int i = 0; i < people; ++i) {
        PayeeProfile member;
        member.username = QStringLiteral("member%1").arg(i);
        member.fpsName = QStringLiteral("MEMBER %1").arg(i);
        members.append(member);
    }

    Workspace workspace;
    for (int b = 0; b < budgetCount; ++b) {
        Budget budget;
        budget.name = QStringLiteral("Budget %1").arg(b);
        budget.deadline = Date(800000000 + b * day);
        // Every tenth budget, from 0, is already moved to payout, which later decides which
        // approved claims get a frozen allowance.
        if (b % 10 == 0)
            budget.transferredToPayoutAt = Date(800000000 + b * day);
        // Members are the same wrapping window of people from 7b as in the claims below, so each
        // claim's payee holds a limit in its budget. Limits run 500 to 2400 and repeat every 20
        // members. m = 0, 17 and 34 are unlimited; m = 0 and 23 are unassigned, so member 0 is
        // both.
        for (int m = 0; m < membersPerBudget; ++m) {
            const PayeeProfile &member = members[(b * 7 + m) % people];
            MemberLimit limit;
            limit.username = member.username;
            limit.amount = Decimal(500 + 100 * (m % 20));
            if (m % 17 == 0)
                limit.isUnlimited = true;
            if (m % 23 == 0)
                limit.isAssigned = false;
            budget.memberLimits.append(limit);
            budget.memberIDs.append(member.accountID);
        }
        workspace.budgets.append(budget);
    }
    // Group g holds budgets 3g to 3g+2, 120 budgets in all. Its limits are the first budget's
    // limits, doubled.
    for (int g = 0; g < groupCount; ++g) {
        BudgetGroup group;
        group.name = QStringLiteral("Group %1").arg(g);
        for (int k = 0; k < 3; ++k)
            group.budgetIDs.append(workspace.budgets[g * 3 + k].id);
        for (const MemberLimit &limit : workspace.budgets[g * 3].memberLimits) {
            MemberLimit shared = limit;
            shared.amount = limit.amount * Decimal(2);
            group.memberLimits.append(shared);
        }
        group.total = Decimal(1000000);
        workspace.groups.append(group);
    }

    // Ten entries indexed by i % 10 give the mix: one draft, three submitted, one with changes
    // requested, four approved and one rejected in every ten claims.
    const ClaimStatus statuses[] = {
        ClaimStatus::draft,     ClaimStatus::submitted,        ClaimStatus::submitted,
        ClaimStatus::submitted, ClaimStatus::changesRequested, ClaimStatus::approved,
        ClaimStatus::approved,  ClaimStatus::approved,         ClaimStatus::approved,
        ClaimStatus::rejected};
    for (int i = 0; i < claimCount; ++i) {
        const int b = int(random.bounded(budgetCount));
        const Budget &budget = workspace.budgets[b];
        Claim claim;
        claim.budgetID = budget.id;
        // A random member of the chosen budget's window, not any person.
        claim.payee = members[(b * 7 + int(random.bounded(membersPerBudget))) % people];
        claim.title = QStringLiteral("Claim %1").arg(i);
        claim.documentDate = Date(790000000 + i * 60.0);
        // A whole part from 10 to 2999 plus a part passed with 2 below 100.
        claim.amount =
            Decimal(int(random.bounded(10, 3000)), 0) + Decimal(int(random.bounded(100)), 2);
        claim.rate = i % 5 == 0 ? Decimal(7825, 3) : Decimal(1);
        claim.currency = i % 5 == 0 ? QStringLiteral("USD") : QStringLiteral("HKD");
        claim.status = statuses[i % 10];
        if (claim.status != ClaimStatus::draft)
            claim.submittedAt = Date(790000000 + double(random.bounded(90)) * day);
        // About a third of the approved claims in moved budgets have their allowance frozen at
        // their HKD amount.
        if (claim.status == ClaimStatus::approved && budget.transferredToPayoutAt && i % 3 == 0) {
            claim.allowedAmount = claim.hkdAmount();
            claim.allowanceFrozen = true;
        }
        workspace.claims.append(claim);
    }
    return workspace;
}

// As the store calls it on every guest save: the claims list is shared with
// the store, so the run includes copying it.
void applyAllowancesToWorkspace(benchmark::State &state)
{
    const Workspace workspace = largeWorkspace(int(state.range(0)));
    for (auto _ : state) {
        const QList<Claim> claims =
            applyAllowances(workspace.claims, workspace.budgets, workspace.groups);
        benchmark::DoNotOptimize(claims.constData());
    }
    // Feeds the claim count to `Complexity()`, which fits the times against it.
    state.SetComplexityN(state.range(0));
}

} // namespace

// Multiplier 2 from 5000 to 20000 runs 5000, 8192, 16384 and 20000 claims: the ends plus the
// powers of 2 between them.
BENCHMARK(applyAllowancesToWorkspace)
    ->RangeMultiplier(2)
    ->Range(5000, 20000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Supplies `main()`; unlike the widget benchmarks, this one needs no application object.
BENCHMARK_MAIN();
