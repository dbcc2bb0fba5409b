#include "cloud/CloudChanges.h"
#include "cloud/CloudEnvelope.h"

#include "WorkspaceGenerator.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;

// The shared large workspace (20,000 claims by default) as the backend's reply.
QByteArray workspaceJSON(int claims)
{
    WorkspaceShape shape;
    shape.claims = claims;
    const WorkspaceSnapshot snapshot = generateWorkspace(shape);
    const QJsonObject envelope{{u"revision"_s, 42},
                               {u"teamID"_s, u"team-1"_s},
                               {u"attachmentsEnabled"_s, true},
                               {u"snapshot"_s, snapshot.toJson()},
                               {u"members"_s, QJsonArray{snapshot.profile.toJson()}},
                               {u"committedTotals"_s, QJsonObject()}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Everything a save does on the way to the change-set request when one claim
// changed and has no new file: the copies, the profile comparison, the search
// for claims with files to store, the four deltas and the body. The store's
// snapshot is decoded separately from the baseline, so no record shares
// memory with its baseline twin (the costliest case for the comparisons).
void changeSetForOneChangedClaim(benchmark::State &state)
{
    const QByteArray json = workspaceJSON(int(state.range(0)));
    const CloudEnvelope baseline = CloudEnvelope::decode(json).value();
    WorkspaceSnapshot current = CloudEnvelope::decode(json).value().snapshot;
    current.claims[current.claims.size() / 2].title = u"Changed title"_s;

    for (auto _ : state) {
        const CloudEnvelope base = baseline;
        const WorkspaceSnapshot snapshot = current;
        const bool profileUnchanged =
            canonicallyEqual(base.snapshot.profile, snapshot.profile).value();
        const auto changed = changedPositions(base.snapshot.claims, snapshot.claims).value();
        const auto withFiles = claimsWithFilesToStore(base.snapshot, snapshot, changed);
        const CloudChanges changes =
            collectionChanges(base.snapshot, snapshot, base.revision, changed).value();
        const QByteArray body = canonicalJSON(changes.toJson()).value();
        if (!profileUnchanged || changes.claims.upsert.size() != 1 || !withFiles.isEmpty())
            state.SkipWithError("unexpected change set");
        benchmark::DoNotOptimize(body.size());
    }
}

// For scale: decoding the reply of such a workspace (off the main thread).
void decodeEnvelope(benchmark::State &state)
{
    const QByteArray json = workspaceJSON(int(state.range(0)));
    for (auto _ : state) {
        const auto envelope = CloudEnvelope::decode(json);
        benchmark::DoNotOptimize(envelope.hasValue());
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

} // namespace

BENCHMARK(changeSetForOneChangedClaim)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeEnvelope)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
