#include "OffscreenBenchmarks.h"
#include "WorkspaceGenerator.h"
#include "app/ContentView.h"
#include "app/VestranoApp.h"
#include "app/WorkspaceDetail.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"
#include "ui/ReadingOrder.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {

// The generated workspace with the signed-in user administering every one
// of its 200 budgets: 预算管理 shows a card or tile for each.
std::unique_ptr<WorkspaceStore> administratorStore()
{
    static const WorkspaceSnapshot snapshot = [] {
        WorkspaceSnapshot s = generateWorkspace();
        for (Budget &budget : s.budgets)
            if (!budget.administratorIDs.contains(s.profile.accountID))
                budget.administratorIDs.append(s.profile.accountID);
        return s;
    }();
    auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    const WorkspaceRecordWriter records(*store);
    records.setProfile(snapshot.profile);
    records.setBudgets(snapshot.budgets);
    records.setGroups(snapshot.groups.value_or(QList<BudgetGroup>()));
    records.setClaims(snapshot.claims);
    return store;
}

// One press of Tab in the window over 预算管理 once every card is built:
// the window chains its controls in reading order and moves the focus on.
// Argument 1 measures the chaining and the reading order alone.
void BM_TabOnTheBudgetsPage(benchmark::State &state)
{
    const auto store = administratorStore();
    AppWindow window;
    auto *view = new ContentView(store.get(), {});
    window.setContent(view);
    window.resize(1180, 820);
    window.show();
    QApplication::setActiveWindow(&window);
    view->setPage(WorkspacePage::budgets);
    for (int turn = 0; turn < 300; ++turn)
        QCoreApplication::processEvents();
    const QList<QWidget *> stops = tabStopsInReadingOrder(view->detail());
    if (stops.isEmpty()) {
        state.SkipWithError("the page has no control");
        return;
    }
    stops.first()->setFocus(Qt::TabFocusReason);
    for (auto _ : state) {
        if (state.range(0) == 1) {
            applyReadingTabOrder(view);
            benchmark::DoNotOptimize(tabStopsInReadingOrder(view).size());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    state.counters["stops"] = double(stops.size());
}
BENCHMARK(BM_TabOnTheBudgetsPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
