#include "WorkspaceGenerator.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// A store holding the shared 20,000-claim workspace.
std::unique_ptr<WorkspaceStore> largeStore()
{
    static const WorkspaceSnapshot snapshot = generateWorkspace();
    auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    WorkspaceRecordWriter(*store).setProfile(snapshot.profile);
    WorkspaceRecordWriter(*store).setBudgets(snapshot.budgets);
    WorkspaceRecordWriter(*store).setGroups(snapshot.groups.value_or(QList<BudgetGroup>()));
    WorkspaceRecordWriter(*store).setClaims(snapshot.claims);
    return store;
}

// A redraw of a list that shows the duplicate warning on every row.
void BM_DuplicatesForEveryRow(benchmark::State &state)
{
    const auto store = largeStore();
    const QList<Claim> claims = store->claims();
    for (auto _ : state) {
        qsizetype found = 0;
        for (const Claim &claim : claims)
            found += store->possibleDuplicates(claim).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * claims.size());
}
BENCHMARK(BM_DuplicatesForEveryRow)->Unit(benchmark::kMillisecond);

// The first question after the claims changed pays for the whole index.
// Two equal lists with their own storage stand for two versions of the claims.
void BM_DuplicatesAfterAChange(benchmark::State &state)
{
    const auto store = largeStore();
    QList<Claim> versions[2] = {store->claims(), store->claims()};
    versions[1].detach();
    int next = 0;
    for (auto _ : state) {
        WorkspaceRecordWriter(*store).setClaims(versions[next]);
        next = 1 - next;
        benchmark::DoNotOptimize(store->possibleDuplicates(versions[0].first()));
    }
}
BENCHMARK(BM_DuplicatesAfterAChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
