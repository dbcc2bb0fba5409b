/*
 * Benchmarks the JSON path of a generated workspace snapshot: Qt's bare parse, decoding to
 * records, building records from a parsed object, streaming encode, encoding through QJsonObject,
 * and a full load-and-save. All cases share one text and one decoded snapshot, each built lazily
 * on first use and kept for the whole run, so setup stays out of every timed loop.
 */
#include "WorkspaceGenerator.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>

namespace {

const QByteArray &workspaceText()
{
    // Generated and written once on first call; every benchmark times the same bytes.
    static const QByteArray text = Json::write(generateWorkspace());
    return text;
}

const WorkspaceSnapshot &workspace()
{
    // Decoded once from the shared text, so the encode benchmarks write the same snapshot that the
    // decode benchmarks produce.
    static const WorkspaceSnapshot snapshot =
        decodeJson<WorkspaceSnapshot>(workspaceText(), WorkspaceSnapshot::fromJson).value();
    return snapshot;
}

void setBytes(benchmark::State &state)
{
    // Throughput is iterations times the text size; the "bytes" counter reports the size of one
    // document.
    state.SetBytesProcessed(int64_t(state.iterations()) * workspaceText().size());
    state.counters["bytes"] = double(workspaceText().size());
}

// The floor: Qt's own parse of the same text, with no records made.
void BM_ParseOnly(benchmark::State &state)
{
    const QByteArray &text = workspaceText();
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(document);
    }
    setBytes(state);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// Text to records (the parse included).
void BM_Decode(benchmark::State &state)
{
    const QByteArray &text = workspaceText();
    for (auto _ : state) {
        auto snapshot = decodeJson<WorkspaceSnapshot>(text, WorkspaceSnapshot::fromJson);
        if (!snapshot)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(snapshot);
    }
    setBytes(state);
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

// The second half of decoding: records from an already parsed document.
void BM_RecordsFromObjects(benchmark::State &state)
{
    // The parse happens before the loop, so only record building is timed; with no bytes parsed in
    // the loop, setBytes is not called.
    const QJsonObject object = QJsonDocument::fromJson(workspaceText()).object();
    for (auto _ : state) {
        auto snapshot = decodeJsonObject<WorkspaceSnapshot>(object, WorkspaceSnapshot::fromJson);
        if (!snapshot)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_RecordsFromObjects)->Unit(benchmark::kMillisecond);

// Records to text.
void BM_Encode(benchmark::State &state)
{
    const WorkspaceSnapshot &snapshot = workspace();
    for (auto _ : state) {
        QByteArray text = Json::write(snapshot);
        benchmark::DoNotOptimize(text);
    }
    setBytes(state);
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

// Encoding through QJsonObject and Qt's writer, for comparison.
void BM_EncodeThroughObjects(benchmark::State &state)
{
    const WorkspaceSnapshot &snapshot = workspace();
    for (auto _ : state) {
        // Builds a QJsonObject first and writes that, so the time includes the object tree the
        // streaming writer skips.
        QByteArray text = Json::write(snapshot.toJson());
        benchmark::DoNotOptimize(text);
    }
    setBytes(state);
}
BENCHMARK(BM_EncodeThroughObjects)->Unit(benchmark::kMillisecond);

// A whole load and save: text to records and back to text.
void BM_DecodeEncode(benchmark::State &state)
{
    const QByteArray &text = workspaceText();
    for (auto _ : state) {
        auto snapshot = decodeJson<WorkspaceSnapshot>(text, WorkspaceSnapshot::fromJson);
        if (!snapshot) {
            state.SkipWithError("decoding failed");
            // Without a snapshot there is nothing to encode, so the loop stops rather than
            // dereferencing it.
            break;
        }
        QByteArray written = Json::write(*snapshot);
        benchmark::DoNotOptimize(written);
    }
    setBytes(state);
}
BENCHMARK(BM_DecodeEncode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
