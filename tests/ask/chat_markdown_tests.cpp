#include "ask/chat_markdown.h"
#include "design/font_cache.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextList>

#include <gtest/gtest.h>

using namespace vesko;
using Block = ChatMarkdownBlock;
using Kind = ChatInlineKind;
using Variant = ChatMarkdownVariant;

namespace {

struct ParseCase
{
    const char *name;
    QString text;
    Variant variant;
    QList<Block> blocks;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParseBlocks : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseBlocks, ReadsEachLineByTheDialectsRules)
{
    const ParseCase &c = GetParam();
    EXPECT_EQ(ChatMarkdown::parseBlocks(c.text, c.variant), c.blocks) << c.name;
}

const QList<ParseCase> parseCases = {
    { "empty", "", Variant::tab, {} },
    { "blank lines only", "\n  \n\t", Variant::drawer, {} },
    { "renumbered list",
      "3. first\n7. second",
      Variant::tab,
      { Block::numberedList({ "first", "second" }) } },
    { "blank line splits a list",
      "- a\n\n- b",
      Variant::drawer,
      { Block::bulletList({ "a" }), Block::bulletList({ "b" }) } },
    { "bullet then numbered",
      "- a\n1. b",
      Variant::tab,
      { Block::bulletList({ "a" }), Block::numberedList({ "b" }) } },
    { "a plain line after an item is a paragraph",
      "- a\nmore text",
      Variant::drawer,
      { Block::bulletList({ "a" }), Block::paragraph({ "more text" }) } },
    { "five hashes are text",
      "##### Title",
      Variant::tab,
      { Block::paragraph({ "##### Title" }) } },
    { "a heading needs a space", "#Title", Variant::tab, { Block::paragraph({ "#Title" }) } },
    { "closing hashes stay", "## Title ##", Variant::drawer, { Block::heading("Title ##") } },
    { "rules in the tab",
      "---\n***\n___",
      Variant::tab,
      { Block::rule(), Block::rule(), Block::rule() } },
    { "no rules in the drawer",
      "---\n___",
      Variant::drawer,
      { Block::paragraph({ "---", "___" }) } },
    { "spaced asterisks are a bullet", "* * *", Variant::tab, { Block::bulletList({ "* *" }) } },
    { "spaced asterisks in the drawer",
      "* * *",
      Variant::drawer,
      { Block::bulletList({ "* *" }) } },
    { "lower-case label", "next steps:", Variant::drawer, { Block::subheading("next steps:") } },
    { "parentheses are no label",
      "Summary (draft):",
      Variant::drawer,
      { Block::paragraph({ "Summary (draft):" }) } },
    { "a one-letter label is too short", "A:", Variant::drawer, { Block::paragraph({ "A:" }) } },
    { "a 41-letter label",
      QString(41, u'a') + ":",
      Variant::drawer,
      { Block::subheading(QString(41, u'a') + ":") } },
    { "a 42-letter label is too long",
      QString(42, u'a') + ":",
      Variant::drawer,
      { Block::paragraph({ QString(42, u'a') + ":" }) } },
    { "bold label of any length",
      "**" + QString(60, u'x') + " (v2):**",
      Variant::drawer,
      { Block::subheading(QString(60, u'x') + " (v2):") } },
    { "bold label, colon outside",
      "**Next steps**:",
      Variant::drawer,
      { Block::subheading("Next steps:") } },
    { "labels are text in the tab",
      "Next steps:",
      Variant::tab,
      { Block::paragraph({ "Next steps:" }) } },
    { "ticked tasks",
      "- [x] Done\n* [X] Done",
      Variant::tab,
      { Block::task(true, "Done"), Block::task(true, "Done") } },
    { "an open task", "- [ ] Write it", Variant::tab, { Block::task(false, "Write it") } },
    { "a task needs text after the brackets",
      "- [ ]",
      Variant::tab,
      { Block::bulletList({ "[ ]" }) } },
    { "plus makes no task", "+ [ ] a", Variant::tab, { Block::bulletList({ "[ ] a" }) } },
    { "no tasks in the drawer", "- [ ] a", Variant::drawer, { Block::bulletList({ "[ ] a" }) } },
    { "CRLF reads as LF",
      "# Title\r\nline one\r\nline two\r\n\r\n- a\r\n",
      Variant::tab,
      { Block::heading("Title"), Block::paragraph({ "line one", "line two" }),
        Block::bulletList({ "a" }) } },
    { "indented text keeps its indent, an indented item is an item",
      "  indented\n  - a",
      Variant::drawer,
      { Block::paragraph({ "  indented" }), Block::bulletList({ "a" }) } },
    { "bullet kinds share a list",
      "- a\n* b\n\u2022 c\n+ d",
      Variant::drawer,
      { Block::bulletList({ "a", "b", "c", "d" }) } },
    { "a task ends the list before it",
      "- a\n- [x] b\n- c",
      Variant::tab,
      { Block::bulletList({ "a" }), Block::task(true, "b"), Block::bulletList({ "c" }) } },
    { "markup stays text",
      "<img src=\"http://x/y.png\"> <a href=\"http://x\">x</a>",
      Variant::tab,
      { Block::paragraph({ "<img src=\"http://x/y.png\"> <a href=\"http://x\">x</a>" }) } },
};

INSTANTIATE_TEST_SUITE_P(Table, ParseBlocks, ::testing::ValuesIn(parseCases));

struct RunsCase
{
    QString text;
    QList<ChatInlineRun> runs;
};

TEST(ChatMarkdown, InlineRunsTakeTheFirstSpanAtEachPlaceAndNeverNest)
{
    const QList<RunsCase> cases = {
        { "", {} },
        { "plain", { { Kind::plain, "plain" } } },
        { "2 * 3 * 4",
          { { Kind::plain, "2 " }, { Kind::emphasis, " 3 " }, { Kind::plain, " 4" } } },
        { "**a**b", { { Kind::strong, "a" }, { Kind::plain, "b" } } },
        { "`a*b`", { { Kind::code, "a*b" } } },
        { "**unclosed", { { Kind::plain, "**unclosed" } } },
        { "x **bold** and *it* with `code`",
          { { Kind::plain, "x " },
            { Kind::strong, "bold" },
            { Kind::plain, " and " },
            { Kind::emphasis, "it" },
            { Kind::plain, " with " },
            { Kind::code, "code" } } },
        { "****", { { Kind::plain, "****" } } },
    };
    for (const RunsCase &c : cases)
        EXPECT_EQ(ChatMarkdown::inlineRuns(c.text), c.runs) << c.text.toStdString();
}

TEST(ChatMarkdown, LabelTextKeepsTheColon)
{
    EXPECT_EQ(ChatMarkdown::labelText("**Next steps:**"), "Next steps:");
    EXPECT_EQ(ChatMarkdown::labelText("**Next steps**:"), "Next steps:");
    EXPECT_EQ(ChatMarkdown::labelText("**Owners:**   "), "Owners:");
    EXPECT_EQ(ChatMarkdown::labelText("Plain:"), "Plain:");
}

TEST(ChatMarkdown, RhythmTakesTheLargerOfTheGapsAroundEachBlock)
{
    const auto parse = [](const QString &text, Variant variant) {
        return ChatMarkdown::parseBlocks(text, variant);
    };
    // Two lists: the gap between them is the list's space after it.
    const QList<Block> lists = parse("- a\n\n- b", Variant::drawer);
    EXPECT_EQ(ChatMarkdown::topGap(0, lists, Variant::drawer), 6);
    EXPECT_EQ(ChatMarkdown::topGap(1, lists, Variant::drawer), 14);
    EXPECT_EQ(ChatMarkdown::topGap(1, parse("- a\n\n- b", Variant::tab), Variant::tab), 12);

    // A heading first in the drawer sits close to the top; later ones keep their room.
    const QList<Block> headings = parse("# One\ntext\n# Two", Variant::drawer);
    EXPECT_EQ(ChatMarkdown::topGap(0, headings, Variant::drawer), 2);
    EXPECT_EQ(ChatMarkdown::topGap(2, headings, Variant::drawer), 20);
    EXPECT_EQ(ChatMarkdown::topGap(2, parse("# One\ntext\n# Two", Variant::tab), Variant::tab), 16);

    // Space below the column: none after a paragraph, the list's space after a list, none with
    // the cursor (which then sits that far below the list).
    const QList<Block> endsInList = parse("intro\n- a", Variant::tab);
    EXPECT_EQ(ChatMarkdown::trailingPadding(endsInList, Variant::tab, false), 12);
    EXPECT_EQ(ChatMarkdown::trailingPadding(endsInList, Variant::tab, true), 0);
    EXPECT_EQ(ChatMarkdown::cursorTopGap(endsInList, Variant::tab), 12);
    EXPECT_EQ(
        ChatMarkdown::trailingPadding(parse("intro\n- a", Variant::drawer), Variant::drawer, false),
        14);
    EXPECT_EQ(
        ChatMarkdown::trailingPadding(parse("a\n\n- b\n\ntext", Variant::tab), Variant::tab, false),
        0);
    // Nothing at all: no space anywhere.
    EXPECT_EQ(ChatMarkdown::trailingPadding({}, Variant::tab, false), 0);
    EXPECT_EQ(ChatMarkdown::cursorTopGap({}, Variant::drawer), 0);
}

// The document a view shows: text as it was written (markup included), runs in their formats,
// list markers counted by position, and nothing that links or loads.
TEST(ChatMarkdown, DocumentHoldsStyledTextAndNothingThatLinks)
{
    QTextDocument document;
    const QString text = "## Plan\n"
                         "Ship **it** with `make` and *care* <a href=\"http://x\">link</a>\n"
                         "3. first\n"
                         "9. second\n"
                         "- [x] Done task";
    ChatMarkdown::build(&document, ChatMarkdown::parseBlocks(text, Variant::tab), Variant::tab,
                        false);

    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks.append(block.text());
    ASSERT_EQ(blocks.size(), 5);
    EXPECT_EQ(blocks[0], "Plan");
    EXPECT_EQ(blocks[1], "Ship it with \u2009make\u2009 and care <a href=\"http://x\">link</a>");
    EXPECT_EQ(blocks[2], "\t1.\tfirst");
    EXPECT_EQ(blocks[3], "\t2.\tsecond");
    EXPECT_TRUE(blocks[4].endsWith("\tDone task"));

    QMap<QString, QTextCharFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            formats.insert(fragment.text(), fragment.charFormat());
            EXPECT_FALSE(fragment.charFormat().isAnchor()) << fragment.text().toStdString();
        }
    }
    EXPECT_GE(formats.value("it").fontWeight(), 600);
    EXPECT_EQ(formats.value("it").foreground().color(),
              colorToken(ColorToken::inkStrong).light.toColor());
    EXPECT_TRUE(formats.value("\u2009make\u2009").background().style() != Qt::NoBrush);
    EXPECT_TRUE(formats.value("care").fontItalic());
    EXPECT_TRUE(formats.value("Done task").fontStrikeOut());
    // The only image is the task's own checkbox, a resource of the document.
    int images = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            ++images;
            const QString name = format.toImageFormat().name();
            EXPECT_TRUE(name.startsWith("image://vesko-task/")) << name.toStdString();
            EXPECT_TRUE(document.resource(QTextDocument::ImageResource, QUrl(name)).isValid());
        }
    }
    EXPECT_EQ(images, 1);
}

// Every block, fragment and format of a document, as text.
QStringList describe(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        lines.append(QString("block top=%1 left=%2 ruler=%3")
                         .arg(format.topMargin())
                         .arg(format.leftMargin())
                         .arg(format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat chars = it.fragment().charFormat();
            lines.append(QString("  [%1] weight=%2 italic=%3 ink=%4 fill=%5 struck=%6")
                             .arg(it.fragment().text())
                             .arg(chars.fontWeight())
                             .arg(chars.fontItalic())
                             .arg(chars.foreground().color().name())
                             .arg(chars.background().color().name())
                             .arg(chars.fontStrikeOut()));
        }
    }
    return lines;
}

// A streamed answer is written piece by piece, each write keeping what did not change: it must
// end exactly as the same answer written at once.
TEST(ChatMarkdown, AnAnswerWrittenPieceByPieceEndsAsOneWrittenWhole)
{
    const QString answer = "# Plan\nIntro **bold** and *it*\nsecond line\n\n- one\n- two `x`\n\n"
                           "1. a\n2. b\n---\n- [x] done\n- [ ] open\nNext steps:\n**Owners:**\nend";
    for (const Variant variant : { Variant::tab, Variant::drawer }) {
        QTextDocument streamed;
        ChatMarkdownWriter writer;
        qsizetype kept = 0;
        for (qsizetype length = 1; length <= answer.size(); ++length) {
            writer.write(&streamed, ChatMarkdown::parseBlocks(answer.left(length), variant),
                         variant, false);
            kept = std::max(kept, writer.keptBlocks());
        }
        QTextDocument whole;
        ChatMarkdown::build(&whole, ChatMarkdown::parseBlocks(answer, variant), variant, false);
        EXPECT_EQ(describe(streamed).join('\n').toStdString(),
                  describe(whole).join('\n').toStdString())
            << int(variant);
        EXPECT_GT(kept, 3);

        // A change of appearance writes it all again, in the new colours.
        writer.write(&streamed, ChatMarkdown::parseBlocks(answer, variant), variant, true);
        QTextDocument dark;
        ChatMarkdown::build(&dark, ChatMarkdown::parseBlocks(answer, variant), variant, true);
        EXPECT_EQ(writer.keptBlocks(), 0);
        EXPECT_EQ(describe(streamed).join('\n').toStdString(),
                  describe(dark).join('\n').toStdString());

        // An answer that loses its last blocks (a retried answer) leaves nothing of them behind.
        const QString shorter = answer.left(answer.indexOf("- one"));
        writer.write(&streamed, ChatMarkdown::parseBlocks(shorter, variant), variant, true);
        QTextDocument cut;
        ChatMarkdown::build(&cut, ChatMarkdown::parseBlocks(shorter, variant), variant, true);
        EXPECT_EQ(describe(streamed).join('\n').toStdString(),
                  describe(cut).join('\n').toStdString());
    }
}

// Emphasis takes the bundled italic cut of each variant's face, not a slanted upright.
TEST(ChatMarkdown, EmphasisUsesTheItalicFaces)
{
    for (const Variant variant : { Variant::tab, Variant::drawer }) {
        QTextDocument document;
        ChatMarkdown::build(&document, ChatMarkdown::parseBlocks("a *b*", variant), variant, false);
        const QTextFragment fragment = (++document.begin().begin()).fragment();
        ASSERT_EQ(fragment.text(), "b");
        const QFontInfo info(fragment.charFormat().font());
        EXPECT_TRUE(info.italic()) << int(variant);
        EXPECT_EQ(info.style(), QFont::StyleItalic) << int(variant);
        EXPECT_TRUE(info.family().startsWith(variant == Variant::tab ? "Inter" : "DM Sans"))
            << info.family().toStdString();
    }
}

// Where a glyph of a laid-out block stands: the middle of its advance.
qreal glyphCentre(const QTextBlock &block, int index, bool designMetrics)
{
    const QList<QGlyphRun> runs = block.layout()->glyphRuns(index, 1);
    if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1)
        return qQNaN();
    const QGlyphRun &run = runs.front();
    const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(
        run.glyphIndexes(),
        designMetrics ? QRawFont::UseDesignMetrics : QRawFont::SeparateAdvances);
    return run.positions().front().x() + advances.front().x() / 2;
}

// A numbered list's markers line up on their digits, as a column of figures does: the digit of
// "1." and of "8." stand on one centre, and so do the tens of "11." and "21." and their units. The
// markers' faces draw "1" narrower than "8", so without cells of one width they would not.
TEST(ChatMarkdown, NumberedMarkersLineUpOnTheirDigits)
{
    QString text;
    for (int item = 1; item <= 21; ++item)
        text += QString("%1. step\n").arg(item);
    for (const Variant variant : { Variant::tab, Variant::drawer }) {
        // The answer's text item lays its document out in design metrics; hinted ones too.
        for (const bool designMetrics : { true, false }) {
            QTextDocument document;
            QTextOption option = document.defaultTextOption();
            option.setUseDesignMetrics(designMetrics);
            document.setDefaultTextOption(option);
            ChatMarkdown::build(&document, ChatMarkdown::parseBlocks(text, variant), variant,
                                false);
            document.documentLayout()->documentSize();

            QList<QTextBlock> items;
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
                items.append(block);
            ASSERT_EQ(items.size(), 21);
            ASSERT_EQ(items[7].text(), "\t8.\tstep");
            ASSERT_EQ(items[20].text(), "\t21.\tstep");

            QFont face;
            for (auto it = items[0].begin(); !it.atEnd(); ++it) {
                if (it.fragment().text().startsWith(u'1'))
                    face = it.fragment().charFormat().font();
            }
            face.setLetterSpacing(QFont::AbsoluteSpacing, 0);
            const QFontMetricsF metrics(face);
            ASSERT_NE(metrics.horizontalAdvance(u'1'), metrics.horizontalAdvance(u'8'))
                << "the marker's face has digits of one width already";

            const std::string where = QString("variant %1, design metrics %2")
                                          .arg(int(variant))
                                          .arg(designMetrics)
                                          .toStdString();
            const auto expectCentre = [&](int item, int index, qreal centre) {
                EXPECT_NEAR(glyphCentre(items[item - 1], index, designMetrics), centre, 0.02)
                    << where << ", digit " << index << " of item " << item;
            };
            const qreal units = glyphCentre(items[0], 1, designMetrics);
            for (int item = 2; item <= 9; ++item)
                expectCentre(item, 1, units);
            const qreal tens = glyphCentre(items[9], 1, designMetrics);
            const qreal tensUnits = glyphCentre(items[9], 2, designMetrics);
            for (int item = 11; item <= 21; ++item) {
                expectCentre(item, 1, tens);
                expectCentre(item, 2, tensUnits);
            }
        }
    }
}

} // namespace
