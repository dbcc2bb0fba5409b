/*
 * Times how an open BatchReportTab reacts when the store's claims are written again, over the
 * shared generated workspace. largeBatch copies that workspace into a new store after picking the
 * budget with the most claims. It adds the signed-in profile as an administrator of that budget,
 * clears its report and payout transfer, and approves all its claims. The tab is created, sized
 * and prepared once; each timed round rewrites the same claims and reads the tab's selection.
 */
#include "OffscreenBenchmarks.h"
#include "WorkspaceGenerator.h"
#include "reporting/BatchReportTab.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <QApplication>
#include <QHash>

#include <benchmark/benchmark.h>

namespace {

// The large workspace, the user administering its fullest batch, every
// claim of which is approved.
struct LargeBatch {
    // Owns the store. The tab is handed a raw pointer to it, so the store must outlive the tab.
    std::unique_ptr<WorkspaceStore> store;
    QUuid budgetID;
    // How many claims the chosen budget holds, all approved.
    qsizetype claims = 0;
};

LargeBatch largeBatch()
{
    // The workspace is generated once per process; each call copies it into a fresh store.
    static const WorkspaceSnapshot snapshot = generateWorkspace();
    LargeBatch batch;
    batch.store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    QHash<QUuid, int> counts;
    for (const Claim &claim : snapshot.claims)
        ++counts[claim.budgetID];
    // The strict comparison keeps the first budget met among equal counts, in the hash's order.
    // The start, a null ID, counts as zero.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(batch.budgetID))
            batch.budgetID = it.key();
    QList<Budget> budgets = snapshot.budgets;
    for (Budget &budget : budgets)
        if (budget.id == batch.budgetID) {
            budget.administratorIDs.append(snapshot.profile.accountID);
            // The chosen budget's deadline is set to time zero.
            budget.deadline = Date(0);
            budget.report.reset();
            budget.transferredToPayoutAt.reset();
        }
    QList<Claim> claims = snapshot.claims;
    for (Claim &claim : claims)
        if (claim.budgetID == batch.budgetID) {
            claim.status = ClaimStatus::approved;
            ++batch.claims;
        }
    WorkspaceRecordWriter writer(*batch.store);
    writer.setProfile(snapshot.profile);
    writer.setBudgets(budgets);
    writer.setGroups(snapshot.groups.value_or(QList<BudgetGroup>()));
    writer.setClaims(claims);
    return batch;
}

// What one store change costs an open report tab over a workspace of
// 20,000 claims: its figures, rows, codes and both steps worked out again.
void BM_ReportTabStoreChange(benchmark::State &state)
{
    LargeBatch batch = largeBatch();
    // The tab is declared after the batch, so it is destroyed first while the store it points to
    // still exists.
    BatchReportTab tab(batch.store.get(), batch.budgetID);
    tab.resize(900, 1200);
    tab.prepareSelection();
    // The claims are copied once so every round writes the same list back.
    const QList<Claim> claims = batch.store->claims();
    for (auto _ : state) {
        WorkspaceRecordWriter(*batch.store).setClaims(claims);
        benchmark::DoNotOptimize(tab.selected().size());
    }
    // The chosen batch's claim count is reported beside the timing.
    state.counters["batchClaims"] = double(batch.claims);
}
BENCHMARK(BM_ReportTabStoreChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
