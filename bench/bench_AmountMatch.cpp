#include "reporting/AmountMatch.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// Claims of 10.00 to 5,000.00 HKD, some in other currencies, over a year.
QList<Claim> randomClaims(int count)
{
    QRandomGenerator random(20240305);
    QList<Claim> claims;
    for (int i = 0; i < count; ++i) {
        Claim claim;
        claim.id = QUuid::createUuid();
        claim.documentDate = Date(760000000.0 + random.bounded(365 * 86400));
        claim.amount = Decimal(qint64(random.bounded(1000, 500000)), 2);
        claim.rate = i % 5 == 0 ? *Decimal::fromString(QByteArray("7.8")) : Decimal(1);
        claims.append(claim);
    }
    return claims;
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The amount match sheet's heaviest case: many claims, no sums discarded
// while building, so the state cap applies after nearly every claim.
void nearest(benchmark::State &state)
{
    const QList<Claim> claims = randomClaims(int(state.range(0)));
    const std::int64_t target = 5000000; // 50,000.00 HKD
    for (auto _ : state) {
        auto result = findAmountCombinations(claims, target, 0, AmountMatchRule::nearest);
        benchmark::DoNotOptimize(result.hasValue());
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}

void atMost(benchmark::State &state)
{
    const QList<Claim> claims = randomClaims(int(state.range(0)));
    for (auto _ : state) {
        auto result = findAmountCombinations(claims, 5000000, 0, AmountMatchRule::atMost);
        benchmark::DoNotOptimize(result.hasValue());
    }
    state.counters["peak_MB"] = peakResidentMegabytes();
}

} // namespace

BENCHMARK(nearest)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(atMost)->Arg(400)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
