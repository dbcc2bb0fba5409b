#include "WorkspaceGenerator.h"
#include "cloud/CloudEnvelope.h"
#include "model/AllowanceEngine.h"
#include "store/WorkspaceRecordWriter.h"
#include "store/WorkspaceStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// The reply to a full fetch of a large team: the shared large workspace
// (300 people, 200 budgets in 40 groups, `claimCount` claims with two
// attachments each, bytes left to the file cache) with the team's members
// and a committed total per budget.
QByteArray largeEnvelope(int claimCount)
{
    WorkspaceShape shape;
    shape.claims = claimCount;
    const WorkspaceSnapshot snapshot = generateWorkspace(shape);

    QJsonArray members;
    QSet<QUuid> seen;
    for (const Claim &claim : snapshot.claims) {
        if (!seen.contains(claim.payee.accountID)) {
            seen.insert(claim.payee.accountID);
            members.append(claim.payee.toJson());
        }
    }
    QJsonObject totals;
    for (const Budget &budget : snapshot.budgets)
        totals.insert(Json::uuidText(budget.id), Json::decimalValue(Decimal(1234)));
    const QJsonObject envelope{
        {u"revision"_s, 42},
        {u"teamID"_s, u"team-1"_s},
        {u"attachmentsEnabled"_s, true},
        {u"snapshot"_s, snapshot.toJson()},
        {u"members"_s, members},
        {u"committedTotals"_s, totals},
        {u"reviews"_s, QJsonArray()},
        {u"activities"_s, QJsonArray()},
    };
    return Json::write(envelope);
}

const QByteArray &envelopeBytes(int claimCount)
{
    static QMap<int, QByteArray> cache;
    if (!cache.contains(claimCount))
        cache.insert(claimCount, largeEnvelope(claimCount));
    return cache[claimCount];
}

// The reference: parsing the same bytes into a JSON tree and nothing more.
void parseOnly(benchmark::State &state)
{
    const QByteArray &bytes = envelopeBytes(int(state.range(0)));
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document.isObject());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Decoding into records alone, to tell the store's share from the decoder's.
void decodeOnly(benchmark::State &state)
{
    const QByteArray &bytes = envelopeBytes(int(state.range(0)));
    for (auto _ : state) {
        auto envelope = CloudEnvelope::decode(bytes);
        benchmark::DoNotOptimize(envelope.hasValue());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// A fetched reply taken over by the store: decoding into records, then
// apply. Each round is a newer revision, so every round applies in full.
void decodeAndApply(benchmark::State &state)
{
    const QByteArray &bytes = envelopeBytes(int(state.range(0)));
    WorkspaceStore store(std::nullopt, true);
    qint64 revision = 0;
    for (auto _ : state) {
        auto envelope = CloudEnvelope::decode(bytes);
        if (!envelope) {
            state.SkipWithError("the envelope does not decode");
            break;
        }
        envelope->revision = ++revision;
        store.apply(std::move(*envelope));
        benchmark::DoNotOptimize(store.claims().constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The same, with the allowance engine run over the applied claims, as a
// local save would run it.
void decodeApplyAndAllowances(benchmark::State &state)
{
    const QByteArray &bytes = envelopeBytes(int(state.range(0)));
    WorkspaceStore store(std::nullopt, true);
    qint64 revision = 0;
    for (auto _ : state) {
        auto envelope = CloudEnvelope::decode(bytes);
        if (!envelope) {
            state.SkipWithError("the envelope does not decode");
            break;
        }
        envelope->revision = ++revision;
        store.apply(std::move(*envelope));
        WorkspaceRecordWriter(store).setClaims(
            applyAllowances(store.claims(), store.budgets(), store.groups()));
        benchmark::DoNotOptimize(store.claims().constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(parseOnly)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeOnly)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeAndApply)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeApplyAndAllowances)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
