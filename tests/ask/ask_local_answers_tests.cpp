#include "ask/ask_local_answers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace vesko;
using Filters = AskLocalAnswers::Filters;

namespace {

// A note as the service sends it; `more` adds fields or replaces the summary.
Note meeting(const QString &id, const QString &title, const QJsonObject &more = {})
{
    QJsonObject object { { "id", id },          { "userId", "u-1" },
                         { "title", title },    { "createdAt", "2026-03-04T10:00:00Z" },
                         { "status", "ready" }, { "summary", QString("Summary of " + id) } };
    for (auto it = more.begin(); it != more.end(); ++it)
        object.insert(it.key(), it.value());
    return *Note::fromJson(object);
}

} // namespace

TEST(AskLocalAnswers, ReasoningLabels)
{
    struct Case
    {
        QString question;
        qint64 seconds;
        qint64 seed;
        QString label;
    };
    const QList<Case> cases = {
        { "", 0, 0, "Thought 1s" },
        { "short one", 4, 0, "Thought 4s" },
        { "short one", 4, 1, "Thought 1s" },
        { "Is this on track?", 2, 2, "Reflected 2s" },
        { "List the action items from today", 5, 0, "Reviewed tasks \u2022 5s" },
        { "Which action items came out?", 5, 0, "Thought 5s" },
        { "give me the recap of last week", 3, 3, "Connected context \u2022 3s" },
        { "what topics were most debated", 6, 0, "Cross-referenced 6s" },
        { "why was the launch moved back", 2, 1, "Reasoned 2s" },
        { "what did we decide about the launch plan", 3, 1, "Synthesized 3s" },
        { "what did we decide about the launch plan", 3, 8, "Reflected 3s" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AskLocalAnswers::reasoningLabel(c.question, c.seconds, c.seed), c.label)
            << c.question.toStdString();
}

TEST(AskLocalAnswers, AnswersFromTheNotesInScope)
{
    const QJsonObject items { { "actionItems",
                                QJsonArray {
                                    QJsonObject { { "id", "i1" },
                                                  { "text", "Send deck" },
                                                  { "done", true },
                                                  { "ownerLabel", "Ana" } },
                                    QJsonObject { { "id", "i2" }, { "text", "Book room" } } } },
                              { "keyPoints", QJsonArray { "Budget approved", "Hiring paused" } } };
    const QList<Note> notes = {
        meeting("a", "Sync", items),
        meeting("b", "Standup", QJsonObject { { "summary", QString(150, u'x') } }),
    };
    const QList<Note> one = notes.mid(0, 1);
    const QList<Note> plain = notes.mid(1);
    const Filters recent { "Last 30 days", std::nullopt, std::nullopt };
    const Filters chosen { "All time", QString("Standup"), QString("Sam") };

    struct Case
    {
        QString question;
        QList<Note> scoped;
        Filters filters;
        QString answer;
    };
    const QList<Case> cases = {
        { "hi",
          {},
          recent,
          "No meetings found matching your current filter (Last 30 days). Try adjusting your "
          "filters." },
        { "x",
          {},
          chosen,
          "No meetings found matching your current filter (All time \u2022 Standup \u2022 Sam). "
          "Try adjusting your filters." },
        { "Hey bro!", one, chosen, "Hey bro \u2014 what's up?" },
        { "Hello there", notes, chosen,
          "Hey! What's up? I'm ready to answer questions across your 2 meetings. How can I help "
          "you today?" },
        { "list my action items", plain + plain, chosen,
          "No outstanding action items were recorded in your selected 2 meetings for this "
          "period." },
        { "open tasks?", one, chosen,
          "Here are the action items identified across your 1 meeting (All time):\n\n"
          "- [x] **Send deck** (Ana) \u2014 *Sync*\n- [ ] **Book room** \u2014 *Sync*" },
        { "A summary please", notes, chosen,
          "Here are the key takeaways summarized across your 2 meetings:\n\n### Sync\n"
          "\u2022 Budget approved\n\u2022 Hiring paused\n\n### Standup\n"
              + QString(150, u'x') },
        { "what was covered", plain, chosen,
          "The following major topics were discussed in your selected meeting:\n\n"
          "- **Standup**: "
              + QString(140, u'x') + "..." },
        { "Numbers?", notes, chosen,
          "Based on your meetings (\"Sync\", \"Standup\"):\n\nSummary of a" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(AskLocalAnswers::answer(c.question, c.scoped, c.filters), c.answer)
            << c.question.toStdString();
}

TEST(AskLocalAnswers, GreetOnlyForGreetingWords)
{
    const QList<Note> notes
        = { meeting("a", "Sync",
                    QJsonObject { { "actionItems",
                                    QJsonArray { QJsonObject { { "id", "i1" },
                                                               { "text", "Book room" } } } } }) };
    const Filters filters { "Last 30 days", std::nullopt, std::nullopt };
    const QString greeting = "Hey! What's up? I'm ready to answer questions across your 1 meeting. "
                             "How can I help you today?";
    const QString bro = "Hey bro \u2014 what's up?";
    const QString items = "Here are the action items identified across your 1 meeting";
    const QString general = "Based on your meetings (\"Sync\")";
    struct Case
    {
        QString question;
        QString answerStart;
    };
    const QList<Case> cases = {
        { "Is this on track?", general },
        { "Which action items are open?", items },
        { "They said we ship Thursday", general },
        { "Any shipping hiccups?", general },
        { "Hi!", greeting },
        { "hey, what changed", greeting },
        { "Well HELLO", greeting },
        { "Hey bro", bro },
        { "sup bro?", bro },
        { "hey brother", greeting },
        { "catchy they bros", general },
    };
    for (const Case &c : cases) {
        const QString answer = AskLocalAnswers::answer(c.question, notes, filters);
        EXPECT_TRUE(answer.startsWith(c.answerStart))
            << c.question.toStdString() << " -> " << answer.toStdString();
    }
}
