// Figures for the action items hub over 2,000 notes of 5 action items each, half of the items
// without a stored snippet and moment (so that each of those scans its note's transcript of 40
// turns), the notes spread over 60 days:
// - refresh(notes:) into an empty hub (the first fill) and after one note changed (a toggle
//   written through the store comes back);
// - one keystroke of the search, with the list following: the filter, the day groups and the
//   update of the flat list the view shows; and one change of the assignee filter.
// The budget of a keystroke is one frame, 16 ms.
#include "action_items/action_items_hub_model.h"
#include "action_items/action_items_list_model.h"
#include "model/note_content.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace vesko;

namespace {

constexpr int kNotes = 2000;
constexpr int kItemsPerNote = 5;
constexpr int kTurns = 40;

const char *const kVocabulary[]
    = { "budget",  "roadmap", "launch", "customer", "the",     "we",       "agreed",
        "review",  "quarter", "next",   "team",     "design",  "hiring",   "pricing",
        "renewal", "standup", "send",   "deck",     "numbers", "proposal", "follow" };
const char *const kPeople[] = { "Priya Raman",    "Jonas Weber", "You",          "Mei Chen",
                                "Dana Whitfield", "Ravi Patel",  "Lena Fischer", "me" };

QString sentence(QRandomGenerator &random, int words)
{
    QStringList parts;
    for (int i = 0; i < words; ++i)
        parts.append(QLatin1String(kVocabulary[random.bounded(int(std::size(kVocabulary)))]));
    return parts.join(QLatin1Char(' '));
}

QList<Note> account()
{
    QRandomGenerator random(7);
    QList<Note> notes;
    const QDateTime start(QDate(2026, 1, 1), QTime(9, 0), QTimeZone::utc());
    for (int n = 0; n < kNotes; ++n) {
        Note note;
        note.id = QStringLiteral("note-%1").arg(n);
        note.title = sentence(random, 4);
        note.createdAt = NoteContent::iso8601FractionalString(
            start.addSecs(qint64(random.bounded(60 * 24 * 3600))));
        note.durationSeconds = 1800;
        note.speakers = { Speaker { "s1", kPeople[random.bounded(6)], std::nullopt },
                          Speaker { "s2", kPeople[random.bounded(6)], std::nullopt } };
        for (int t = 0; t < kTurns; ++t)
            note.transcript.append(
                TranscriptSegment { "s1", t * 45.0, t * 45.0 + 40, sentence(random, 20) });
        for (int i = 0; i < kItemsPerNote; ++i) {
            ActionItem item;
            item.id = QStringLiteral("item-%1").arg(i);
            item.text = sentence(random, 7);
            item.done = random.bounded(3) == 0;
            item.ownerLabel = QString::fromLatin1(kPeople[random.bounded(int(std::size(kPeople)))]);
            if (i % 2 == 0) {
                item.contextSnippet = sentence(random, 12);
                item.sourceTimestamp = random.bounded(1800);
            }
            note.actionItems.append(item);
        }
        notes.append(note);
    }
    return notes;
}

const QList<Note> &shared()
{
    static const QList<Note> notes = account();
    return notes;
}

void BM_RefreshFirstFill(benchmark::State &state)
{
    const QList<Note> &notes = shared();
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<ActionItemsHubModel>();
        state.ResumeTiming();
        model->refresh(notes);
        benchmark::DoNotOptimize(model->items().size());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(kNotes * kItemsPerNote);
}
BENCHMARK(BM_RefreshFirstFill)->Unit(benchmark::kMillisecond);

// One note changed (an item ticked): the hub rebuilds, finds the difference and publishes it.
void BM_RefreshAfterAChange(benchmark::State &state)
{
    QList<Note> notes = shared();
    ActionItemsHubModel model;
    ActionItemsListModel list;
    list.setHub(&model);
    model.refresh(notes);
    bool done = false;
    for (auto _ : state) {
        done = !done;
        notes[42].actionItems[1].done = done;
        model.refresh(notes);
    }
}
BENCHMARK(BM_RefreshAfterAChange)->Unit(benchmark::kMillisecond);

// A user typing "budget": every keystroke filters, regroups and updates the list.
void BM_SearchKeystroke(benchmark::State &state)
{
    ActionItemsHubModel model;
    ActionItemsListModel list;
    list.setHub(&model);
    model.refresh(shared());
    const QStringList typing
        = { "b", "bu", "bud", "budg", "budge", "budget", "budge", "budg", "bud", "bu", "b", "" };
    qsizetype step = 0;
    for (auto _ : state) {
        model.setSearchQuery(typing.at(step++ % typing.size()));
        benchmark::DoNotOptimize(list.rowCount());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The worst keystroke: from a search that hides everything back to every item.
void BM_SearchKeystrokeAllRows(benchmark::State &state)
{
    ActionItemsHubModel model;
    ActionItemsListModel list;
    list.setHub(&model);
    model.refresh(shared());
    bool empty = false;
    for (auto _ : state) {
        empty = !empty;
        model.setSearchQuery(empty ? QStringLiteral("zzz") : QString());
    }
}
BENCHMARK(BM_SearchKeystrokeAllRows)->Unit(benchmark::kMillisecond);

void BM_AssigneeFilter(benchmark::State &state)
{
    ActionItemsHubModel model;
    ActionItemsListModel list;
    list.setHub(&model);
    model.refresh(shared());
    bool person = false;
    for (auto _ : state) {
        person = !person;
        model.setAssigneeFilter(person ? ActionItemAssigneeFilter::person("Priya Raman")
                                       : ActionItemAssigneeFilter::me());
    }
}
BENCHMARK(BM_AssigneeFilter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
