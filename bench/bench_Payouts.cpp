/*
 * Times the payout index over a store of 20,000 approved claims: a fresh PayoutIndex answering a
 * batch's rows and one member's payouts, against the store's cached index from PayoutIndex::of.
 * payoutStore makes 300 payees and ten batches, each listing every payee as a member and the admin
 * as administrator. Only the first batch pays ten to every payee. The claims are spread over
 * batches and payees and written through WorkspaceRecordWriter.
 */
#include "payouts/PayoutFigures.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int payeeCount = 300;
constexpr int claimCount = 20000;
constexpr int budgetCount = 10;

// 20,000 approved claims of 300 payees over ten batches in payout; the first
// batch has paid every payee something.
std::unique_ptr<WorkspaceStore> payoutStore()
{
    auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    PayeeProfile admin;
    admin.username = QStringLiteral("admin");
    admin.firstName = QStringLiteral("Admin");
    QList<PayeeProfile> payees;
    for (int i = 0; i < payeeCount; ++i) {
        PayeeProfile payee;
        payee.username = QStringLiteral("member%1").arg(i);
        payee.firstName = QStringLiteral("Member");
        payee.lastName = QString::number(i);
        payee.fpsName = QStringLiteral("MEMBER %1").arg(i);
        payees.append(payee);
    }
    QList<Budget> budgets;
    for (int b = 0; b < budgetCount; ++b) {
        Budget budget;
        budget.name = QStringLiteral("Batch %1").arg(b);
        // Batch deadlines are one day apart; claim submissions (780,000,000 + i), the transfer,
        // the first batch's payouts and then the deadlines follow in rising order of these values.
        budget.deadline = Date(800000000 + b * 86400);
        budget.transferredToPayoutAt = Date(790000000);
        budget.administratorIDs = {admin.accountID};
        for (const PayeeProfile &payee : payees)
            budget.memberIDs.append(payee.accountID);
        budgets.append(budget);
    }
    for (const PayeeProfile &payee : payees) {
        Payout payout;
        payout.payeeID = payee.accountID;
        payout.amount = Decimal(10);
        payout.date = Date(795000000);
        budgets[0].payouts.append(payout);
    }
    QList<Claim> claims;
    claims.reserve(claimCount);
    for (int i = 0; i < claimCount; ++i) {
        Claim claim;
        // Claim i goes to batch i % 10 and payee (i / 10) % 300: i = 0..9 are payee 0 in every
        // batch, and i = 10 moves to payee 1. Each batch gets 2,000 claims, so payees 0..199 have
        // seven claims there and payees 200..299 have six.
        claim.budgetID = budgets[i % budgetCount].id;
        claim.payee = payees[(i / budgetCount) % payeeCount];
        // Amounts cycle through 100..149 at rate 1.
        claim.amount = Decimal(100 + i % 50);
        claim.rate = Decimal(1);
        claim.status = ClaimStatus::approved;
        claim.submittedAt = Date(780000000 + i);
        claims.append(claim);
    }
    // Each setter goes through its own temporary writer, in the order profile, members, budgets,
    // claims.
    WorkspaceRecordWriter(*store).setProfile(admin);
    WorkspaceRecordWriter(*store).setMembers(payees);
    WorkspaceRecordWriter(*store).setBudgets(budgets);
    WorkspaceRecordWriter(*store).setClaims(claims);
    return store;
}

// What one change of the store costs the payout screens: the index over all
// claims, then a batch's 300 payout rows and one member's batch payouts.
void BM_PayoutRowsAfterAChange(benchmark::State &state)
{
    const auto store = payoutStore();
    // The batch and member are picked before the loop, so each timed round holds only the index
    // work.
    const Budget batch = store->budgets().first();
    const QUuid member = store->members().first().accountID;
    for (auto _ : state) {
        // A new index is built from the whole store in every round, as after a change.
        const PayoutIndex index(*store);
        const QList<PayoutRow> rows = index.payoutRows(batch);
        const QList<MyBatchPayout> mine = index.myBatchPayouts(member);
        benchmark::DoNotOptimize(rows.size() + mine.size());
    }
}
BENCHMARK(BM_PayoutRowsAfterAChange)->Unit(benchmark::kMillisecond);

// A redraw without a change: the cached index answers.
void BM_PayoutRowsOnRedraw(benchmark::State &state)
{
    const auto store = payoutStore();
    const Budget batch = store->budgets().first();
    const QUuid member = store->members().first().accountID;
    for (auto _ : state) {
        // The store never changes between rounds, so this handle comes from the store's cache
        // rather than a rebuild.
        const auto index = PayoutIndex::of(*store);
        benchmark::DoNotOptimize(index->payoutRows(batch).size() +
                                 index->myBatchPayouts(member).size());
    }
}
BENCHMARK(BM_PayoutRowsOnRedraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
