/*
 * Times the ledger's hot paths over the generated workspace: filtering the all-claims index on a
 * keystroke and for an unfiltered list sorted by amount, rebuilding that index, building the
 * member ledger, and building a spending summary with its slices. ledgerStore gives each benchmark
 * its own store, with the members taken from the claims' payees. The filter benchmarks build the
 * index once before timing, so only filterClaims is measured.
 */
#include "WorkspaceGenerator.h"
#include "ledger/ClaimQuery.h"
#include "ledger/LedgerData.h"
#include "ledger/SpendingSummary.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <QCoreApplication>
#include <QHash>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The shared 20,000-claim, 300-person workspace, with the signed-in person
// administering every budget so that the ledger lists every claim.
std::unique_ptr<WorkspaceStore> ledgerStore()
{
    // The snapshot is generated and changed once per process; later calls only copy it into new
    // stores.
    static const WorkspaceSnapshot snapshot = [] {
        WorkspaceSnapshot s = generateWorkspace();
        for (Budget &budget : s.budgets) {
            if (!budget.administratorIDs.contains(s.profile.accountID))
                budget.administratorIDs.append(s.profile.accountID);
        }
        return s;
    }();
    auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    // Keyed by username, so a payee who appears on many claims is stored once, and the profile
    // from the last such claim wins because insert replaces.
    QHash<QString, PayeeProfile> people;
    for (const Claim &claim : snapshot.claims)
        people.insert(claim.payee.username, claim.payee);
    // The list follows the hash's order, not the order of the claims.
    WorkspaceRecordWriter(*store).setMembers(people.values());
    WorkspaceRecordWriter(*store).setProfile(snapshot.profile);
    WorkspaceRecordWriter(*store).setBudgets(snapshot.budgets);
    WorkspaceRecordWriter(*store).setGroups(snapshot.groups.value_or(QList<BudgetGroup>()));
    WorkspaceRecordWriter(*store).setClaims(snapshot.claims);
    return store;
}

// One keystroke in the all-claims search: filter, tab counts, summary and
// sort over every claim, texts already folded.
void BM_AllClaimsKeystroke(benchmark::State &state)
{
    const auto store = ledgerStore();
    LedgerClaimIndex index;
    index.rebuild(*store, std::nullopt, std::nullopt);
    // Successive iterations cycle through these six texts, growing words, digits and an amount
    // written with a currency sign and a separator; next only grows and is taken modulo the list
    // size.
    const QStringList typed = {u"t"_s, u"ta"_s, u"tax"_s, u"1"_s, u"12"_s, u"HK$1,2"_s};
    ClaimQuery query = ClaimQuery::starting(ClaimDateBasis::submission);
    qsizetype next = 0;
    for (auto _ : state) {
        query.search = typed.at(next++ % typed.size());
        const AllClaimsResult result =
            filterClaims(index, query, LedgerStatusFilter::all, ClaimLedgerSort::submittedNewest);
        benchmark::DoNotOptimize(result.total);
    }
    // Reported as the number of index entries, which is every claim since the user administers
    // every budget.
    state.counters["claims"] = double(index.entries().size());
}
BENCHMARK(BM_AllClaimsKeystroke)->Unit(benchmark::kMillisecond);

// The first keystroke on an empty search: every claim shown, sorted by amount.
void BM_AllClaimsEverythingByAmount(benchmark::State &state)
{
    const auto store = ledgerStore();
    LedgerClaimIndex index;
    index.rebuild(*store, std::nullopt, std::nullopt);
    // The query never changes, so every iteration repeats the same full filter and sort.
    const ClaimQuery query = ClaimQuery::starting(ClaimDateBasis::submission);
    for (auto _ : state) {
        const AllClaimsResult result =
            filterClaims(index, query, LedgerStatusFilter::all, ClaimLedgerSort::amountHighest);
        benchmark::DoNotOptimize(result.total);
    }
}
BENCHMARK(BM_AllClaimsEverythingByAmount)->Unit(benchmark::kMillisecond);

// The all-claims index after a store change that left the texts alone.
void BM_AllClaimsIndexAfterStoreChange(benchmark::State &state)
{
    const auto store = ledgerStore();
    LedgerClaimIndex index;
    // This first rebuild fills the index, so each timed rebuild follows an earlier one over an
    // unchanged store.
    index.rebuild(*store, std::nullopt, std::nullopt);
    for (auto _ : state) {
        index.rebuild(*store, std::nullopt, std::nullopt);
        benchmark::DoNotOptimize(index.entries().size());
    }
}
BENCHMARK(BM_AllClaimsIndexAfterStoreChange)->Unit(benchmark::kMillisecond);

// The member list redrawn after a store change.
void BM_MemberLedgerAfterStoreChange(benchmark::State &state)
{
    const auto store = ledgerStore();
    // No index is prepared here; every iteration calls memberLedgerEntries on the store directly.
    for (auto _ : state) {
        const QList<MemberLedgerEntry> entries =
            memberLedgerEntries(*store, std::nullopt, QString(), MemberLedgerSort::amount);
        benchmark::DoNotOptimize(entries.size());
    }
}
BENCHMARK(BM_MemberLedgerAfterStoreChange)->Unit(benchmark::kMillisecond);

// The spending summary of a budget group and its slices.
void BM_SpendingSummary(benchmark::State &state)
{
    const auto store = ledgerStore();
    // The scope holds the id of every budget, so the summary spans all budgets of the workspace.
    QSet<QUuid> scope;
    for (const Budget &budget : store->budgets())
        scope.insert(budget.id);
    for (auto _ : state) {
        // store->claims() is fetched inside the loop, so its cost is timed together with the build
        // and the slicing.
        const SpendingSummary summary = SpendingSummary::build(store->claims(), scope);
        benchmark::DoNotOptimize(spendingSlices(summary.members).size());
    }
}
BENCHMARK(BM_SpendingSummary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The application object exists before any benchmark runs; main returns 0 whatever the
    // results.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
