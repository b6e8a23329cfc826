// Which way an edit of the editor page goes: taken on the store's text as it stands, refused when
// that moved on while the page still holds the document, merged from the text it was made on when
// the page cannot send it again.
#include "notes/editor_revisions.h"

#include <gtest/gtest.h>

namespace vesko {
namespace {

using Verdict = EditorRevisions::Verdict;
using Agreed = EditorRevisions::Agreed;

// Revision 0: "A"; 1: the page's "AB", taken; 2: the store moved to "M".
EditorRevisions history()
{
    EditorRevisions revisions(QStringLiteral("A"), QStringLiteral("A"));
    revisions.accept({ 0, QStringLiteral("AB") }, QStringLiteral("AB"));
    revisions.advance(QStringLiteral("M"), QStringLiteral("M"));
    return revisions;
}

TEST(EditorRevisions, EachChangeGoesOneWay)
{
    const struct
    {
        const char *name;
        EditorRevisions::Change change;
        bool pageHoldsIt;
        std::optional<QString> storeNow;
        Verdict verdict;
        Agreed base;
        bool baseKnown;
    } cases[] = {
        { "on the text agreed last", { 2, "M!" }, true, "M", Verdict::accept, {}, true },
        { "the store moved unseen", { 2, "M!" }, true, "X", Verdict::reject, {}, true },
        { "made before the store moved", { 1, "AB!" }, true, "M", Verdict::reject, {}, true },
        { "the last word on it",
          { 1, "AB!", true },
          true,
          "M",
          Verdict::merge,
          { "AB", "AB" },
          true },
        { "the last word, holding one taken",
          { 0, "AB!", true, true },
          true,
          "M",
          Verdict::merge,
          { "AB", "AB" },
          true },
        { "the last word, holding none taken",
          { 2, "M!", true, true },
          true,
          "M",
          Verdict::merge,
          { "M", "M" },
          true },
        { "a document the page left", { 2, "M!" }, false, "M", Verdict::merge, { "M", "M" }, true },
        { "a revision never given",
          { 7, "?", true },
          true,
          "M",
          Verdict::merge,
          { "M", "M" },
          false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const EditorRevisions::Decision decision
            = history().decide(c.change, c.pageHoldsIt, c.storeNow);
        EXPECT_EQ(decision.verdict, c.verdict);
        if (c.verdict == Verdict::merge) {
            EXPECT_EQ(decision.base, c.base);
            EXPECT_EQ(decision.baseKnown, c.baseKnown);
        }
    }
}

TEST(EditorRevisions, AMergeKeepsBothSidesAndWritesAsItIsWhereTheStoreStayed)
{
    const struct
    {
        const char *name;
        Agreed base;
        QString markdown;
        std::optional<QString> storeNow;
        QString expected;
    } cases[] = {
        { "the store stayed", { "a\nb", "a\nb" }, "a\nb!", "a\nb", "a\nb!" },
        { "no such note any more", { "a\nb", "a\nb" }, "a\nb!", std::nullopt, "a\nb!" },
        { "another line changed", { "a\nb\nc", "a\nb\nc" }, "a\nb!\nc", "a0\nb\nc", "a0\nb!\nc" },
        { "a line added on each side", { "a\nc", "a\nc" }, "a\nb\nc", "a\nc\nd", "a\nb\nc\nd" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditorRevisions::merged(c.base, c.markdown, c.storeNow), c.expected);
    }
}

// The page never goes back to an older revision, so once it sent on one, the texts before it
// are let go; a page that sends nothing keeps only the latest texts.
TEST(EditorRevisions, OldTextsAreLetGo)
{
    EditorRevisions revisions = history();
    revisions.accept({ 2, "M!" }, QStringLiteral("M!"));
    EXPECT_FALSE(revisions.decide({ 1, "AB?", true }, true, "M!").baseKnown);
    EXPECT_TRUE(revisions.decide({ 2, "M?", true }, true, "M!").baseKnown);
    EXPECT_EQ(revisions.revision(), 3);
    EXPECT_EQ(revisions.current(), (Agreed { "M!", "M!" }));

    for (int i = 0; i < 1000; ++i)
        revisions.advance(QString::number(i), QString::number(i));
    EXPECT_FALSE(revisions.decide({ 3, "x", true }, true, "999").baseKnown);
    EXPECT_TRUE(revisions.decide({ 1003, "x", true }, true, "999").baseKnown);
    revisions.reset(QStringLiteral("fresh"), std::nullopt);
    EXPECT_EQ(revisions.revision(), 0);
    EXPECT_EQ(revisions.decide({ 0, "fresh!" }, true, std::nullopt).verdict, Verdict::accept);
}

} // namespace
} // namespace vesko
