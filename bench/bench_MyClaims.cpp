#include "OffscreenBenchmarks.h"
#include "WorkspaceGenerator.h"
#include "claims/MyBudgetClaims.h"
#include "claims/MyClaimsData.h"
#include "claims/MyClaimsHome.h"
#include "model/BudgetRules.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include "claims/MyClaimsScreen.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The generated workspace with every claim made the signed-in member's and
// the member in every budget with a cap: 20,000 claims of one member across
// 200 budgets.
std::unique_ptr<WorkspaceStore> storeOf(const WorkspaceSnapshot &snapshot)
{
    auto store = std::make_unique<WorkspaceStore>(std::nullopt, true);
    const WorkspaceRecordWriter records(*store);
    records.setProfile(snapshot.profile);
    records.setBudgets(snapshot.budgets);
    records.setGroups(snapshot.groups.value_or(QList<BudgetGroup>()));
    records.setClaims(snapshot.claims);
    return store;
}

std::unique_ptr<WorkspaceStore> memberStore()
{
    static const WorkspaceSnapshot snapshot = [] {
        WorkspaceSnapshot s = generateWorkspace();
        const PayeeProfile &me = s.profile;
        for (Claim &claim : s.claims)
            claim.payee = me;
        for (Budget &budget : s.budgets) {
            if (!budget.memberIDs.contains(me.accountID))
                budget.memberIDs.append(me.accountID);
            budget.memberLimits.prepend(MemberLimit{.id = QUuid::createUuid(),
                                                    .username = me.username,
                                                    .amount = Decimal(5000),
                                                    .isAssigned = true,
                                                    .isUnlimited = std::nullopt});
        }
        return s;
    }();
    return storeOf(snapshot);
}

// The generated team as its first member sees it: about 70 own claims in
// some 20 budgets among 20,000.
std::unique_ptr<WorkspaceStore> teamStore()
{
    static const WorkspaceSnapshot snapshot = generateWorkspace();
    return storeOf(snapshot);
}

// The home's figures as a store change recomputes them: budgets, sections,
// group and budget allowances, and the claims that need action.
void BM_HomeFiguresAfterStoreChange(benchmark::State &state)
{
    const auto store = memberStore();
    for (auto _ : state) {
        const MyClaimsHomeData data = MyClaimsHomeData::of(*store);
        benchmark::DoNotOptimize(data.current.groups.size());
    }
    state.SetItemsProcessed(state.iterations() * store->claims().size());
}
BENCHMARK(BM_HomeFiguresAfterStoreChange)->Unit(benchmark::kMillisecond);

// A budget's claims picked, sorted and folded for searching, once per store
// change.
void BM_BudgetClaimsAfterStoreChange(benchmark::State &state)
{
    const auto store = memberStore();
    const QUuid budgetID = store->budgets().first().id;
    for (auto _ : state) {
        const MyBudgetClaimsData data = MyBudgetClaimsData::of(*store, budgetID);
        benchmark::DoNotOptimize(data.claims.size());
    }
}
BENCHMARK(BM_BudgetClaimsAfterStoreChange)->Unit(benchmark::kMillisecond);

// One keystroke's filter of a budget's claims: search text and tab.
void BM_BudgetFilterPerKeystroke(benchmark::State &state)
{
    const auto store = memberStore();
    const MyBudgetClaimsData data = MyBudgetClaimsData::of(*store, store->budgets().first().id);
    const QStringList typed = {u"s"_s, u"su"_s, u"sub"_s, u"subs"_s, u"AI"_s, QString()};
    int step = 0;
    for (auto _ : state) {
        const MyClaimsTab tab = allMyClaimsTabs.at(size_t(step % 4));
        const QList<Claim> visible = data.visible(tab, typed.at(step % typed.size()));
        benchmark::DoNotOptimize(visible.size());
        ++step;
    }
}
BENCHMARK(BM_BudgetFilterPerKeystroke)->Unit(benchmark::kMillisecond);

// The same keystroke through the budget page: filter, the list's rows made
// again and the list fitted to them.
void BM_BudgetPagePerKeystroke(benchmark::State &state)
{
    const auto store = memberStore();
    MyBudgetClaims page(store.get(), store->budgets().first().id, nullptr, u"全部预算"_s, nullptr);
    page.resize(900, 800);
    const QStringList typed = {u"s"_s, u"su"_s, u"sub"_s, u"subs"_s, u"AI"_s, QString()};
    int step = 0;
    for (auto _ : state) {
        page.setTab(allMyClaimsTabs.at(size_t(step % 4)));
        page.setSearch(typed.at(step % typed.size()));
        benchmark::DoNotOptimize(page.visibleClaims().size());
        ++step;
    }
}
BENCHMARK(BM_BudgetPagePerKeystroke)->Unit(benchmark::kMillisecond);

// The whole home after a store change that touches one of the member's
// claims: figures, then whatever they changed made again (with the generated
// statuses, 8,000 of the claims are drafts or sent back and listed).
void BM_HomeWidgetsAfterStoreChange(benchmark::State &state)
{
    const auto store = memberStore();
    MyClaimsHome home(store.get(), nullptr, nullptr);
    home.resize(1000, 800);
    QList<Claim> claims = store->claims();
    const WorkspaceRecordWriter records(*store);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Claim &changed = claims[step % claims.size()];
        changed.title += u'.';
        QList<Claim> next = claims;
        next.detach();
        state.ResumeTiming();
        records.setClaims(std::move(next));
        benchmark::DoNotOptimize(home.data().archivedCount);
        ++step;
    }
}
BENCHMARK(BM_HomeWidgetsAfterStoreChange)->Unit(benchmark::kMillisecond);

// Switching to the page: the screen made, laid out and painted in a shown
// window, as the shell does on every visit. Argument 0: a member of the
// generated team; 1: the member owning every claim (8,000 of them waiting).
void BM_PageShown(benchmark::State &state)
{
    const auto store = state.range(0) == 0 ? teamStore() : memberStore();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    window.resize(1000, 800);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        auto *screen = new MyClaimsScreen(store.get(), &window);
        layout->addWidget(screen);
        QCoreApplication::processEvents();
        window.repaint();
        state.PauseTiming();
        delete screen;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PageShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One frame of scrolling the home a page further (back to the top at the
// end), once every card has been built.
void BM_PageScrolled(benchmark::State &state)
{
    const auto store = state.range(0) == 0 ? teamStore() : memberStore();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new MyClaimsScreen(store.get(), &window));
    window.resize(1000, 800);
    window.show();
    for (int turn = 0; turn < 50; ++turn)
        QCoreApplication::processEvents();
    QAbstractScrollArea *area = window.findChild<QAbstractScrollArea *>();
    QScrollBar *bar = area->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        QCoreApplication::processEvents();
        area->viewport()->repaint();
    }
}
BENCHMARK(BM_PageScrolled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
