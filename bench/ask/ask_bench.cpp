// Figures for the Ask chat:
// - an answer of 20,000 characters that arrives in 1,000 pieces, each piece parsed again as a
//   whole and the text document brought up to date (as the view does on every piece), measured
//   at pieces 100, 500, 900 and 1,000; with and without laying the document out; and, for
//   comparison, the whole document written anew for the last piece;
// - the Ask tab's filters over 10,000 notes: the notes in scope, the participant options, the
//   meeting label and tooltip.
#include "ask/ask_scope_filter.h"
#include "ask/ask_vesko_tab_model.h"
#include "ask/chat_markdown.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace vesko;

namespace {

constexpr int kPieces = 1000;
constexpr int kAnswerLength = 20000;

// A long answer in the dialect: headings, labels, paragraphs with spans, lists and tasks.
const QString &longAnswer()
{
    static const QString answer = [] {
        QRandomGenerator random(7);
        static const char *words[]
            = { "budget", "roadmap", "launch",  "customer", "the",  "we",
                "agreed", "review",  "quarter", "next",     "team", "design" };
        const auto sentence = [&](int count) -> QString {
            QStringList parts;
            for (int i = 0; i < count; ++i) {
                QString word = QLatin1String(words[random.bounded(int(std::size(words)))]);
                const int style = random.bounded(12);
                if (style == 0)
                    word = "**" + word + "**";
                else if (style == 1)
                    word = "*" + word + "*";
                else if (style == 2)
                    word = "`" + word + "`";
                parts.append(word);
            }
            return parts.join(u' ') + u'.';
        };
        QString text;
        for (int section = 0; text.size() < kAnswerLength; ++section) {
            text += "## Section " + QString::number(section) + "\n" + sentence(24) + "\n"
                + sentence(18) + "\n\nNext steps:\n";
            for (int i = 0; i < 4; ++i)
                text += "- " + sentence(8) + "\n";
            text += "\n1. " + sentence(6) + "\n2. " + sentence(6) + "\n- [x] " + sentence(5)
                + "\n---\n\n";
        }
        return text.left(kAnswerLength);
    }();
    return answer;
}

// One piece as the view takes it: the whole text so far parsed again, and the document (holding
// the answer up to the piece before) brought up to date.
void chunk(benchmark::State &state, ChatMarkdownVariant variant, bool layout)
{
    const int piece = int(state.range(0));
    const QString before = longAnswer().left(kAnswerLength / kPieces * (piece - 1));
    const QString text = longAnswer().left(kAnswerLength / kPieces * piece);
    QTextDocument document;
    document.setTextWidth(331);
    for (auto _ : state) {
        state.PauseTiming();
        ChatMarkdownWriter writer;
        writer.write(&document, ChatMarkdown::parseBlocks(before, variant), variant, false);
        if (layout)
            benchmark::DoNotOptimize(document.documentLayout()->documentSize());
        state.ResumeTiming();
        const QList<ChatMarkdownBlock> blocks = ChatMarkdown::parseBlocks(text, variant);
        writer.write(&document, blocks, variant, false);
        if (layout)
            benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
    state.counters["characters"] = text.size();
}

// The same answer written whole for every piece (what a view that rebuilt everything would pay).
void DrawerPieceWrittenWhole(benchmark::State &state)
{
    const QString text = longAnswer().left(kAnswerLength / kPieces * int(state.range(0)));
    QTextDocument document;
    for (auto _ : state)
        ChatMarkdown::build(&document, ChatMarkdown::parseBlocks(text, ChatMarkdownVariant::drawer),
                            ChatMarkdownVariant::drawer, false);
}
BENCHMARK(DrawerPieceWrittenWhole)->Arg(1000)->Unit(benchmark::kMillisecond);

void DrawerPiece(benchmark::State &state)
{
    chunk(state, ChatMarkdownVariant::drawer, false);
}
void TabPiece(benchmark::State &state)
{
    chunk(state, ChatMarkdownVariant::tab, false);
}
void DrawerPieceLaidOut(benchmark::State &state)
{
    chunk(state, ChatMarkdownVariant::drawer, true);
}
void ParseOnlyLastPiece(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatMarkdown::parseBlocks(longAnswer(), ChatMarkdownVariant::tab));
}

BENCHMARK(DrawerPiece)->Arg(100)->Arg(500)->Arg(900)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(TabPiece)->Arg(900)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawerPieceLaidOut)->Arg(900)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseOnlyLastPiece)->Unit(benchmark::kMillisecond);

// 10,000 notes over 300 days, three to six speakers each from 400 names.
const QList<Note> &manyNotes()
{
    static const QList<Note> notes = [] {
        QRandomGenerator random(11);
        const QDateTime now(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc());
        QList<Note> list;
        for (int i = 0; i < 10000; ++i) {
            Note note;
            note.id = "note-" + QString::number(i);
            note.title = "Meeting " + QString::number(i);
            note.createdAt = now.addSecs(-qint64(i) * 2592).toString(Qt::ISODateWithMs);
            const int speakers = 3 + random.bounded(4);
            for (int s = 0; s < speakers; ++s)
                note.speakers.append({ "s" + QString::number(s),
                                       "Person " + QString::number(random.bounded(400)),
                                       std::nullopt });
            list.append(note);
        }
        return list;
    }();
    return notes;
}

struct Filters
{
    QTemporaryDir dir;
    UserDefaults defaults { dir.filePath("d.ini") };
    ManualClock clock { QDateTime(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc()) };
    AskVeskoTabModel model { &defaults, &clock };
};

void ScopedNotes(benchmark::State &state)
{
    Filters filters;
    filters.model.scope()->setDateRange(AskScopeFilter::DateRange::last90);
    filters.model.scope()->setSelectedParticipants({ "Person 3", "person 17 " });
    filters.model.scope()->setSelectedMeetingIds({ "note-10", "note-200", "note-9000" });
    for (auto _ : state)
        benchmark::DoNotOptimize(filters.model.scope()->scopedNotes(manyNotes()));
}

void ScopedNotesByParticipant(benchmark::State &state)
{
    Filters filters;
    filters.model.scope()->setSelectedParticipants({ "Person 3" });
    for (auto _ : state)
        benchmark::DoNotOptimize(filters.model.scope()->scopedNotes(manyNotes()));
}

void ScopedNotesFirstPass(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto filters = std::make_unique<Filters>();
        filters->model.scope()->setSelectedParticipants({ "Person 3" });
        state.ResumeTiming();
        benchmark::DoNotOptimize(filters->model.scope()->scopedNotes(manyNotes()));
        state.PauseTiming();
        filters.reset();
        state.ResumeTiming();
    }
}

void ParticipantOptions(benchmark::State &state)
{
    Filters filters;
    filters.model.scope()->setDateRange(AskScopeFilter::DateRange::allTime);
    for (auto _ : state)
        benchmark::DoNotOptimize(filters.model.scope()->participantOptions(manyNotes()));
}

void MeetingLabelAndTooltip(benchmark::State &state)
{
    Filters filters;
    filters.model.scope()->setSelectedMeetingIds({ "note-9999", "note-5" });
    for (auto _ : state) {
        benchmark::DoNotOptimize(filters.model.scope()->meetingFilterLabel(manyNotes()));
        benchmark::DoNotOptimize(filters.model.scope()->meetingFilterTooltip(manyNotes()));
    }
}

BENCHMARK(ScopedNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(ScopedNotesByParticipant)->Unit(benchmark::kMillisecond);
BENCHMARK(ScopedNotesFirstPass)->Unit(benchmark::kMillisecond);
BENCHMARK(ParticipantOptions)->Unit(benchmark::kMillisecond);
BENCHMARK(MeetingLabelAndTooltip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
