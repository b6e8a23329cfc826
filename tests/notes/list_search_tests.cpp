/*
 * Checks grouping notes by day, the rows of the notes list and the search palette, with models
 * that read a shared store. Each fixture fills the store first and then binds its model; later
 * edits, filters and selections go through the store, and the tests read the outcome back from the
 * models. Saves and some selections finish after the call that starts them, so those tests wait
 * for a condition before they look. Searches use text prepared once per store, which an edit makes
 * stale.
 */
#include "notes/notes_list_model.h"
#include "notes/search_palette_model.h"
#include "notes_test_support.h"

#include <QAbstractItemModelTester>

namespace vesko::test {
namespace {

using namespace NoteContent;

// Pins the day boundaries to UTC, so that 23:50Z and 00:10Z fall on different days on every
// machine.
NoteCalendar utc()
{
    NoteCalendar calendar;
    calendar.timeZone = QTimeZone::utc();
    return calendar;
}

// The date is handed over as text, so a test can pass an empty one.
Note noteAt(const QString &id, const QString &createdAt)
{
    Note note;
    note.id = id;
    note.title = id;
    note.createdAt = createdAt;
    note.durationSeconds = 245;
    return note;
}

TEST(GroupNotesByDay, OnePassKeepsTheOrderOfFirstNotes)
{
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc());
    // Note "c" comes after "b" but belongs to the day of "a", so a group can't be closed when
    // another day begins. Five notes give four groups, in the order of each group's first note.
    const QList<Note> notes { noteAt("a", "2026-03-04T10:00:00Z"),
                              noteAt("b", "2026-03-03T23:50:00Z"),
                              noteAt("c", "2026-03-04T00:10:00.500Z"), noteAt("d", ""),
                              noteAt("e", "2025-12-30T09:00:00Z") };
    const QList<NoteDateGroup> groups = groupNotesByDay(notes, now, utc());
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].id, "2026-03-04");
    EXPECT_EQ(groups[0].title, QString::fromUtf8("Today · Mar 4"));
    EXPECT_EQ(noteIds(groups[0].notes), (QStringList { "a", "c" })); // joins its day
    EXPECT_EQ(groups[1].title, QString::fromUtf8("Yesterday · Mar 3"));
    EXPECT_EQ(groups[2].id, "2026-08-25"); // the day of a note without a date
    EXPECT_EQ(groups[2].title, "Aug 25, 2026");
    EXPECT_EQ(groups[3].title, "Dec 30, 2025");
}

// Two notes on 4 March and one on 2 March leave 3 March empty, which the filter test relies on.
// The clock isn't set here: the "Today" title needs the one from StoreTest to stand on 4 March.
class NotesListTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        storeWithNotes(QJsonArray {
            ownNote("n-1", "2026-03-04T10:00:00Z", "Standup"),
            ownNote("n-2", "2026-03-04T08:00:00Z", "<b>Bold</b>",
                    { { "status", "processing" }, { "processingMode", "transcribing" } }),
            ownNote("n-3", "2026-03-02T08:00:00Z", "Retro", { { "status", "failed" } }),
        });
        model.setStore(store.get());
    }

    // Declared before the tester, which takes its address. The tester is attached before SetUp()
    // binds the store, so it is there when the rows arrive.
    NotesListModel model;
    QAbstractItemModelTester tester { &model };
};

TEST_F(NotesListTest, RowsCarryTheirDayStatusAndSelection)
{
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0), NotesListModel::DayTitleRole),
              QString::fromUtf8("TODAY · MAR 4"));
    // Counts the notes of the row's day, not the three rows of the list.
    EXPECT_EQ(model.data(model.index(0), NotesListModel::DayCountRole), 2);
    EXPECT_EQ(model.data(model.index(0), NotesListModel::TimeTextRole), "Mar 4th, 10:00");
    // The kind comes from status and mode together: processing with transcribing counts as
    // uploading.
    EXPECT_EQ(model.data(model.index(1), NotesListModel::StatusKindRole)
                  .value<NotesListModel::StatusKind>(),
              NotesListModel::StatusKind::Uploading);
    // Markup in a title passes through unchanged; escaping or plain-text drawing is left to
    // whatever shows the row.
    EXPECT_EQ(model.data(model.index(1), NotesListModel::TitleRole), "<b>Bold</b>");
    EXPECT_EQ(model.data(model.index(2), NotesListModel::StatusKindRole)
                  .value<NotesListModel::StatusKind>(),
              NotesListModel::StatusKind::Failed);
    // Without a selection the first row is highlighted.
    EXPECT_TRUE(model.data(model.index(0), NotesListModel::IsSelectedRole).toBool());

    run(store->selectNote("n-3"));
    // A real selection takes the highlight away from the first row, so the two are not lit
    // together.
    EXPECT_FALSE(model.data(model.index(0), NotesListModel::IsSelectedRole).toBool());
    EXPECT_TRUE(model.data(model.index(2), NotesListModel::IsSelectedRole).toBool());
}

// The status line's text, by the note's state; the view shows it as it comes.
TEST_F(NotesListTest, StatusTextFollowsTheNotesState)
{
    struct Case
    {
        const char *id;
        QJsonObject fields;
        const char *statusText;
        const char *durationText;
    };
    // Failed and processing notes give their line to the status and hide the length, while
    // capturing reads like ready. Processing without a mode reads as summarising.
    const Case cases[] = {
        { "ready", { { "status", "ready" } }, "Mar 4th, 09:05", "4m 5s" },
        { "capturing", { { "status", "capturing" } }, "Mar 4th, 09:04", "4m 5s" },
        { "failed", { { "status", "failed" } }, "Processing failed", "" },
        { "transcribing",
          { { "status", "processing" }, { "processingMode", "transcribing" } },
          "Uploading audio...",
          "" },
        { "summarising",
          { { "status", "processing" }, { "processingMode", "summarising" } },
          "Generating summary...",
          "" },
        { "no-mode", { { "status", "processing" } }, "Generating summary...", "" },
    };
    QJsonArray notes;
    // Minutes count down to keep the notes newest first, from 09:05 to 09:00 for six cases; a
    // seventh would need a higher start.
    int minute = 5;
    for (const Case &c : cases) {
        QJsonObject fields = c.fields;
        // Every note gets 245 s, so an empty length text comes from the status and not from a
        // missing value.
        fields.insert("durationSeconds", 245);
        notes.append(ownNote(
            c.id, QStringLiteral("2026-03-04T09:%1:00Z").arg(minute--, 2, 10, QLatin1Char('0')),
            "Row", fields));
    }
    storeWithNotes(notes);
    // The fixture's model was bound in SetUp(), so a new one is bound after the store has been
    // filled again.
    NotesListModel rows;
    QAbstractItemModelTester rowsTester(&rows);
    rows.setStore(store.get());
    ASSERT_EQ(rows.rowCount(), int(std::size(cases)));
    for (const Case &c : cases) {
        const QModelIndex row = rows.index(rows.rowOfNote(c.id));
        EXPECT_EQ(rows.data(row, NotesListModel::StatusTextRole).toString(),
                  QString::fromUtf8(c.statusText))
            << c.id;
        EXPECT_EQ(rows.data(row, NotesListModel::DurationTextRole).toString(),
                  QString::fromUtf8(c.durationText))
            << c.id;
    }
}

// A ready note shows its length only when it has one: no figure stands in for a missing one.
TEST_F(NotesListTest, ARowShowsOnlyALengthTheNoteHas)
{
    struct Case
    {
        const char *id;
        QJsonObject fields;
        const char *durationText;
    };
    // Anything above zero counts as a length, so 0.4 shows "0s" while a plain 0 shows nothing.
    // Negative numbers and text that isn't a number are treated like a missing field. With hours
    // present, zero minutes and seconds are still written out.
    const Case cases[] = {
        { "recorded", { { "durationSeconds", 245 } }, "4m 5s" },
        { "under-a-second", { { "durationSeconds", 0.4 } }, "0s" },
        { "long", { { "durationSeconds", 3600 } }, "1h 0m 0s" },
        // Saved from Act: its create sends no length.
        { "from-act",
          { { "tags", QJsonArray { "Vesko AI", "Act" } }, { "content", "## Plan" } },
          "" },
        { "zero", { { "durationSeconds", 0 } }, "" },
        { "missing", {}, "" },
        { "negative", { { "durationSeconds", -12 } }, "" },
        { "unreadable", { { "durationSeconds", "long" } }, "" },
    };
    QJsonArray notes;
    int minute = 10;
    for (const Case &c : cases)
        notes.append(ownNote(
            c.id, QStringLiteral("2026-03-04T09:%1:00Z").arg(minute--, 2, 10, QLatin1Char('0')),
            "Row", c.fields));
    storeWithNotes(notes);
    NotesListModel rows;
    QAbstractItemModelTester rowsTester(&rows);
    rows.setStore(store.get());
    // A length that can't be used must not cost the note its row.
    ASSERT_EQ(rows.rowCount(), int(std::size(cases)));
    for (const Case &c : cases) {
        const QModelIndex row = rows.index(rows.rowOfNote(c.id));
        EXPECT_EQ(rows.data(row, NotesListModel::DurationTextRole).toString(),
                  QString::fromUtf8(c.durationText))
            << c.id;
        // The time stays whatever the length.
        EXPECT_FALSE(rows.data(row, NotesListModel::StatusTextRole).toString().isEmpty()) << c.id;
    }
}

TEST_F(NotesListTest, FilterEmptiesTheListAndShowAllBringsItBack)
{
    DateFilter today;
    // Yesterday is 3 March, a day without notes, so the list empties.
    today.preset = DateFilter::Preset::yesterday;
    store->setDateFilter(today);
    EXPECT_EQ(model.count(), 0);
    EXPECT_TRUE(model.showsShowAll());
    model.showAll();
    EXPECT_EQ(model.count(), 3);
    EXPECT_FALSE(model.showsShowAll());
}

TEST_F(NotesListTest, OfQuickSelectionsTheLastMadeWins)
{
    // The open note has an edit waiting; its save answers slowly.
    FakeReply slow = FakeReply::json(
        200,
        QJsonObject { { "success", true },
                      { "note", ownNote("n-1", "2026-03-04T10:00:00Z", "Renamed") } });
    // The delay keeps the save in flight while both selections are requested. With an instant
    // answer the first could finish before the second, and their order would go untested.
    slow.chunks.first().delay = std::chrono::milliseconds(300);
    service.on("POST", "/api/notes", slow);
    store->updateNoteTitle("n-1", "Renamed");
    store->requestSelectNote("n-2"); // waits for the save
    store->requestSelectNote("n-1"); // the note is still the selected one: the last word
    // A save can have left one set and still be in the other, so both have to be empty.
    ASSERT_TRUE(waitUntil(
        [&] { return store->pendingSaves().isEmpty() && store->inFlightSaves().isEmpty(); }));
    // Lets a selection that was held back by the save land now; n-2 would show up below if the
    // first request had won.
    QCoreApplication::processEvents();
    ASSERT_TRUE(store->selectedNote());
    EXPECT_EQ(store->selectedNote()->id, "n-1");
}

// Expected ids stand in the order of the results, newest note first.
struct MatchCase
{
    const char *query;
    QStringList expected;
};

class SearchTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The words searched for are spread over different fields: n-2 has only content beside its
        // title, n-3 only a tag. A miss therefore points to the field that wasn't read.
        storeWithNotes(QJsonArray {
            ownNote("n-1", "2026-03-04T10:00:00Z", "Café planning",
                    { { "summary", "Budget talk" }, { "tags", QJsonArray { "Audio", "Zoom" } } }),
            ownNote("n-2", "2026-03-03T10:00:00Z", "Weekly sync",
                    { { "summary", "" }, { "content", "## Roadmap\n\nbanana" } }),
            ownNote("n-3", "2026-03-02T10:00:00Z", "Retro",
                    { { "summary", "" }, { "tags", QJsonArray { "Hiring" } } }),
        });
        palette.setStore(store.get());
    }

    SearchPaletteModel palette;
    QAbstractItemModelTester tester { &palette };
};

TEST_F(SearchTest, MatchesTitleSummaryContentAndTags)
{
    // Case and leading blanks don't matter, and a blank query keeps all notes instead of none.
    const MatchCase cases[] = {
        { "", { "n-1", "n-2", "n-3" } },
        { "   ", { "n-1", "n-2", "n-3" } },
        { "WEEKLY", { "n-2" } },
        { " budget", { "n-1" } },
        { "banana", { "n-2" } },
        { "hiring", { "n-3" } },
        { "cafe", {} }, // diacritics differ
        { "Cafe\u0301", { "n-1" } }, // a decomposed é reads as the composed one
        { "zzz", {} },
    };
    for (const MatchCase &c : cases) {
        palette.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(palette.resultIds(), c.expected) << c.query;
    }
}

// Typing on searches only among the last results; that must find what a fresh search finds,
// through deletions, a query that is no longer an extension, and notes edited in between.
TEST_F(SearchTest, TypingOnFindsWhatAFreshSearchFinds)
{
    // The order matters, as one palette runs through the whole table. Going from "re" back to "r"
    // has to bring n-2 back, and "oa" doesn't begin with "roa", so narrowing the last results
    // isn't enough there.
    const MatchCase typed[] = {
        { "r", { "n-2", "n-3" } }, { "re", { "n-3" } },       { "ret", { "n-3" } },
        { "re", { "n-3" } },       { "r", { "n-2", "n-3" } }, { "ro", { "n-2", "n-3" } },
        { "roa", { "n-2" } },      { "oa", { "n-2" } },       { "road", { "n-2" } },
    };
    for (const MatchCase &c : typed) {
        palette.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(palette.resultIds(), c.expected) << c.query;
    }
    // An edit while a query stands: the next keystroke must see the renamed note.
    palette.setQuery("wee");
    EXPECT_EQ(palette.resultIds(), QStringList { "n-2" });
    // Only n-2 matched until now, so narrowing that old result to "week" would miss the renamed
    // n-3.
    store->updateNoteTitle("n-3", "Weekend retro");
    EXPECT_EQ(palette.resultIds(), (QStringList { "n-2", "n-3" }));
    palette.setQuery("week");
    EXPECT_EQ(palette.resultIds(), (QStringList { "n-2", "n-3" }));
}

// The notes' text is folded with the store, off the keystroke: once the notes have loaded and the
// loop has run, a palette's first keystroke folds nothing, and an edited note is folded again.
TEST_F(SearchTest, TheFirstKeystrokeFindsTheTextPrepared)
{
    NoteSearchText *text = NoteSearchText::of(store.get());
    ASSERT_EQ(text, NoteSearchText::of(store.get())); // one per store
    ASSERT_TRUE(waitUntil([&] { return text->isPrepared(); }));
    // Taken once the text is prepared; any folding done by the search itself would raise the
    // count.
    const qint64 folded = text->foldCount();
    SearchPaletteModel fresh;
    fresh.setStore(store.get());
    fresh.setQuery("budget");
    EXPECT_EQ(fresh.resultIds(), QStringList { "n-1" });
    EXPECT_EQ(text->foldCount(), folded);

    // An edit: the next keystroke sees it at once, pass or no pass.
    store->updateNoteContent("n-3", "Mango and BUDGET lines");
    // The text turns stale within the edit's own call, so the search below has to pick up the new
    // content without waiting for the next pass.
    EXPECT_FALSE(text->isPrepared());
    fresh.setQuery("mango");
    EXPECT_EQ(fresh.resultIds(), QStringList { "n-3" });
    ASSERT_TRUE(waitUntil([&] { return text->isPrepared(); }));
    fresh.setQuery("budget");
    EXPECT_EQ(fresh.resultIds(), (QStringList { "n-1", "n-3" }));
}

TEST(SearchHighlight, MarksEveryOccurrenceAsTyped)
{
    // The result is a flat list of start and length pairs: 0 and 2, then 2 and 2, then 5 and 2.
    EXPECT_EQ(highlightRanges("abab ab", "ab"), (QList<int> { 0, 2, 2, 2, 5, 2 }));
    // Matches don't overlap: after the one at 0 the search goes on at 2, where a single letter is
    // left.
    EXPECT_EQ(highlightRanges("aaa", "aa"), (QList<int> { 0, 2 }));
    EXPECT_EQ(highlightRanges("Weekly Sync", "SYNC"), (QList<int> { 7, 4 }));
    // A leading blank counts here, unlike in the note search: the match starts at the space at 8
    // and is five long, and the first word is passed over.
    EXPECT_EQ(highlightRanges("sync and sync", " sync"), (QList<int> { 8, 5 }));
    EXPECT_TRUE(highlightRanges("anything", "  \t").isEmpty());
    EXPECT_TRUE(highlightRanges("<b>x</b>", "zz").isEmpty());
    EXPECT_EQ(highlightRanges("<b>x</b>", "<b>"), (QList<int> { 0, 3 }));
}

TEST_F(SearchTest, SelectionWrapsAndResetsOnEveryKeystroke)
{
    EXPECT_EQ(palette.resultAreaHeight(), 3 * 54 + 16);
    palette.moveSelection(-1);
    EXPECT_EQ(palette.selectedIndex(), 2);
    palette.moveSelection(1);
    EXPECT_EQ(palette.selectedIndex(), 0);
    palette.moveSelection(1);
    // Two notes match "r", so row 1 would still exist: the selection returns to 0 because the
    // query changed, not because the rows ran out.
    palette.setQuery("r");
    EXPECT_EQ(palette.selectedIndex(), 0);

    palette.setQuery("nothing like it");
    EXPECT_EQ(palette.count(), 0);
    EXPECT_EQ(palette.resultAreaHeight(), 118);
    EXPECT_EQ(palette.emptyTitle(), "No notes found");
    EXPECT_EQ(palette.emptySubtitle(), "No notes matching \"nothing like it\"");
    // Without results there is nothing to wrap around, so the index stays 0 and opening reports
    // false.
    palette.moveSelection(1);
    EXPECT_EQ(palette.selectedIndex(), 0);
    EXPECT_FALSE(palette.openSelection());
}

TEST_F(SearchTest, SnippetsTagsAndDates)
{
    // The snippet falls back from the summary to the content and then to a fixed text. The tag
    // shown is the note's first.
    EXPECT_EQ(palette.data(palette.index(0), SearchPaletteModel::SnippetRole), "Budget talk");
    EXPECT_EQ(palette.data(palette.index(0), SearchPaletteModel::TagRole), "Audio");
    EXPECT_EQ(palette.data(palette.index(1), SearchPaletteModel::SnippetRole),
              "## Roadmap\n\nbanana");
    EXPECT_EQ(palette.data(palette.index(2), SearchPaletteModel::SnippetRole),
              "Voice note recording");
    EXPECT_EQ(palette.data(palette.index(2), SearchPaletteModel::DateTextRole), "Mar 2nd, 10:00");
}

// A row shows one line: of a summary the length of a book, only its beginning is measured and
// searched for highlights, on every keystroke.
TEST_F(SearchTest, ALongSummaryIsCutBeforeTheRowMeasuresIt)
{
    QString book = QStringLiteral("Budget ");
    // The emoji is made of several surrogate pairs held together by joiners, so a cut at a bare
    // length could fall inside a pair.
    while (book.size() < 2'000'000)
        book += QStringLiteral("budget and 👩‍👩‍👧 more words ");
    // The newest date puts this note first, so row 0 below is the long one.
    store->merge({ *Note::fromJson(
                     ownNote("n-4", "2026-03-05T10:00:00Z", "Long", { { "summary", book } })) },
                 {}, false);
    palette.setQuery("budget");
    ASSERT_EQ(palette.resultIds().first(), "n-4");

    const QString snippet
        = palette.data(palette.index(0), SearchPaletteModel::SnippetRole).toString();
    EXPECT_LE(snippet.size(), kSnippetLength);
    EXPECT_TRUE(book.startsWith(snippet));
    EXPECT_FALSE(snippet.back().isHighSurrogate()) << "cut between letters, not inside one";
    const auto ranges
        = palette.data(palette.index(0), SearchPaletteModel::SnippetRangesRole).value<QList<int>>();
    ASSERT_GE(ranges.size(), 2);
    EXPECT_EQ(ranges.mid(0, 2), (QList<int> { 0, 6 }));
    // The last pair's start plus its length may not pass the cut text, or a highlight would cover
    // letters the row doesn't have.
    EXPECT_LE(ranges.at(ranges.size() - 2) + ranges.back(), snippet.size());
}

TEST_F(SearchTest, OpeningANoteResetsTheFilterSelectsAndShowsTheNotesTab)
{
    DateFilter today;
    // Today leaves only n-1 in the list, but the note opened below is from 2 March; with the
    // filter kept, it would be selected and yet not listed.
    today.preset = DateFilter::Preset::today;
    store->setDateFilter(today);
    store->setWorkspaceTab(WorkspaceTab::ask);
    EXPECT_EQ(palette.count(), 3); // the palette reads every note, not the filtered ones
    EXPECT_EQ(palette.preselectCurrentNote(), 0);
    palette.setSelectedIndex(2);
    ASSERT_TRUE(palette.openSelection());
    EXPECT_EQ(store->dateFilter(), DateFilter {});
    // The filter is reset by the time openSelection() returns, while the tab may change later and
    // is waited for.
    ASSERT_TRUE(waitUntil([&] { return store->workspaceTab() == WorkspaceTab::notes; }));
    EXPECT_EQ(store->selectedNote()->id, "n-3");
}

} // namespace
} // namespace vesko::test
