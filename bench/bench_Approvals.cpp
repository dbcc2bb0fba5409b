#include "FrameCounter.h"
#include "WorkspaceGenerator.h"
#include "app/ContentView.h"
#include "app/VestranoApp.h"
#include "approvals/ApprovalInbox.h"
#include "approvals/ApprovalQueues.h"
#include "approvals/InboxRows.h"
#include "store/WorkspacePage.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <QApplication>
#include <QSettings>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

// 20,000 claims, every budget administered by the user, so that the review
// queue holds every submitted claim of the workspace.
std::unique_ptr<WorkspaceStore> largeStore()
{
    static const WorkspaceSnapshot snapshot = [] {
        WorkspaceSnapshot s = generateWorkspace();
        for (Budget &budget : s.budgets) {
            if (!budget.administratorIDs.contains(s.profile.accountID))
                budget.administratorIDs.append(s.profile.accountID);
        }
        return s;
    }();
    auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    WorkspaceRecordWriter(*store).setProfile(snapshot.profile);
    WorkspaceRecordWriter(*store).setBudgets(snapshot.budgets);
    WorkspaceRecordWriter(*store).setGroups(snapshot.groups.value_or(QList<BudgetGroup>()));
    WorkspaceRecordWriter(*store).setClaims(snapshot.claims);
    return store;
}

// A refresh that changes one claim: the claims list is new, so the
// duplicate index is built again on first use.
void changeOneClaim(WorkspaceStore &store, int step)
{
    QList<Claim> claims = store.claims();
    claims[step % claims.size()].remarks = QStringLiteral("edited %1").arg(step);
    WorkspaceRecordWriter(store).setClaims(std::move(claims));
}

// The queue, its review hints and its rows, as the page works them out
// after a store change.
void BM_InboxQueueWithHints(benchmark::State &state)
{
    const auto store = largeStore();
    int step = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changeOneClaim(*store, ++step);
        state.ResumeTiming();
        const ClaimPicks queue =
            approvalQueueClaims(*store, ApprovalQueue::review, BudgetScope::all());
        const QHash<QUuid, bool> hints = reviewHints(*store, queue);
        InboxRowBuilder builder(*store);
        QList<InboxRow> built;
        built.reserve(queue.size());
        for (const Claim &claim : queue)
            built.append(builder.row(claim.id, claim, hints.value(claim.id)));
        rows = built.size();
        benchmark::DoNotOptimize(built);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_InboxQueueWithHints)->Unit(benchmark::kMillisecond);

// The same work step by step, to see where the time goes.
void BM_InboxStep(benchmark::State &state)
{
    const auto store = largeStore();
    const int step = int(state.range(0));
    int change = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changeOneClaim(*store, ++change);
        const ClaimPicks queue =
            approvalQueueClaims(*store, ApprovalQueue::review, BudgetScope::all());
        if (step != 1 && !queue.isEmpty()) // the duplicate index, built beforehand
            benchmark::DoNotOptimize(store->possibleDuplicates(queue.constFirst()));
        state.ResumeTiming();
        switch (step) {
        case 0:
            benchmark::DoNotOptimize(
                approvalQueueClaims(*store, ApprovalQueue::review, BudgetScope::all()));
            break;
        case 1:
        case 2:
            benchmark::DoNotOptimize(reviewHints(*store, queue));
            break;
        default: {
            InboxRowBuilder builder(*store);
            for (const Claim &claim : queue)
                benchmark::DoNotOptimize(builder.row(claim.id, claim, false));
        }
        }
    }
}
BENCHMARK(BM_InboxStep)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->ArgNames({"queue0_hintsWithIndex1_hints2_rows3"})
    ->Unit(benchmark::kMillisecond);

// The whole page following a store change: the store's write, the page's
// queues, hints, tab counts, rows and detail pane.
void BM_InboxPageAfterStoreChange(benchmark::State &state)
{
    const auto store = largeStore();
    QSettings().remove(approvalScopeKey);
    ApprovalInbox inbox(store.get());
    inbox.resize(1280, 900);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<Claim> claims = store->claims();
        ++step;
        claims[step % claims.size()].remarks = QStringLiteral("edited %1").arg(step);
        state.ResumeTiming();
        WorkspaceRecordWriter(*store).setClaims(std::move(claims));
        benchmark::DoNotOptimize(inbox.queueClaims().size());
    }
    state.counters["rows"] = double(inbox.queueClaims().size());
    state.counters["wide"] = inbox.isWide() ? 1 : 0;
}
BENCHMARK(BM_InboxPageAfterStoreChange)->Unit(benchmark::kMillisecond);

// The page made, laid out and painted in `window`. Kept out of line, so that
// a profiler can count it alone (valgrind --toggle-collect=*showInboxPage*).
[[gnu::noinline]] ApprovalInbox *showInboxPage(WorkspaceStore *store, QWidget *window,
                                               QVBoxLayout *layout)
{
    auto *inbox = new ApprovalInbox(store, window);
    layout->addWidget(inbox);
    QCoreApplication::processEvents();
    window->repaint();
    return inbox;
}

// Switching to the page: the page made, laid out and painted in a shown
// window, as the shell does on every visit, over the review queue of every
// submitted claim. The page left is let go outside the timing, as the shell
// lets it go on the next turn.
void BM_InboxPageShown(benchmark::State &state)
{
    const auto store = largeStore();
    QSettings().remove(approvalScopeKey);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(1000, 800);
    window.show();
    QCoreApplication::processEvents();
    {
        // The first page loads the fonts and fills what the application
        // keeps; a visit after that is what the figure is about.
        auto *first = new ApprovalInbox(store.get(), &window);
        layout->addWidget(first);
        QCoreApplication::processEvents();
        window.repaint();
        delete first;
        QCoreApplication::processEvents();
    }
    qsizetype rows = 0;
    for (auto _ : state) {
        ApprovalInbox *inbox = showInboxPage(store.get(), &window, layout);
        state.PauseTiming();
        rows = inbox->queueClaims().size();
        delete inbox;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_InboxPageShown)->Unit(benchmark::kMillisecond);

// Switches `view` to `page` and shows the window's first frame, the widgets
// the switch let go included: painted by the event loop, or here when the
// loop painted none. Kept out of line, so that a profiler can count it alone
// (valgrind --toggle-collect=*switchWindowTo*).
[[gnu::noinline]] void switchWindowTo(ContentView *view, WorkspacePage page, QWidget *window,
                                      const FrameCounter &painted)
{
    const int before = painted.frames;
    view->setPage(page);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (painted.frames == before)
        window->repaint();
}

// The whole window switching from "我的报销" to "审批管理" and painting it, as
// the sidebar does: the shell's page switch, the page made and laid out
// beside the sidebar at the default window size, and the frame. With
// changesAway 1, the store changes while the page is away in what the page
// does not show, as it does when "动态" marks the activity seen on leaving,
// which the window's round through every page meets at every visit.
void BM_ApprovalsPageSwitch(benchmark::State &state)
{
    const bool changesAway = state.range(0) != 0;
    const auto store = largeStore();
    QSettings().remove(approvalScopeKey);
    AppWindow window;
    FrameCounter painted;
    window.installEventFilter(&painted);
    auto *view = new ContentView(store.get(), [] {});
    window.setContent(view);
    window.resize(1180, 820);
    window.show();
    QCoreApplication::processEvents();
    // The first visit loads the fonts and fills what the application keeps.
    view->setPage(WorkspacePage::approvals);
    QCoreApplication::processEvents();
    window.repaint();
    for (auto _ : state) {
        state.PauseTiming();
        view->setPage(WorkspacePage::overview);
        for (int turn = 0; turn < 2; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            window.repaint();
        }
        if (changesAway)
            store->setActivitySeenAt(store->activitySeenAt() + 1);
        state.ResumeTiming();
        switchWindowTo(view, WorkspacePage::approvals, &window, painted);
    }
}
BENCHMARK(BM_ApprovalsPageSwitch)
    ->ArgName("changesAway")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_Approvals"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
