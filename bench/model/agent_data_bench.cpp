// Figures for the Act thread's data work, each of which runs on the main thread:
// - reading a 200-message conversation page whose assistant messages carry turns and plans;
// - merging the newest 40-message page into a 2,000-message thread.
// Both should stay well under one frame (16 ms).
#include "model/act_message.h"
#include "model/conversation_records.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace vesko;
using namespace Qt::StringLiterals;

namespace {

// Generates conversation pages as JSON bytes, then times reading one into records and merging a
// short page into a long held thread. Every message depends only on its index and this fixed start
// time, so the same index gives the same message in whichever page it appears; the merge relies on
// that for its overlap. Both benchmarks get their records through pageBytes() and
// ConversationPage::read(), and build their input before the timed loop.
const QDateTime kStart = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

// The index changes only the first item's title. One item has all its fields and the other just a
// title, so reading meets both present and absent values.
QJsonObject plan(int index)
{
    const QJsonObject output {
        { "kind"_L1, "tasks"_L1 },
        { "provider"_L1, "linear"_L1 },
        { "target"_L1, QJsonObject { { "id"_L1, "t1"_L1 }, { "name"_L1, "Design"_L1 } } },
        { "items"_L1,
          QJsonArray {
              QJsonObject { { "title"_L1, u"Fix issue %1"_s.arg(index) },
                            { "description"_L1, "Steps to reproduce"_L1 },
                            { "assignee"_L1,
                              QJsonObject { { "id"_L1, "u1"_L1 }, { "name"_L1, "Ann Lee"_L1 } } },
                            { "dueDate"_L1, "2026-05-07"_L1 },
                            { "priority"_L1, "high"_L1 } },
              QJsonObject { { "title"_L1, "Write docs"_L1 } } } }
    };
    return { { "title"_L1, "Create the issues"_L1 },
             { "sources"_L1,
               QJsonArray { QJsonObject { { "noteId"_L1, "n1"_L1 },
                                          { "title"_L1, "Standup"_L1 },
                                          { "createdAt"_L1, "2026-03-01T09:00:00Z"_L1 } } } },
             { "steps"_L1,
               QJsonArray { QJsonObject { { "label"_L1, "Draft"_L1 }, { "status"_L1, "done"_L1 } },
                            QJsonObject { { "label"_L1, "Create"_L1 },
                                          { "status"_L1, "needs_approval"_L1 } } } },
             { "output"_L1, output } };
}

// Messages `first` … `first + count - 1`, alternating user and assistant, one a minute; every
// assistant message carries a turn with a plan.
QJsonArray messages(int first, int count)
{
    QJsonArray rows;
    for (int i = first; i < first + count; ++i) {
        // Even indexes are the user's, so a page of 200 from 0 holds 100 assistant messages with
        // plans.
        const bool user = i % 2 == 0;
        QJsonObject row { { "id"_L1, u"m%1"_s.arg(i) },
                          { "conversationId"_L1, "thread"_L1 },
                          { "seq"_L1, i },
                          { "role"_L1, user ? "user"_L1 : "assistant"_L1 },
                          { "text"_L1, u"Message %1 with a sentence or two of text."_s.arg(i) },
                          { "createdAt"_L1, kStart.addSecs(i * 60).toString(Qt::ISODateWithMs) } };
        if (!user) {
            // The reply repeats the row's own text, so the text is in the bytes twice for an
            // assistant message.
            row.insert(
                "turn"_L1,
                QJsonObject { { "reply"_L1, row.value("text"_L1) }, { "plan"_L1, plan(i) } });
            row.insert("planState"_L1, "pending"_L1);
            row.insert("reactions"_L1, QJsonObject { { "0"_L1, "👍"_L1 } });
        }
        rows.append(row);
    }
    return rows;
}

QByteArray pageBytes(int first, int count, bool hasMore)
{
    return QJsonDocument(
               QJsonObject { { "messages"_L1, messages(first, count) }, { "hasMore"_L1, hasMore } })
        .toJson(QJsonDocument::Compact);
}

void BM_ReadConversationPage(benchmark::State &state)
{
    const QByteArray bytes = pageBytes(0, 200, true);
    for (auto _ : state) {
        // Parsing the bytes is inside the loop on purpose: the figure covers the way from raw
        // bytes to finished records.
        const ConversationPage page
            = ConversationPage::read(QJsonDocument::fromJson(bytes).object());
        benchmark::DoNotOptimize(page.messages.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadConversationPage)->Unit(benchmark::kMillisecond);

void BM_MergeNewestPageIntoThread(benchmark::State &state)
{
    // The held thread: 2,000 messages; the newest page repeats its last 30 and adds 10.
    const ConversationPage thread
        = ConversationPage::read(QJsonDocument::fromJson(pageBytes(0, 2000, false)).object());
    // Converted once, outside the loop, so only the merge itself is timed.
    QList<ActMessage> held;
    for (const ConversationMessage &message : thread.messages)
        held.append(ActMessage::fromMessage(message));
    // Covers 1970 to 2009: 1970 to 1999 are also in the held thread, 2000 to 2009 are new.
    const ConversationPage newest
        = ConversationPage::read(QJsonDocument::fromJson(pageBytes(1970, 40, true)).object());
    for (auto _ : state) {
        // The result is dropped and never becomes the held thread, so each iteration merges the
        // same page into the same 2,000 messages.
        const QList<ActMessage> merged = ActMessage::mergingPage(newest.messages, held, true);
        benchmark::DoNotOptimize(merged.size());
    }
}
BENCHMARK(BM_MergeNewestPageIntoThread)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
