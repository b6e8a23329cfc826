// Figures for the notes reader over an account of 10,000 notes (each ~1.5 KB of summary and
// content, 60 days):
// - grouping the notes by day for the list, with nothing read yet (first draw) and with the
//   store's creation days read (a redraw after an edit), and the store's date filter followed by
//   the grouping, cold and warm;
// - one keystroke of the search palette over every note: the first of a palette just opened and
//   the ones after it (the notes' folded text is prepared with the store once the notes load);
// - that preparation over the whole account, which runs in slices of at most a few milliseconds.
#include "model/note_content.h"
#include "notes/note_search_text.h"
#include "notes/notes_list_model.h"
#include "notes/search_palette_model.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vesko;

namespace {

constexpr int kNotes = 10000;

QString sentence(QRandomGenerator &random, int words)
{
    static const char *vocabulary[]
        = { "budget",  "roadmap", "launch", "customer", "the",    "we",      "agreed",  "review",
            "quarter", "next",    "team",   "design",   "hiring", "pricing", "renewal", "standup" };
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts.append(QLatin1String(vocabulary[random.bounded(int(std::size(vocabulary)))]));
    return parts.join(QLatin1Char(' '));
}

QList<Note> account()
{
    QRandomGenerator random(7);
    QList<Note> notes;
    const QDateTime start(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc());
    for (int i = 0; i < kNotes; ++i) {
        Note note;
        note.id = QStringLiteral("note-%1").arg(i);
        note.title = sentence(random, 4);
        note.createdAt = NoteContent::iso8601FractionalString(
            start.addSecs(qint64(random.bounded(60 * 24 * 3600))));
        note.durationSeconds = random.bounded(3600);
        note.summary = sentence(random, 120);
        note.content = QStringLiteral("## Overview\n\n") + sentence(random, 100);
        note.tags = { QStringLiteral("Audio"), QStringLiteral("Zoom") };
        notes.append(note);
    }
    WorkspaceStore::sortNewestFirst(notes);
    return notes;
}

struct Account
{
    Account()
    {
        AppPaths::setRootsForTesting(dir.filePath("support"), dir.filePath("tmp"));
        defaults = std::make_unique<UserDefaults>(dir.filePath("defaults.ini"));
        WorkspaceStore::Environment environment;
        environment.defaults = defaults.get();
        environment.clock = &clock;
        VeskoUser user;
        user.id = "u-1";
        user.email = "ada@example.com";
        store = std::make_unique<WorkspaceStore>(
            user, std::nullopt, APIConfiguration { QUrl("http://127.0.0.1:9") }, environment);
        store->merge(account(), {}, true);
    }
    QTemporaryDir dir;
    ManualClock clock { QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc()) };
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<WorkspaceStore> store;
};

Account &shared()
{
    static Account account;
    return account;
}

QList<qsizetype> everyIndex(const QList<Note> &notes)
{
    QList<qsizetype> indices;
    for (qsizetype i = 0; i < notes.size(); ++i)
        indices.append(i);
    return indices;
}

// Nothing read yet: every creation text is parsed and placed on its day.
void BM_GroupByDayCold(benchmark::State &state)
{
    Account &a = shared();
    const QList<qsizetype> indices = everyIndex(a.store->notes());
    for (auto _ : state) {
        CreationDays days;
        days.prepare(a.store->calendar(), a.store->notes().size());
        auto rows = NotesListModel::rowsOf(a.store->notes(), indices, a.clock.now(),
                                           a.store->calendar(), days);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_GroupByDayCold)->Unit(benchmark::kMillisecond);

// A redraw: the store has read the creation texts before.
void BM_GroupByDayWarm(benchmark::State &state)
{
    Account &a = shared();
    for (auto _ : state) {
        a.store->prepareCreationDays();
        auto rows
            = NotesListModel::rowsOf(a.store->notes(), a.store->filteredNoteIndices(),
                                     a.clock.now(), a.store->calendar(), a.store->creationDays());
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_GroupByDayWarm)->Unit(benchmark::kMillisecond);

// The filter's first pass over an account nothing has been read of, then the grouping.
void BM_FilterLast30AndGroupCold(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Account a;
        DateFilter filter;
        filter.preset = DateFilter::Preset::last30;
        a.store->setDateFilter(filter);
        state.ResumeTiming();
        a.store->prepareCreationDays();
        auto rows
            = NotesListModel::rowsOf(a.store->notes(), a.store->filteredNoteIndices(),
                                     a.clock.now(), a.store->calendar(), a.store->creationDays());
        benchmark::DoNotOptimize(rows);
        state.PauseTiming();
        a.store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FilterLast30AndGroupCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FilterLast30AndGroup(benchmark::State &state)
{
    Account &a = shared();
    DateFilter filter;
    filter.preset = DateFilter::Preset::last30;
    a.store->setDateFilter(filter);
    qsizetype count = 0;
    for (auto _ : state) {
        a.store->prepareCreationDays();
        auto rows
            = NotesListModel::rowsOf(a.store->notes(), a.store->filteredNoteIndices(),
                                     a.clock.now(), a.store->calendar(), a.store->creationDays());
        count = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(count);
    a.store->setDateFilter(DateFilter {});
}
BENCHMARK(BM_FilterLast30AndGroup)->Unit(benchmark::kMillisecond);

// The store's own list of the filtered notes, as other screens read it.
void BM_FilteredNotesLast30(benchmark::State &state)
{
    Account &a = shared();
    DateFilter filter;
    filter.preset = DateFilter::Preset::last30;
    a.store->setDateFilter(filter);
    for (auto _ : state) {
        auto notes = a.store->filteredNotes();
        benchmark::DoNotOptimize(notes);
    }
    a.store->setDateFilter(DateFilter {});
}
BENCHMARK(BM_FilteredNotesLast30)->Unit(benchmark::kMillisecond);

void BM_ListModelReloadAfterAnEdit(benchmark::State &state)
{
    Account &a = shared();
    NotesListModel model;
    model.setStore(a.store.get());
    int n = 0;
    for (auto _ : state) {
        // An edit replaces one note; the list redraws.
        a.store->updateNoteTitle("note-42", QStringLiteral("Renamed %1").arg(++n));
    }
}
BENCHMARK(BM_ListModelReloadAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State &state)
{
    Account &a = shared();
    NoteSearchText::of(a.store.get())->prepareAll(); // done in slices once the notes load
    SearchPaletteModel palette;
    palette.setStore(a.store.get());
    palette.setQuery("r");
    const QStringList keystrokes { "re", "rev", "revi", "revie", "review" };
    int i = 0;
    for (auto _ : state) {
        palette.setQuery(keystrokes.at(i++ % keystrokes.size()));
        benchmark::DoNotOptimize(palette.count());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// A palette just opened takes its first letter.
void BM_SearchFirstKeystroke(benchmark::State &state)
{
    Account &a = shared();
    NoteSearchText::of(a.store.get())->prepareAll(); // done in slices once the notes load
    for (auto _ : state) {
        SearchPaletteModel palette;
        palette.setStore(a.store.get());
        palette.setQuery("budget");
        benchmark::DoNotOptimize(palette.count());
    }
}
BENCHMARK(BM_SearchFirstKeystroke)->Unit(benchmark::kMillisecond);

// Folding the whole account's text afresh, as after the notes load (the app runs it in slices).
void BM_SearchTextPreparation(benchmark::State &state)
{
    Account &a = shared();
    for (auto _ : state) {
        state.PauseTiming();
        delete NoteSearchText::of(a.store.get());
        NoteSearchText *text = NoteSearchText::of(a.store.get());
        state.ResumeTiming();
        text->prepareAll();
    }
}
BENCHMARK(BM_SearchTextPreparation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
