/*
 * Times the people picker's group search and its per-group ticks over a fixed population of 2,000
 * people in 150 groups. people() builds that population on first use, and every benchmark reads
 * the same instance. The timed loops call only PeopleSelection functions.
 */
#include "people/PeopleSelection.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int peopleCount = 2000;
constexpr int groupCount = 150;
constexpr int groupSize = 40;

struct People {
    QList<PayeeProfile> people;
    QList<MemberGroup> groups;
};

// 2,000 people in 150 overlapping groups of 40, as a large team's picker
// sees them on every keystroke and every tick.
const People &people()
{
    // A function-local static, built once on the first call and shared by both benchmarks for the
    // rest of the run.
    static const People world = [] {
        People w;
        for (int i = 0; i < peopleCount; ++i) {
            PayeeProfile person;
            person.username = QStringLiteral("member%1").arg(i);
            person.firstName = QStringLiteral("Member");
            person.lastName = QString::number(i);
            w.people.append(person);
        }
        for (int g = 0; g < groupCount; ++g) {
            MemberGroup group;
            group.name = QStringLiteral("Group %1").arg(g);
            // Person g owns group g, so the owners are people 0..149.
            group.ownerID = w.people.at(g).accountID;
            for (int k = 0; k < groupSize; ++k)
                group.memberIDs.append(w.people.at((g * 13 + k * 7) % peopleCount).accountID);
            w.groups.append(group);
        }
        return w;
    }();
    return world;
}

void BM_GroupSearch(benchmark::State &state)
{
    const People &w = people();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            PeopleSelection::filterGroups(w.groups, w.people, QStringLiteral("member 199")).size());
}
BENCHMARK(BM_GroupSearch)->Unit(benchmark::kMillisecond);

// What one redraw of the group list works out: the bulk candidates and
// every group's tick.
void BM_GroupTicks(benchmark::State &state)
{
    const People &w = people();
    QSet<QUuid> selected;
    // Every third person is selected, 667 people in all (0, 3, …, 1998).
    for (int i = 0; i < peopleCount; i += 3)
        selected.insert(w.people.at(i).accountID);
    for (auto _ : state) {
        int ticked = 0;
        const QSet<QUuid> all = PeopleSelection::allGroupsCandidates(w.groups, w.people, {});
        for (const MemberGroup &group : w.groups)
            ticked += PeopleSelection::tick(PeopleSelection::groupCandidates(group, w.people, {}),
                                            selected) == SelectionTick::ticked;
        benchmark::DoNotOptimize(all.size() + ticked);
    }
}
BENCHMARK(BM_GroupTicks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
