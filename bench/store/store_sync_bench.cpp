// Figures for the workspace store's sync pass:
// - a first pass over an account of 1k, 10k and 50k notes, read from the loopback service in
//   pages of 200, merged and sorted; "longest_step_ms" is the longest the main thread went without
//   getting back to its event loop during the pass (a 1 ms heartbeat measures it);
// - the merge alone, as a full snapshot and as a delta of 1 % changed notes, which should grow
//   linearly with the account;
// - the three-way merge of one note's text on a version conflict, in every shape found to cost it
//   most (see `Rewrite`), from 400 to 10,000 lines: a merge of texts `TextMerge::isQuick` lets run
//   on the main thread must stay within a frame (16 ms), the others run on a worker;
//   "search_work" and "pair_work" are what the gate counts of its searches for common lines and
//   of its comparisons of lines pair by pair; each shape is merged as well at the most lines the
//   gate keeps on the main thread (BM_TextMergeAtTheGate), and so is a whole note's merge, the
//   preview it takes of the result included, as lists and as prose (BM_NoteMergeAtTheGate).
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "store/note_merge.h"
#include "store/text_merge.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <array>

#include <malloc.h>

#include <benchmark/benchmark.h>

using namespace vesko;
using namespace vesko::test;

namespace {

constexpr int kPageSize = 200;

QString sentence(QRandomGenerator &random, int words)
{
    static const char *vocabulary[]
        = { "budget", "roadmap", "launch",  "customer", "the",  "we",
            "agreed", "review",  "quarter", "next",     "team", "design" };
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts.append(QLatin1String(vocabulary[random.bounded(int(std::size(vocabulary)))]));
    return parts.join(QLatin1Char(' '));
}

// A note as the feed sends it: summary, a short transcript, speakers and action items.
QJsonObject serviceNote(int index, QRandomGenerator &random)
{
    QJsonArray transcript;
    for (int i = 0; i < 20; ++i)
        transcript.append(QJsonObject { { "speakerId", QString("s%1").arg(i % 3) },
                                        { "start", i * 4.5 },
                                        { "text", sentence(random, 12) } });
    QJsonArray items;
    for (int i = 0; i < 4; ++i)
        items.append(QJsonObject { { "id", QString("item-%1-%2").arg(index).arg(i) },
                                   { "text", sentence(random, 6) },
                                   { "done", i % 2 == 0 } });
    const QDateTime created = QDateTime(QDate(2024, 1, 1), QTime(9, 0), QTimeZone::utc())
                                  .addSecs(qint64(random.bounded(60 * 24 * 3600)));
    return QJsonObject {
        { "id", QString("note-%1").arg(index) },
        { "userId", "u-1" },
        { "userEmail", "ada@example.com" },
        { "title", sentence(random, 4) },
        { "createdAt", created.toString(Qt::ISODateWithMs) },
        { "status", "ready" },
        { "summary", sentence(random, 60) },
        { "keyPoints", QJsonArray { sentence(random, 8), sentence(random, 8) } },
        { "actionItems", items },
        { "transcript", transcript },
        { "speakers",
          QJsonArray { QJsonObject { { "id", "s0" }, { "label", "Ada" } },
                       QJsonObject { { "id", "s1" }, { "label", "Bob" } },
                       QJsonObject { { "id", "s2" }, { "label", "Eve" } } } },
        { "tags", QJsonArray { "Audio", "Zoom" } },
        { "version", 3 },
    };
}

QList<QJsonObject> account(int count)
{
    QRandomGenerator random(42);
    QList<QJsonObject> notes;
    notes.reserve(count);
    for (int i = 0; i < count; ++i)
        notes.append(serviceNote(i, random));
    return notes;
}

// Serves `notes` as a change feed of 200-note pages, the page given by the cursor.
void serveFeed(FakeService &service, const QList<QJsonObject> &notes)
{
    auto pages = std::make_shared<QList<FakeReply>>();
    const int pageCount = int((notes.size() + kPageSize - 1) / kPageSize);
    for (int page = 0; page < pageCount; ++page) {
        QJsonArray array;
        for (int i = page * kPageSize; i < std::min<int>(int(notes.size()), (page + 1) * kPageSize);
             ++i)
            array.append(notes.at(i));
        pages->append(FakeReply::json(200,
                                      QJsonObject { { "notes", array },
                                                    { "deletedIds", QJsonArray() },
                                                    { "cursor", QString::number(page + 1) },
                                                    { "hasMore", page + 1 < pageCount } }));
    }
    service.on("GET", "/api/notes/changes", [pages](const RecordedRequest &request) {
        const QUrlQuery query(QString::fromUtf8(request.query));
        const int page = query.queryItemValue("cursor").toInt();
        return pages->at(page);
    });
}

struct Sandbox
{
    Sandbox()
    {
        AppPaths::setRootsForTesting(dir.filePath("support"), dir.filePath("tmp"));
        defaults = std::make_unique<UserDefaults>(dir.filePath("defaults.ini"));
    }

    std::unique_ptr<WorkspaceStore> makeStore(const QUrl &base)
    {
        StoreEnvironment environment;
        environment.clock = &clock;
        environment.defaults = defaults.get();
        VeskoUser user;
        user.id = "u-1";
        user.email = "ada@example.com";
        return std::make_unique<WorkspaceStore>(user, QString("token"), APIConfiguration { base },
                                                environment);
    }

    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<UserDefaults> defaults;
};

// The loopback service answers from a thread of its own, so that the heartbeat measures the
// store and its client, not the fake writing megabytes of replies.
struct ServiceThread
{
    ServiceThread()
    {
        thread.start();
        QObject context;
        context.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &context, [this] { service = new FakeService; }, Qt::BlockingQueuedConnection);
    }
    ~ServiceThread()
    {
        QMetaObject::invokeMethod(
            service, [this] { delete service; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    QThread thread;
    FakeService *service = nullptr;
};

void BM_FirstSyncPass(benchmark::State &state)
{
    const int count = int(state.range(0));
    Sandbox sandbox;
    ServiceThread serviceThread;
    FakeService &service = *serviceThread.service;
    serveFeed(service, account(count));
    qint64 longestStep = 0;

    for (auto _ : state) {
        auto store = sandbox.makeStore(service.baseUrl());
        QElapsedTimer sinceTick;
        sinceTick.start();
        qint64 longest = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout,
                         [&] { longest = std::max(longest, sinceTick.restart()); });
        heartbeat.start(1);
        QCoro::waitFor(store->sync());
        longest = std::max(longest, sinceTick.elapsed());
        heartbeat.stop();
        longestStep = std::max(longestStep, longest);
        if (store->notes().size() != count)
            state.SkipWithError("the pass did not merge the whole account");
        state.PauseTiming();
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["longest_step_ms"] = double(longestStep);
    state.counters["notes_per_s"] = benchmark::Counter(double(count) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FirstSyncPass)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

QList<Note> readNotes(const QList<QJsonObject> &objects)
{
    QList<Note> notes;
    notes.reserve(objects.size());
    for (const QJsonObject &object : objects)
        notes.append(*Note::fromJson(object));
    return notes;
}

void BM_MergeFullSnapshot(benchmark::State &state)
{
    const int count = int(state.range(0));
    Sandbox sandbox;
    const QList<Note> incoming = readNotes(account(count));
    auto store = sandbox.makeStore(QUrl("http://127.0.0.1:9"));
    store->merge(incoming, {}, true);

    QList<Note> changed = incoming;
    for (auto _ : state) {
        // Every pass brings the same account back; 1 % of it changed.
        state.PauseTiming();
        for (int i = 0; i < count; i += 100)
            changed[i].title += QLatin1Char('.');
        state.ResumeTiming();
        store->merge(changed, {}, true);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_MergeFullSnapshot)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_MergeDelta(benchmark::State &state)
{
    const int count = int(state.range(0));
    Sandbox sandbox;
    const QList<Note> all = readNotes(account(count));
    auto store = sandbox.makeStore(QUrl("http://127.0.0.1:9"));
    store->merge(all, {}, true);

    QList<Note> delta;
    for (int i = 0; i < count; i += 100)
        delta.append(all.at(i));
    for (auto _ : state) {
        state.PauseTiming();
        for (Note &note : delta)
            note.title += QLatin1Char('.');
        state.ResumeTiming();
        store->merge(delta, { QString("missing") }, false);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_MergeDelta)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

enum class Rewrite {
    everyLine,
    everyOtherLine,
    bothEditing,
    endings,
    reversed,
    // The worst shapes found for the merge's own searches:
    deletedAgainstRewrite, // they deleted half the lines, we rewrote them into lines of no word
                           // of theirs (ids, figures, a script without spaces)
    deletedAgainstCommonWords, // the same, our lines sharing a common word with every one
    editedAllOver, // we edited every line in place, they deleted every other one and edited the
                   // rest
    shuffledBoth, // each side moved every line about, in another order
    insertedByBoth, // both inserted as many lines again at one place
    // Lists of points of 12 or 20 words under topics of 200 points: we numbered every list, they
    // ticked one point per topic. Every line we changed is alike its base line, so the search for
    // lines edited in place compares as many pairs as it may, each walking many words.
    numberedLists12,
    numberedLists20,
    // The same items repeated under three headings: we changed the title and added a line at the
    // end, they ticked an item under the last heading.
    repeatedTemplate,
    // They moved every tenth line elsewhere, we edited each of those lines or deleted it.
    movedAgainstEdits,
    // We reversed the first half of a list of points of 12 words and numbered the second half,
    // they ticked a point in every fifty: both the search for common lines and the comparisons
    // pair by pair as costly as one text makes them.
    reversedAndNumbered,
};

// Base, local and remote texts of `count` lines in one of the shapes above.
std::array<QString, 3> textsOf(int count, Rewrite rewrite)
{
    QStringList base;
    for (int i = 0; i < count; ++i)
        base.append(i % 7 == 0 ? QString()
                               : QStringLiteral("- line %1 of the meeting notes").arg(i));
    QStringList local = base;
    QStringList remote = base;
    const int half = count / 2;
    const int from = count / 4;
    switch (rewrite) {
    case Rewrite::everyLine:
        for (QString &line : local)
            line += QStringLiteral(" (rewritten)");
        remote.append(QStringLiteral("- added on the other device"));
        break;
    case Rewrite::everyOtherLine:
        for (int i = 0; i < count; i += 2)
            local[i] += QStringLiteral(" (rewritten)");
        remote.append(QStringLiteral("- added on the other device"));
        break;
    case Rewrite::bothEditing:
        for (int i = 0; i < count; i += 10)
            local[i] += QStringLiteral(" (mine)");
        for (int i = 5; i < count; i += 10)
            remote[i] += QStringLiteral(" (theirs)");
        break;
    case Rewrite::endings:
        local.append(QStringLiteral("- added here"));
        break;
    case Rewrite::reversed:
        std::reverse(local.begin(), local.end());
        remote.append(QStringLiteral("- added on the other device"));
        break;
    case Rewrite::deletedAgainstRewrite:
    case Rewrite::deletedAgainstCommonWords:
        remote.remove(from, half);
        for (int i = from; i < from + half; ++i)
            local[i] = rewrite == Rewrite::deletedAgainstRewrite
                ? QStringLiteral("%1").arg(quint64(i) * 2654435761u, 0, 16)
                : QStringLiteral("see the item %1").arg(i);
        break;
    case Rewrite::editedAllOver:
        for (int i = 0; i < count; ++i)
            local[i] += QStringLiteral(" mine");
        for (int i = count - 1; i >= 0; --i) {
            if (i % 2 == 0)
                remote.removeAt(i);
            else
                remote[i] += QStringLiteral(" theirs");
        }
        break;
    case Rewrite::shuffledBoth: {
        QRandomGenerator random(7);
        std::shuffle(local.begin(), local.end(), random);
        std::shuffle(remote.begin(), remote.end(), random);
        break;
    }
    case Rewrite::insertedByBoth:
        for (int i = 0; i < count; ++i) {
            local.insert(half + i, QStringLiteral("- mine %1").arg(i));
            remote.insert(half + i, QStringLiteral("- theirs %1").arg(i));
        }
        break;
    case Rewrite::numberedLists12:
    case Rewrite::numberedLists20: {
        const int words = rewrite == Rewrite::numberedLists12 ? 12 : 20;
        QRandomGenerator random(11);
        base.clear();
        local.clear();
        remote.clear();
        for (int i = 0, point = 0; i < count; ++i) {
            if (i % 201 == 0) {
                const QString topic = QStringLiteral("## Topic %1").arg(i / 201 + 1);
                base.append(topic);
                local.append(topic);
                remote.append(topic);
                point = 0;
                continue;
            }
            ++point;
            const QString text = sentence(random, words - 1) + QStringLiteral(" %1").arg(i);
            base.append(QStringLiteral("- [ ] ") + text);
            local.append(QStringLiteral("%1. [ ] ").arg(point) + text);
            remote.append((point == 50 ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] "))
                          + text);
        }
        break;
    }
    case Rewrite::repeatedTemplate: {
        base.clear();
        base.append(QStringLiteral("# Checklist"));
        const int items = std::max(1, (count - 1) / 3 - 1);
        for (int room = 0; room < 3; ++room) {
            base.append(QStringLiteral("## Room %1").arg(room + 1));
            for (int item = 0; item < items; ++item)
                base.append(
                    QStringLiteral("- [ ] Check the fitting %1 and note its state").arg(item + 1));
        }
        local = base;
        local[0] = QStringLiteral("# Checklist, flat 4");
        local.append(QStringLiteral("Keys returned on Friday"));
        remote = base;
        remote[remote.size() - items / 2].replace(QStringLiteral("- [ ]"), QStringLiteral("- [x]"));
        break;
    }
    case Rewrite::reversedAndNumbered: {
        QRandomGenerator random(13);
        for (int i = 0; i < count; ++i)
            base[i]
                = QStringLiteral("- [ ] ") + sentence(random, 11) + QStringLiteral(" %1").arg(i);
        local = base;
        remote = base;
        std::reverse(local.begin(), local.begin() + half);
        for (int i = half; i < count; ++i)
            local[i].replace(0, 1, QStringLiteral("%1.").arg(i - half + 1));
        for (int i = 25; i < count; i += 50)
            remote[i].replace(QStringLiteral("- [ ]"), QStringLiteral("- [x]"));
        break;
    }
    case Rewrite::movedAgainstEdits:
        for (int i = count - 10; i > 0; i -= 10) {
            const QString line = remote.takeAt(i);
            remote.insert((i * 7) % remote.size(), line);
        }
        for (int i = count - 10; i > 0; i -= 10) {
            if (i % 20 == 0)
                local.removeAt(i);
            else
                local[i] += QStringLiteral(" (edited)");
        }
        break;
    }
    return { base.join(u'\n'), local.join(u'\n'),
             remote.join(rewrite == Rewrite::endings ? QStringLiteral("\r\n")
                                                     : QStringLiteral("\n")) };
}

constexpr std::initializer_list<int64_t> kEveryRewrite = { int(Rewrite::everyLine),
                                                           int(Rewrite::everyOtherLine),
                                                           int(Rewrite::bothEditing),
                                                           int(Rewrite::endings),
                                                           int(Rewrite::reversed),
                                                           int(Rewrite::deletedAgainstRewrite),
                                                           int(Rewrite::deletedAgainstCommonWords),
                                                           int(Rewrite::editedAllOver),
                                                           int(Rewrite::shuffledBoth),
                                                           int(Rewrite::insertedByBoth),
                                                           int(Rewrite::numberedLists12),
                                                           int(Rewrite::numberedLists20),
                                                           int(Rewrite::repeatedTemplate),
                                                           int(Rewrite::movedAgainstEdits),
                                                           int(Rewrite::reversedAndNumbered) };

// The merge of one note's text and what it tells. "quick" says whether the texts are small enough
// for the merge to run on the main thread (every case of 1,000 lines must then stay well within a
// frame); larger ones run on a worker.
void BM_TextMergeOfALongNote(benchmark::State &state)
{
    const auto [baseText, localText, remoteText]
        = textsOf(int(state.range(0)), Rewrite(state.range(1)));
    for (auto _ : state) {
        const TextMerge merged = TextMerge::of(baseText, localText, remoteText);
        benchmark::DoNotOptimize(merged.text);
    }
    state.counters["quick"] = TextMerge::isQuick(baseText, localText, remoteText) ? 1 : 0;
    TextMerge::Work work;
    work.addMerge(baseText, localText, remoteText);
    state.counters["search_work"] = double(work.searchWork);
    state.counters["pair_work"] = double(work.pairWork);
}
BENCHMARK(BM_TextMergeOfALongNote)
    ->ArgNames({ "lines", "rewrite" })
    ->ArgsProduct({ { 150, 300, 600, 1000, 1300, 5000, 10000 }, kEveryRewrite })
    ->Unit(benchmark::kMillisecond);

// Every shape at the length, of those the gate lets a merge of it run on the main thread, whose
// merge took longest in a first pass over them all (every ten lines up to the gate's most): the
// longest a merge there takes, which must stay well within a frame.
void BM_TextMergeAtTheGate(benchmark::State &state)
{
    const auto rewrite = Rewrite(state.range(0));
    int lines = 0;
    qint64 longest = -1;
    for (int count = 10; count <= 1400; count += 10) {
        const auto [baseText, localText, remoteText] = textsOf(count, rewrite);
        if (!TextMerge::isQuick(baseText, localText, remoteText))
            continue;
        QElapsedTimer took;
        took.start();
        benchmark::DoNotOptimize(TextMerge::of(baseText, localText, remoteText).text);
        if (took.nsecsElapsed() > longest) {
            longest = took.nsecsElapsed();
            lines = count;
        }
    }
    if (lines == 0) {
        state.SkipWithError("no length of this shape is merged on the main thread");
        return;
    }
    const auto [baseText, localText, remoteText] = textsOf(lines, rewrite);
    for (auto _ : state) {
        const TextMerge merged = TextMerge::of(baseText, localText, remoteText);
        benchmark::DoNotOptimize(merged.text);
    }
    TextMerge::Work work;
    work.addMerge(baseText, localText, remoteText);
    state.counters["lines"] = lines;
    state.counters["search_work"] = double(work.searchWork);
    state.counters["pair_work"] = double(work.pairWork);
}
BENCHMARK(BM_TextMergeAtTheGate)
    ->ArgNames({ "rewrite" })
    ->ArgsProduct({ kEveryRewrite })
    ->Unit(benchmark::kMillisecond);

// A note holding `text`, as a merge on its base meets it. `prose`: the lines' list markers taken
// off, so that the note's preview, its first paragraph, reads the whole text.
Note noteOf(const QString &text, qint64 version, bool prose)
{
    Note note;
    note.id = QStringLiteral("long");
    note.title = QStringLiteral("Long");
    note.version = version;
    note.content = text;
    if (prose) {
        static const QRegularExpression marker(QStringLiteral("^(- |\\d+\\. )"),
                                               QRegularExpression::MultilineOption);
        note.content = QString(text).remove(marker);
    }
    return note;
}

// The merge of a whole note on its base, as a conflict of a save runs it: the text merge and what
// the note takes from its result (the preview), for every shape at the length, of those the gate
// lets run on the main thread, whose merge took longest in a first pass (as BM_TextMergeAtTheGate);
// once as lists, once as prose.
void BM_NoteMergeAtTheGate(benchmark::State &state)
{
    const auto rewrite = Rewrite(state.range(0));
    const bool prose = state.range(1) != 0;
    const auto notesOf = [&](int count) {
        const auto [baseText, localText, remoteText] = textsOf(count, rewrite);
        return std::array<Note, 3> { noteOf(baseText, 3, prose), noteOf(localText, 3, prose),
                                     noteOf(remoteText, 4, prose) };
    };
    int lines = 0;
    qint64 longest = -1;
    for (int count = 10; count <= 1400; count += 10) {
        const auto [base, local, remote] = notesOf(count);
        const NoteMerge::MergeBase on { base, {} };
        if (!NoteMerge::isQuick(local, on, remote))
            continue;
        QElapsedTimer took;
        took.start();
        benchmark::DoNotOptimize(NoteMerge::mergeOnBase(local, on, remote).content);
        if (took.nsecsElapsed() > longest) {
            longest = took.nsecsElapsed();
            lines = count;
        }
    }
    if (lines == 0) {
        state.SkipWithError("no length of this shape is merged on the main thread");
        return;
    }
    const auto [base, local, remote] = notesOf(lines);
    const NoteMerge::MergeBase on { base, {} };
    for (auto _ : state) {
        MergeReport report;
        const Note merged = NoteMerge::mergeOnBase(local, on, remote, &report);
        benchmark::DoNotOptimize(merged.summary);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_NoteMergeAtTheGate)
    ->ArgNames({ "rewrite", "prose" })
    ->ArgsProduct({ kEveryRewrite, { 0, 1 } })
    ->Unit(benchmark::kMillisecond);

// A save of a 10,000-line note meets a version conflict: the other device rewrote every line (or
// reversed their order, the worst case of the line search) while this one appended a line. The
// save merges and sends again; "longest_step_ms" is the longest the main thread went without
// getting back to its event loop meanwhile.
void BM_ConflictSaveOfALongNote(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool reversed = state.range(1) != 0;
    Sandbox sandbox;
    ServiceThread serviceThread;
    FakeService &service = *serviceThread.service;
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("- line %1 of the meeting notes").arg(i));
    QStringList theirs = lines;
    if (reversed) {
        std::reverse(theirs.begin(), theirs.end());
    } else {
        for (QString &line : theirs)
            line += QStringLiteral(" (rewritten)");
    }
    QJsonObject note { { "id", "long" },      { "userId", "u-1" },
                       { "title", "Long" },   { "createdAt", "2026-03-01T10:00:00Z" },
                       { "status", "ready" }, { "content", lines.join(u'\n') },
                       { "version", 3 } };
    serveFeed(service, { note });
    QJsonObject remote = note;
    remote.insert("content", theirs.join(u'\n'));
    remote.insert("version", 4);
    auto answered = std::make_shared<std::atomic<int>>(0);
    service.on("POST", "/api/notes", [remote, answered](const RecordedRequest &request) {
        if ((*answered)++ % 2 == 0)
            return FakeReply::json(409,
                                   QJsonObject { { "success", false },
                                                 { "code", "version_conflict" },
                                                 { "note", remote } });
        QJsonObject saved = request.json();
        saved.insert("version", 5);
        return FakeReply::json(200, QJsonObject { { "note", saved } });
    });
    qint64 longestStep = 0;

    for (auto _ : state) {
        state.PauseTiming();
        auto store = sandbox.makeStore(service.baseUrl());
        QCoro::waitFor(store->sync());
        store->updateNoteContent("long", lines.join(u'\n') + QStringLiteral("\n- mine"));
        state.ResumeTiming();
        QElapsedTimer sinceTick;
        sinceTick.start();
        qint64 longest = 0;
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout,
                         [&] { longest = std::max(longest, sinceTick.restart()); });
        heartbeat.start(1);
        const bool saved = QCoro::waitFor(store->flushPendingSave());
        longest = std::max(longest, sinceTick.elapsed());
        heartbeat.stop();
        longestStep = std::max(longestStep, longest);
        if (!saved || !store->noteById("long")->content->endsWith(QStringLiteral("- mine")))
            state.SkipWithError("the merged note was not saved");
        state.PauseTiming();
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["longest_step_ms"] = double(longestStep);
}
BENCHMARK(BM_ConflictSaveOfALongNote)
    ->ArgNames({ "lines", "reversed" })
    ->ArgsProduct({ { 10000 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Large blocks are mapped afresh each time, as in a process that has freed none yet, instead
    // of glibc raising the threshold after the first ones: the slowest the merges' allocations
    // get, whatever ran before them.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
