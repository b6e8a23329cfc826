#include "model/note_content.h"
#include "test_json.h"

#include <gtest/gtest.h>

using namespace vesko;
using namespace vesko::NoteContent;
using namespace Qt::StringLiterals;

namespace {

ActionItem item(const QString &text, bool done = false)
{
    ActionItem item;
    item.id = text;
    item.text = text;
    item.done = done;
    return item;
}

} // namespace

TEST(CleanActionItemTextTest, RemovesLeadingMarkers)
{
    const std::pair<QString, QString> cases[] = {
        { u"- [ ] Send the deck"_s, u"Send the deck"_s },
        { u"1. - [x] Book room"_s, u"Book room"_s },
        { u"- \\[ \\] Call the vendor"_s, u"Call the vendor"_s },
        { u"\\- Call the vendor"_s, u"Call the vendor"_s },
        { u"\\- \\[ \\] Call the vendor"_s, u"\\[ \\] Call the vendor"_s },
        { u"* [X] done"_s, u"done"_s },
        { u"   "_s, QString() },
        { u"Plain\n- [ ] second line"_s, u"Plain\n- [ ] second line"_s },
    };
    for (const auto &[text, cleaned] : cases)
        EXPECT_EQ(cleanActionItemText(text), cleaned) << qPrintable(text);
    EXPECT_EQ(cleanActionItemText(std::nullopt), QString());
}

TEST(StripMarkdownTest, PreviewForm)
{
    EXPECT_EQ(stripMarkdownForPreview(
                  u"## Head\n- [x] Task\n- item\n> quote **bold** _it_ `code` [link](http://x)"_s),
              u"Head\nTask\n- item\nquote bold it code link"_s);
    EXPECT_EQ(stripMarkdownForPreview(u"a \t  b"_s), u"a b"_s);
}

TEST(StripMarkdownTest, ExportFormKeepsTaskBoxesAndSqueezesBlankLines)
{
    EXPECT_EQ(stripMarkdownForExport(u"# T\r\n\r\n\r\n\r\n- \\[x\\] Done  \n~~gone~~ `c`"_s),
              u"T\n\n- [x] Done\ngone c"_s);
    EXPECT_EQ(stripMarkdownForExport(u"```js\nlet a;\n```"_s), u"``js\nlet a;\n``"_s);
    EXPECT_EQ(stripMarkdownForExport(u"````\ncode\n````"_s), u"code"_s);
}

TEST(NotePreviewTextTest, FirstParagraph)
{
    const std::pair<QString, QString> cases[] = {
        { u"## Summary"_s, u"Summary"_s },
        { u"# Weekly sync\n\nDiscussed budget.\nNext steps agreed.\n\n## Key Takeaways"_s,
          u"Discussed budget. Next steps agreed."_s },
        { u"Para one\n- item"_s, u"Para one"_s },
        { u"- only bullet"_s, u"- only bullet"_s },
        { u"First\r\n\r\n\r\nSecond"_s, u"First Second"_s },
        { u"**Bold** start"_s, u"Bold start"_s },
    };
    for (const auto &[markdown, preview] : cases)
        EXPECT_EQ(notePreviewText(markdown, u"fallback"_s), preview) << qPrintable(markdown);
    EXPECT_EQ(notePreviewText(std::nullopt, u"fb"_s), u"fb"_s);
    EXPECT_EQ(notePreviewText(u" \n "_s, u"fb"_s), u"fb"_s);
}

TEST(BodyMarkdownTest, ContentElseComposed)
{
    Note note;
    note.content = u"  "_s;
    EXPECT_EQ(bodyMarkdown(note), u"  "_s);

    note.content.reset();
    note.actionItems = { item(u"- [ ] Ship it"_s, true) };
    EXPECT_EQ(bodyMarkdown(note), u"\n\n## Action Items\n- [x] Ship it"_s);

    note.summary = u"Sum"_s;
    note.keyPoints = { u"A"_s, u"B"_s };
    EXPECT_EQ(bodyMarkdown(note),
              u"Sum\n\n## Key Takeaways\n- A\n- B\n\n## Action Items\n- [x] Ship it"_s);
}

TEST(MarkdownExportTest, TitleAndBody)
{
    Note note;
    EXPECT_EQ(markdownExport(note), u"# Untitled Note\n"_s);

    note.title = u" Sync "_s;
    note.content = u"\n# Own title\nBody\n"_s;
    EXPECT_EQ(markdownExport(note), u"# Own title\nBody"_s);

    note.content = u"Body"_s;
    EXPECT_EQ(markdownExport(note), u"# Sync\n\nBody"_s);

    note.content.reset();
    note.summary = u" S "_s;
    note.keyPoints = { u"K"_s };
    EXPECT_EQ(markdownExport(note), u"# Sync\n\nS\n\n## Key Takeaways\n- K"_s);
}

TEST(PlainTextExportTest, ContentOrBlocks)
{
    Note note;
    note.title = u"Weekly Sync"_s;
    note.content = u"# weekly sync\n**Notes**"_s;
    EXPECT_EQ(plainTextExport(note), u"weekly sync\nNotes"_s);

    note.content = u"Other"_s;
    EXPECT_EQ(plainTextExport(note), u"Weekly Sync\n\nOther"_s);

    note.content.reset();
    note.summary = u"*S*"_s;
    note.keyPoints = { u"`k`"_s };
    note.actionItems = { item(u"- [ ] **Do**"_s), item(u"Done"_s, true) };
    EXPECT_EQ(plainTextExport(note),
              u"Weekly Sync\n\nS\n\nKey Takeaways\n• k\n\nAction Items\n• [ ] Do\n• [x] Done"_s);
}

TEST(ExportFileNameTest, SlugWithPrefix)
{
    const std::pair<std::optional<QString>, QString> cases[] = {
        { u"Q3 Planning: Roadmap & Budget"_s, u"vesko-q3-planning-roadmap-budget.md"_s },
        { std::nullopt, u"vesko-untitled-note.md"_s },
        { u"   "_s, u"vesko-note.md"_s },
        { u"Vesko Notes"_s, u"vesko-notes.md"_s },
        { u"Notes.MD"_s, u"vesko-notes.md"_s },
        { u"---"_s, u"vesko-note.md"_s },
        { u"Café ü"_s, u"vesko-caf.md"_s },
        { u"../../etc/passwd"_s, u"vesko-etc-passwd.md"_s },
    };
    for (const auto &[title, name] : cases)
        EXPECT_EQ(exportFileName(title), name) << qPrintable(title.value_or(u"(none)"_s));
}

TEST(ReplaceWholeWordTest, WholeWordsOnlyAndLiterally)
{
    EXPECT_EQ(replaceWholeWord(u"Speaker 1 said; Speaker 12 and Speaker 1a"_s, u" Speaker 1 "_s,
                               u"Host"_s),
              u"Host said; Speaker 12 and Speaker 1a"_s);
    EXPECT_EQ(replaceWholeWord(u"Host, Hosting, host"_s, u"Host"_s, u"Ann"_s),
              u"Ann, Hosting, host"_s);
    EXPECT_EQ(replaceWholeWord(u"Zoë met Zoë2"_s, u"Zoë"_s, u"$1 \\o/"_s), u"$1 \\o/ met Zoë2"_s);
    EXPECT_EQ(replaceWholeWord(u"a (b) c"_s, u"(b)"_s, QString()), u"a  c"_s);
    EXPECT_EQ(replaceWholeWord(u"same"_s, u"same"_s, u" same "_s), u"same"_s);
    EXPECT_EQ(replaceWholeWord(QString(), u"a"_s, u"b"_s), QString());
}

TEST(ToggleChecklistItemTest, TicksTheLineWhoseTextMatchesElseTheFirstThatStartsWithIt)
{
    const QString markdown = u"- [ ] Ship it today\n- [ ] Ship it\n* [x] Fix (urgent) issue?"_s;
    struct Case
    {
        QString markdown;
        QString text;
        bool done;
        QString toggled;
    } cases[] = {
        { markdown, u"ship it"_s, true,
          u"- [ ] Ship it today\n- [x] Ship it\n* [x] Fix (urgent) issue?"_s },
        { markdown, u"Fix (urgent) issue?"_s, false,
          u"- [ ] Ship it today\n- [ ] Ship it\n* [ ] Fix (urgent) issue?"_s },
        // No line holds just "Ship": the first task line that starts with it follows the item.
        { markdown, u"Ship"_s, true,
          u"- [x] Ship it today\n- [ ] Ship it\n* [x] Fix (urgent) issue?"_s },
        { u"Intro - [ ] Call Ann back"_s, u"Call Ann"_s, true, u"Intro - [x] Call Ann back"_s },
        { markdown, u"Deploy"_s, true, markdown },
        { u"- [ ] A  \r\n- [ ] A"_s, u"A"_s, true, u"- [x] A  \r\n- [ ] A"_s },
        { u"- [ ] Same\n- [ ] Same"_s, u"Same"_s, true, u"- [x] Same\n- [ ] Same"_s },
        { u"- \\[ \\] Escaped"_s, u"Escaped"_s, true, u"- \\[ \\] Escaped"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(toggleChecklistItem(c.markdown, c.text, c.done), c.toggled) << qPrintable(c.text);
}

TEST(ToggleChecklistItemTest, TheNthItemOfOneTextTicksTheNthOfItsLines)
{
    // Lines of the whole text count first, then the lines that only start with it.
    const QString markdown = u"- [ ] Call Ann back\n- [ ] Call Ann\n* [ ] call ann"_s;
    struct Case
    {
        qsizetype occurrence;
        QString toggled;
    } cases[] = {
        { 0, u"- [ ] Call Ann back\n- [x] Call Ann\n* [ ] call ann"_s },
        { 1, u"- [ ] Call Ann back\n- [ ] Call Ann\n* [x] call ann"_s },
        { 2, u"- [x] Call Ann back\n- [ ] Call Ann\n* [ ] call ann"_s },
        { 3, markdown },
        { -1, markdown },
    };
    for (const Case &c : cases)
        EXPECT_EQ(toggleChecklistItem(markdown, u"Call Ann"_s, true, c.occurrence), c.toggled)
            << c.occurrence;
}
