// Figures for the note reader and the note cache:
// - the lenient note reader against a bare QJsonDocument parse of the same change-feed bytes;
// - writing the feed back, as a QJsonDocument and as text straight from the records;
// - cache save and load at 1k, 5k and 20k notes, which should grow linearly.
#include "model/json_writer.h"
#include "model/note_cache.h"
#include "model/note_record.h"
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vesko;
using namespace Qt::StringLiterals;

namespace {

// Times the way of generated notes from JSON to records and back, and the saving and loading of
// the cache. serviceNote() builds a note from words that this function draws; the generator is
// passed by reference and moves on with each draw, so a fixed seed and an unchanged order of calls
// give the same notes in every run. The feed benchmarks share the bytes that feedBytes() makes
// once, and readFeed() turns them into records. The cache benchmarks make their own notes for each
// size and need the application object and the temporary roots that main() sets up first.
QString sentence(QRandomGenerator &random, int words)
{
    static const char *vocabulary[]
        = { "budget",  "roadmap", "launch", "customer", "the",  "we",       "agreed", "review",
            "quarter", "next",    "team",   "design",   "ship", "feedback", "plan" };
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts.append(QLatin1String(vocabulary[random.bounded(int(std::size(vocabulary)))]));
    return parts.join(u' ') + u'.';
}

// One note as the service sends it: a transcript of a few hundred segments, speakers, action
// items, two summary tabs, a waveform and a key the client does not model.
QJsonObject serviceNote(int index, int segments, QRandomGenerator &random)
{
    QJsonArray transcript;
    for (int i = 0; i < segments; ++i)
        transcript.append(QJsonObject { { "speakerId"_L1, u"s%1"_s.arg(i % 3) },
                                        { "start"_L1, i * 4.5 },
                                        { "end"_L1, i * 4.5 + 4.2 },
                                        { "text"_L1, sentence(random, 14) } });
    QJsonArray speakers;
    for (int i = 0; i < 3; ++i)
        speakers.append(QJsonObject { { "id"_L1, u"s%1"_s.arg(i) },
                                      { "label"_L1, u"Speaker %1"_s.arg(i + 1) } });
    QJsonArray items;
    for (int i = 0; i < 5; ++i)
        items.append(QJsonObject { { "id"_L1, u"item-%1-%2"_s.arg(index).arg(i) },
                                   { "text"_L1, sentence(random, 6) },
                                   { "done"_L1, i % 2 == 0 },
                                   { "status"_L1, "todo"_L1 },
                                   { "ownerLabel"_L1, "Ann"_L1 },
                                   { "sourceTimestamp"_L1, i * 60.0 } });
    QJsonArray summaries;
    for (int i = 0; i < 2; ++i)
        summaries.append(QJsonObject { { "id"_L1, u"sum-%1-%2"_s.arg(index).arg(i) },
                                       { "templateId"_L1, "default-summary"_L1 },
                                       { "templateName"_L1, "Summary"_L1 },
                                       { "content"_L1, sentence(random, 120) },
                                       { "createdAt"_L1, "2025-03-04T10:15:30.123Z"_L1 } });
    QJsonArray waveform;
    for (int i = 0; i < 100; ++i)
        waveform.append(random.generateDouble());
    QJsonArray keyPoints;
    for (int i = 0; i < 5; ++i)
        keyPoints.append(sentence(random, 10));
    // The entries of a braced list are evaluated from left to right, so the summary draws its
    // words before the content with any compiler. Moving entries that draw words changes the
    // generated text. The duration follows from the segments: 300 of them give 1350 s.
    return QJsonObject {
        { "id"_L1, u"note-%1"_s.arg(index) },
        { "userId"_L1, "user-1"_L1 },
        { "userEmail"_L1, "ann@example.com"_L1 },
        { "title"_L1, u"Weekly sync %1"_s.arg(index) },
        { "createdAt"_L1, "2025-03-04T10:15:30.123Z"_L1 },
        { "updatedAt"_L1, "2025-03-04T11:15:30.123Z"_L1 },
        { "version"_L1, 3 },
        { "durationSeconds"_L1, segments * 4.5 },
        { "status"_L1, "ready"_L1 },
        { "summary"_L1, sentence(random, 80) },
        { "content"_L1, sentence(random, 200) },
        { "keyPoints"_L1, keyPoints },
        { "actionItems"_L1, items },
        { "transcript"_L1, transcript },
        { "speakers"_L1, speakers },
        { "tags"_L1, QJsonArray { "meeting"_L1, "zoom"_L1 } },
        { "templateId"_L1, "default-summary"_L1 },
        { "summaries"_L1, summaries },
        { "waveform"_L1, waveform },
        { "isFavourite"_L1, false },
        { "isShared"_L1, false },
        { "audioUrl"_L1, u"/api/notes/note-%1/audio"_s.arg(index) },
        { "invitedEmails"_L1, QJsonArray {} },
        { "serverOnlyField"_L1, QJsonObject { { "a"_L1, 1 } } },
    };
}

// Together with the next line this makes 1.5 million transcript segments in the feed. Notes for
// the cache have a third as many segments each, as there are up to 20,000 of them.
constexpr int feedNotes = 5000;
constexpr int feedSegments = 300;
constexpr int cacheSegments = 100;

// Built on the first call and kept until the program ends, so the reference stays valid. Callers
// fetch it before their timed loop, which keeps the slow generation out of the figures.
const QByteArray &feedBytes()
{
    static const QByteArray bytes = [] {
        QRandomGenerator random(42);
        QJsonArray notes;
        for (int i = 0; i < feedNotes; ++i)
            notes.append(serviceNote(i, feedSegments, random));
        return QJsonDocument(QJsonObject { { "notes"_L1, notes },
                                           { "deletedIds"_L1, QJsonArray {} },
                                           { "cursor"_L1, "c-1"_L1 },
                                           { "hasMore"_L1, false } })
            .toJson(QJsonDocument::Compact);
    }();
    return bytes;
}

// A note that can't be read is left out without an error, so a caller that needs all of them has
// to compare the count. Bytes without a list of notes give an empty list.
QList<Note> readFeed(const QByteArray &bytes)
{
    const QJsonArray array = QJsonDocument::fromJson(bytes).object().value("notes"_L1).toArray();
    QList<Note> notes;
    notes.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (auto note = Note::fromJson(value))
            notes.append(std::move(*note));
    }
    return notes;
}

void BM_FeedBareParse(benchmark::State &state)
{
    const QByteArray &bytes = feedBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["MB"] = bytes.size() / 1e6;
}
BENCHMARK(BM_FeedBareParse)->Unit(benchmark::kMillisecond)->MinTime(3);

// Includes the same parse that BM_FeedBareParse times alone; the difference between the two is the
// cost of making the records.
void BM_FeedLenientRead(benchmark::State &state)
{
    const QByteArray &bytes = feedBytes();
    for (auto _ : state) {
        QList<Note> notes = readFeed(bytes);
        // A reader that lost notes would do less work and look faster, so a short list fails the
        // run.
        if (notes.size() != feedNotes)
            state.SkipWithError("notes lost");
        benchmark::DoNotOptimize(notes);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_FeedLenientRead)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_FeedWrite(benchmark::State &state)
{
    const QList<Note> notes = readFeed(feedBytes());
    for (auto _ : state) {
        // Times both steps, building the JSON values and turning them into text. Only the array of
        // notes is written, without the cursor and the other keys of the feed.
        QJsonArray array;
        for (const Note &note : notes)
            array.append(note.toJson());
        benchmark::DoNotOptimize(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
}
BENCHMARK(BM_FeedWrite)->Unit(benchmark::kMillisecond)->MinTime(3);

// What the cache does: the same document written straight as text.
void BM_FeedWriteText(benchmark::State &state)
{
    const QList<Note> notes = readFeed(feedBytes());
    for (auto _ : state) {
        // A new writer for each iteration, so none starts with text left from the last. It writes
        // a bare array of notes like BM_FeedWrite, which makes the two figures comparable.
        JsonWriter writer;
        writer.beginArray();
        for (const Note &note : notes)
            note.writeJson(writer);
        writer.endArray();
        benchmark::DoNotOptimize(writer.take());
    }
}
BENCHMARK(BM_FeedWriteText)->Unit(benchmark::kMillisecond)->MinTime(3);

// Starts from the same seed on each call, so a smaller library is the beginning of a larger one:
// the 1,000 notes are the first 1,000 of the 5,000. The sizes therefore differ in count, not in
// the kind of note.
QList<Note> cacheNotes(int count)
{
    QRandomGenerator random(7);
    QList<Note> notes;
    notes.reserve(count);
    for (int i = 0; i < count; ++i)
        notes.append(*Note::fromJson(serviceNote(i, cacheSegments, random)));
    return notes;
}

// Both cache benchmarks run over the same library sizes, timed by the wall clock and fitted to
// a linear cost.
void cacheSizes(benchmark::internal::Benchmark *run)
{
    // CPU time of the main thread alone would miss time spent waiting for the disk or for other
    // threads, hence the real time. The linear fit needs each benchmark to report its size with
    // SetComplexityN().
    run->Arg(1000)
        ->Arg(5000)
        ->Arg(20000)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN)
        ->UseRealTime()
        ->MinTime(2);
}

void BM_CacheSave(benchmark::State &state)
{
    const QList<Note> notes = cacheNotes(int(state.range(0)));
    NoteCache cache(u"bench"_s);
    for (auto _ : state)
        QCoro::waitFor(cache.save(notes, u"cursor"_s));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CacheSave)->Apply(cacheSizes);

void BM_CacheLoad(benchmark::State &state)
{
    NoteCache cache(u"bench"_s);
    // Saves its own notes first, outside the timing, so it also works when a filter leaves out
    // BM_CacheSave.
    QCoro::waitFor(cache.save(cacheNotes(int(state.range(0))), u"cursor"_s));
    for (auto _ : state) {
        auto snapshot = QCoro::waitFor(cache.load());
        // An empty result or a wrong count fails the run, as a load that found nothing would
        // otherwise pass for a fast one.
        if (!snapshot || snapshot->notes.size() != state.range(0))
            state.SkipWithError("cache did not load");
        benchmark::DoNotOptimize(snapshot);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CacheLoad)->Apply(cacheSizes);

} // namespace

// Written out instead of BENCHMARK_MAIN() because the application object and the path roots must
// be in place before the first benchmark runs. The temporary directory is declared here so that it
// outlasts them all; it is removed when main() returns.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    AppPaths::setRootsForTesting(root.filePath(u"support"_s), root.filePath(u"tmp"_s));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
