/*
 * Times two costs of the claim list over the generated workspace: ClaimListModel rebuilding its
 * rows from every claim, and the view's row delegate painting one screenful of rows into an
 * offscreen image. Each benchmark fills its own store from one shared snapshot, and main hands the
 * whole run to runOffscreenBenchmarks.
 */
#include "OffscreenBenchmarks.h"
#include "WorkspaceGenerator.h"
#include "claims/ClaimListModel.h"
#include "claims/ClaimRowDelegate.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<WorkspaceStore> largeStore()
{
    // The snapshot is generated once per process; every call copies it into a fresh store, so the
    // two benchmarks never share store state.
    static const WorkspaceSnapshot snapshot = generateWorkspace();
    auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    WorkspaceRecordWriter(*store).setProfile(snapshot.profile);
    WorkspaceRecordWriter(*store).setBudgets(snapshot.budgets);
    WorkspaceRecordWriter(*store).setGroups(snapshot.groups.value_or(QList<BudgetGroup>()));
    WorkspaceRecordWriter(*store).setClaims(snapshot.claims);
    return store;
}

// What a store change costs a list of every claim: the rows' texts, budget
// labels and payees worked out again.
void BM_ModelRebuildAllClaims(benchmark::State &state)
{
    const auto store = largeStore();
    ClaimListModel model(store.get(),
                         {.showsPayee = true, .showsSubmission = true, .showsBudget = true});
    for (auto _ : state) {
        // Passing a new query each iteration makes the model redo its whole row list; reading
        // rowCount keeps the result in use.
        model.setQuery([](const WorkspaceStore &s) { return s.claims(); });
        benchmark::DoNotOptimize(model.rowCount());
    }
    // Items processed is iterations times the claim count, so the report reads as claims per
    // second.
    state.SetItemsProcessed(state.iterations() * store->claims().size());
}
BENCHMARK(BM_ModelRebuildAllClaims)->Unit(benchmark::kMillisecond);

// One screenful of rows painted from the model, as a scroll step repaints it.
void BM_PaintVisibleRows(benchmark::State &state)
{
    const auto store = largeStore();
    ClaimListView view;
    view.resize(760, 800);
    ClaimListModel model(store.get(),
                         {.showsPayee = false, .showsSubmission = true, .showsBudget = true});
    model.setQuery([](const WorkspaceStore &s) { return s.claims(); });
    view.setClaimModel(&model);
    QImage canvas(760, 800, QImage::Format_ARGB32_Premultiplied);
    int first = 0;
    for (auto _ : state) {
        QPainter painter(&canvas);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        int y = 0;
        // Painting stops once y reaches 800, the canvas height, or the rows run out; each height
        // comes from the delegate's sizeHint, so rows of different heights still fill exactly one
        // screen.
        for (int row = first; y < 800 && row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            const int height = view.rowDelegate()->sizeHint(option, index).height();
            option.rect = QRect(0, y, 760, height);
            view.rowDelegate()->paint(&painter, option, index);
            y += height;
        }
        // first moves 12 rows per iteration and wraps modulo rowCount - 20, which needs more than
        // 20 rows; with 20,000 rows it runs 0, 12, ..., 19968, then (19968 + 12) % 19980 = 0.
        first = (first + 12) % (model.rowCount() - 20);
    }
}
BENCHMARK(BM_PaintVisibleRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
