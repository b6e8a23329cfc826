#include "action_items/transcript_moments.h"
#include "hub_test_support.h"

#include <gtest/gtest.h>

using namespace vesko;
using namespace vesko::test;

TEST(TranscriptMoments, SnippetAndMomentComeFromTheStoredOnesElseFromTheBestTurn)
{
    const QString long110 = QString(110, u'a');
    const QString long111 = QString(111, u'b');
    const QList<TranscriptSegment> transcript
        = { turn(5, "Welcome everyone"), turn(40, "We need the budget numbers before Friday"),
            turn(90, "The BUDGET numbers and the budget review, yes") };
    struct Case
    {
        const char *name;
        std::optional<QString> snippet;
        std::optional<double> moment;
        QList<TranscriptSegment> transcript;
        QString text;
        QString expectedSnippet;
        double expectedMoment;
    };
    const Case cases[] = {
        { "stored both", "She said so", 12.5, transcript, "Send budget numbers", "She said so",
          12.5 },
        { "stored snippet, no moment, no transcript",
          "She said so",
          std::nullopt,
          {},
          "Send budget numbers",
          "She said so",
          0 },
        { "stored snippet, best turn's moment", "She said so", std::nullopt, transcript,
          "Send budget numbers", "She said so", 40 },
        { "empty stored snippet counts as none",
          "",
          7.0,
          {},
          "Anything",
          "From meeting discussion: \"Weekly sync\"",
          7 },
        { "no transcript, no moment",
          std::nullopt,
          std::nullopt,
          {},
          "Anything",
          "From meeting discussion: \"Weekly sync\"",
          0 },
        // Three keywords beat two; the turns that tie above keep the first.
        { "most keyword hits", std::nullopt, std::nullopt, transcript, "Budget review numbers",
          "\"The BUDGET numbers and the budget review, yes\"", 90 },
        { "stored moment wins over the turn's", std::nullopt, 3.0, transcript, "Budget numbers",
          "\"We need the budget numbers before Friday\"", 3 },
        { "words of three letters are no keywords", std::nullopt, std::nullopt, transcript,
          "Fix the bug now", "\"Welcome everyone\"", 5 },
        { "nothing matches: the first turn", std::nullopt, std::nullopt, transcript,
          "Unrelated chores", "\"Welcome everyone\"", 5 },
        { "accented letters go before the words are cut",
          std::nullopt,
          std::nullopt,
          { turn(1, "x"), turn(2, "rsum of the caf") },
          "Résumé café",
          "\"rsum of the caf\"",
          2 },
        { "110 characters are quoted whole",
          std::nullopt,
          std::nullopt,
          { turn(8, long110) },
          "Anything",
          "\"" + long110 + "\"",
          8 },
        { "111 are cut with full stops",
          std::nullopt,
          std::nullopt,
          { turn(8, long111) },
          "Anything",
          "\"" + long111.left(110) + "...\"",
          8 },
        { "characters, not code units",
          std::nullopt,
          std::nullopt,
          { turn(8, QString(109, u'c') + "👍🏽!") },
          "Anything",
          "\"" + QString(109, u'c') + "👍🏽...\"",
          8 },
    };
    for (const Case &c : cases) {
        Note note = hubNote("n", "2026-03-04T10:00:00Z", {});
        note.transcript = c.transcript;
        ActionItem item = hubItem("i", c.text);
        item.contextSnippet = c.snippet;
        item.sourceTimestamp = c.moment;
        const auto [snippet, moment] = TranscriptMoments(note).snippetAndMoment(c.text, item);
        EXPECT_EQ(snippet, c.expectedSnippet) << c.name;
        EXPECT_EQ(moment, c.expectedMoment) << c.name;
    }
}
