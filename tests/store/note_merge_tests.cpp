#include "store/note_merge.h"
#include "store/text_merge.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vesko;

namespace {

Note copy(const char *content, std::optional<qint64> version)
{
    Note note;
    note.id = QStringLiteral("a");
    note.title = QStringLiteral("Plan");
    note.content = QString::fromUtf8(content);
    note.version = version;
    return note;
}

QString contentOf(const std::optional<Note> &note)
{
    return note ? note->content.value_or(QString()) : QStringLiteral("(none)");
}

} // namespace

// Which copy a conflict is merged on: the newest one both sides are known to hold. A write of ours
// whose answer was lost counts only when a copy of the version it would have made is that write;
// when nothing shows either way it stays undecided.
TEST(MergeBaseTest, TheBaseIsTheNewestCopyBothSidesAreKnownToHold)
{
    struct Case
    {
        const char *name;
        std::optional<Note> confirmed;
        QList<Note> rebasedOnto;
        QList<Note> writes; // version: the one each was made on
        QList<Note> seen;
        Note remote;
        const char *base;
        QStringList undecided;
    };
    const Case cases[] = {
        { "no write of ours: the confirmed copy",
          copy("start", 3),
          {},
          {},
          {},
          copy("theirs", 4),
          "start",
          {} },
        { "the service holds exactly our write",
          copy("start", 3),
          {},
          { copy("ours", 3) },
          {},
          copy("ours", 6),
          "ours",
          {} },
        { "the copy of the write's version is the write",
          copy("start", 3),
          {},
          { copy("ours", 3) },
          { copy("ours", 4) },
          copy("ours, edited", 5),
          "ours",
          {} },
        { "the conflict's copy is of the write's version and another",
          copy("start", 3),
          {},
          { copy("ours", 3) },
          {},
          copy("theirs", 4),
          "start",
          {} },
        { "a seen copy of the write's version is another",
          copy("start", 3),
          {},
          { copy("ours", 3) },
          { copy("theirs", 4) },
          copy("theirs, more", 5),
          "start",
          {} },
        { "nothing of the write's version seen",
          copy("start", 3),
          {},
          { copy("ours", 3) },
          {},
          copy("theirs, twice", 5),
          "start",
          { "ours" } },
        { "two writes on one version: the seen copy picks one",
          copy("start", 3),
          {},
          { copy("first", 3), copy("second", 3) },
          { copy("second", 4) },
          copy("later", 6),
          "second",
          {} },
        { "two writes, nothing seen: both undecided",
          copy("start", 3),
          {},
          { copy("first", 3), copy("second", 3) },
          {},
          copy("later", 6),
          "start",
          { "first", "second" } },
        { "the same write sent twice is one",
          copy("start", 3),
          {},
          { copy("ours", 3), copy("ours", 3) },
          {},
          copy("later", 6),
          "start",
          { "ours" } },
        { "a write made on an older copy is in the base or nowhere",
          copy("start", 5),
          {},
          { copy("old", 3) },
          {},
          copy("later", 7),
          "start",
          {} },
        { "a copy merged onto since is newer common ground",
          copy("start", 3),
          { copy("with summary", 4) },
          {},
          {},
          copy("with summary, theirs", 5),
          "with summary",
          {} },
        { "a copy merged onto decides the write's version",
          copy("start", 3),
          { copy("with summary", 4) },
          { copy("ours", 3) },
          {},
          copy("later", 6),
          "with summary",
          {} },
        { "no confirmed copy and no write",
          std::nullopt,
          {},
          {},
          {},
          copy("theirs", 2),
          "(none)",
          {} },
        { "no confirmed copy, the write's version seen as it",
          std::nullopt,
          {},
          { copy("ours", 1) },
          { copy("ours", 2) },
          copy("theirs", 3),
          "ours",
          {} },
        { "a write sent with no version proves nothing",
          copy("start", 3),
          {},
          { copy("ours", std::nullopt) },
          {},
          copy("theirs", 5),
          "start",
          {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NoteMerge::MergeBase chosen
            = NoteMerge::chooseMergeBase(c.confirmed, c.rebasedOnto, c.writes, c.seen, c.remote);
        EXPECT_EQ(contentOf(chosen.base), QString::fromUtf8(c.base));
        QStringList undecided;
        for (const Note &write : chosen.undecided)
            undecided.append(write.content.value_or(QString()));
        EXPECT_EQ(undecided, c.undecided);
    }
}

// The merge on an undecided base keeps the lines of every outcome once each, and says how many
// lines the user should look at.
TEST(MergeOnBaseTest, AnUndecidedWriteKeepsBothOutcomesAndSaysSo)
{
    struct Case
    {
        const char *name;
        const char *base;
        const char *write; // undecided
        const char *local;
        const char *remote;
        const char *merged;
        int linesToCheck; // -1: nothing undecided
    };
    const Case cases[] = {
        { "they edited the line the write added", "Agenda", "Agenda\nCall Bob", "Agenda\nCall Bob",
          "Agenda\nCall Rob", "Agenda\nCall Rob\nCall Bob", 1 },
        { "they deleted the line the write added", "Agenda", "Agenda\nCall Bob", "Agenda\nCall Bob",
          "Agenda", "Agenda\nCall Bob", 1 },
        { "the write shortened a line they left alone", "Call Bob about budget\nBook the room",
          "Call Bob\nBook the room", "Call Bob\nBook the room",
          "Call Bob about budget\nBook the room for Friday",
          "Call Bob\nCall Bob about budget\nBook the room for Friday", 2 },
        { "both outcomes agree", "a\nb", "a\nb\nc", "a\nb\nc", "a\nb\nc\nd", "a\nb\nc\nd", -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NoteMerge::MergeBase base { copy(c.base, 3), { copy(c.write, 3) } };
        MergeReport report;
        const Note merged
            = NoteMerge::mergeOnBase(copy(c.local, 4), base, copy(c.remote, 5), &report);
        EXPECT_EQ(merged.content, QString::fromUtf8(c.merged));
        if (c.linesToCheck < 0) {
            EXPECT_TRUE(report.undecided.isEmpty());
        } else {
            ASSERT_EQ(report.undecided.size(), 1);
            EXPECT_EQ(report.undecided.first().field, "the text");
            EXPECT_EQ(report.undecided.first().lines, c.linesToCheck);
        }
    }
}

// Lines a merge holds in a version of each side, where a save of ours is undecided as well: they
// are lines of the text kept from every outcome, told once with what could not be decided, and the
// toast never names more lines to check than the text holds.
TEST(MergeOnBaseTest, LinesToCheckAreToldOnceWithWhatCouldNotBeDecided)
{
    NoteMerge::MergeBase base { copy("Agenda\nVenue catering music", 3),
                                { copy("Agenda for Friday\nVenue catering music", 3),
                                  copy("Agenda for Friday\nVenue catering music booked", 3) } };
    const Note local = copy("Agenda for Friday\nVenue catering music booked", 3);
    // They split the line we edited and moved its pieces above the first.
    const Note remote = copy("Venue\ncatering music\nAgenda", 6);
    MergeReport report;

    const Note merged = NoteMerge::mergeOnBase(local, base, remote, &report);

    EXPECT_EQ(merged.content,
              "Venue\ncatering music\nAgenda for Friday\nVenue catering music booked\nAgenda");
    EXPECT_EQ(report.toastText(MergeReport::Lead::anotherDevice),
              "This note was also edited on another device. It is not known whether an earlier "
              "save of yours arrived, so both versions were kept where that matters: the text (5 "
              "lines to check).");
}

// Where the copies an edit was made on were lost, nothing tells which side changed what: every
// line, tab and item either side holds is kept once, the fields of one value keep this side's,
// and the toast names each, without blaming another device. A base found since on evidence is
// merged on as ever.
TEST(MergeOnBaseTest, WithWhatBothSharedLostEverythingOfEitherSideIsKeptAndTold)
{
    const auto item = [](const char *id, bool done) {
        ActionItem made;
        made.id = QString::fromUtf8(id);
        made.text = QString::fromUtf8(id);
        made.done = done;
        return made;
    };
    const auto tab = [](const char *id, const char *name, const char *content) {
        NoteSummary made;
        made.id = QString::fromUtf8(id);
        made.templateName = QString::fromUtf8(name);
        made.content = QString::fromUtf8(content);
        return made;
    };
    const QString lost = QStringLiteral("The copy this edit was made on could not be read on this "
                                        "computer, so ");
    struct Case
    {
        const char *name;
        std::function<void(Note &local, Note &remote)> make;
        const char *merged; // the text
        QString toast;
        std::function<void(const Note &)> alsoHolds = [](const Note &) {};
        std::optional<Note> foundBase = std::nullopt;
    };
    const Case cases[] = {
        { "a line edited here and there",
          [](Note &l, Note &r) {
              l.content = "Agenda\nBook the room\nCall Bob";
              r.content = "Agenda\nBook the big room";
          },
          "Agenda\nBook the room\nCall Bob\nBook the big room",
          lost + "both versions were kept where they differ: the text (3 lines to check)." },
        { "a task ticked on one side",
          [](Note &l, Note &r) {
              l.content = "- [ ] Send the deck";
              r.content = "- [x] Send the deck";
          },
          "- [ ] Send the deck\n- [x] Send the deck",
          lost + "both versions were kept where they differ: the text (2 lines to check)." },
        { "a title on each side",
          [](Note &l, Note &r) {
              l.title = "Plan A";
              r.title = "Plan B";
          },
          "x", lost + "your version was kept: the title.",
          [](const Note &merged) { EXPECT_EQ(merged.title, "Plan A"); } },
        { "an item each, and one ticked differently",
          [&](Note &l, Note &r) {
              l.actionItems = { item("a", true), item("mine", false) };
              r.actionItems = { item("a", false), item("theirs", false) };
          },
          "x",
          lost
              + "both versions were kept where they differ: the action items; your version was "
                "kept: the action item \u201ca\u201d.",
          [&](const Note &merged) {
              EXPECT_EQ(merged.actionItems,
                        (QList<ActionItem> { item("a", true), item("theirs", false),
                                             item("mine", false) }));
          } },
        { "a summary tab each, and one rewritten on both",
          [&](Note &l, Note &r) {
              l.summaries = { tab("s1", "Brief", "Ship it Friday"), tab("s2", "Mine", "m") };
              r.summaries = { tab("s1", "Brief", "Ship it Monday"), tab("s3", "Theirs", "t") };
          },
          "x",
          lost
              + "both versions were kept where they differ: the summary \u201cBrief\u201d (2 "
                "lines to check), the summary \u201cTheirs\u201d, the summary \u201cMine\u201d.",
          [&](const Note &merged) {
              EXPECT_EQ(merged.summaries,
                        (QList<NoteSummary> { tab("s1", "Brief", "Ship it Friday\nShip it Monday"),
                                              tab("s3", "Theirs", "t"), tab("s2", "Mine", "m") }));
          } },
        { "nothing apart", [](Note &, Note &) {}, "x", QString() },
        { "a base found since",
          [](Note &l, Note &r) {
              l.content = "Agenda\nCall Bob";
              r.content = "Agenda\nBook the room";
          },
          "Agenda\nBook the room\nCall Bob",
          "This note was also edited on another device. Changes merged.", [](const Note &) {},
          copy("Agenda", 6) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Note local = copy("x", 5);
        Note remote = copy("x", 7);
        c.make(local, remote);
        NoteMerge::MergeBase base { c.foundBase, {}, true };
        MergeReport report;
        const Note merged = NoteMerge::mergeOnBase(local, base, remote, &report);
        EXPECT_EQ(merged.content, QString::fromUtf8(c.merged));
        EXPECT_EQ(merged.version, 7);
        c.alsoHolds(merged);
        const bool another = NoteMerge::changedByAnother(local, base, remote);
        EXPECT_EQ(
            report.toastText(another ? MergeReport::Lead::anotherDevice : MergeReport::Lead::none),
            c.toast);
    }
}

// What a merge tells the user is what it did, field by field: "N of their lines not kept" only
// for lines of theirs that are not in the result, "both versions were kept" only where both are,
// this side's version named where a field can hold one value only, and "another device" only
// where the service's copy holds another writer's change.
TEST(MergeOnBaseTest, ItsToastSaysOnlyWhatTheMergeDid)
{
    const auto item = [](bool done) {
        ActionItem made;
        made.id = QStringLiteral("i1");
        made.text = QStringLiteral("a");
        made.done = done;
        return made;
    };
    struct Side
    {
        const char *title;
        const char *content;
        std::optional<bool> ticked; // the one action item, when there is one
        const char *tab = nullptr; // the text of the one summary tab, when there is one
    };
    struct Case
    {
        const char *name;
        Side base;
        std::optional<Side> write; // undecided, made on the base
        Side local;
        Side remote;
        const char *merged;
        const char *title;
        std::optional<bool> ticked;
        const char *toast;
        const char *tab = nullptr;
    };
    const Case cases[] = {
        { "they edited again the line our undecided write shortened",
          { "Plan", "Call Bob about budget\nBook the room", {} },
          Side { "Plan", "Call Bob\nBook the room", {} },
          { "Plan", "Call Bob\nBook the room", {} },
          { "Plan", "Call Bob, Friday\nBook the room", {} },
          "Call Bob\nCall Bob, Friday\nBook the room",
          "Plan",
          {},
          "This note was also edited on another device. It is not known whether an earlier "
          "save of yours arrived, so both versions were kept where that matters: the text (2 "
          "lines to check)." },
        { "a title renamed by an undecided write and there",
          { "Plan", "x", {} },
          Side { "Plan A", "x", {} },
          { "Plan A", "x", {} },
          { "Plan B", "x", {} },
          "x",
          "Plan A",
          {},
          "This note was also edited on another device. It is not known whether an earlier "
          "save of yours arrived, so your version was kept: the title." },
        { "an item ticked by an undecided write",
          { "Plan", "- [ ] a", false },
          Side { "Plan", "- [x] a", true },
          { "Plan", "- [x] a", true },
          { "Plan B", "- [ ] a", false },
          "- [x] a",
          "Plan B",
          true,
          "This note was also edited on another device. It is not known whether an earlier "
          "save of yours arrived, so your version was kept: the action items." },
        { "a summary tab our undecided write and they both rewrote",
          { "Plan", "x", {}, "Decisions\nShip it" },
          Side { "Plan", "x", {}, "Decisions\nShip it Friday" },
          { "Plan", "x", {}, "Decisions\nShip it Friday" },
          { "Plan", "x", {}, "Decisions\nShip it Monday" },
          "x",
          "Plan",
          {},
          "This note was also edited on another device. It is not known whether an earlier "
          "save of yours arrived, so both versions were kept where that matters: the summary "
          "\u201cNotes\u201d (2 lines to check).",
          "Decisions\nShip it Friday\nShip it Monday" },
        // Only had our undecided write arrived did they delete the line we edited since.
        { "they may have deleted the line of our undecided write we edited",
          { "Plan", "Agenda", {} },
          Side { "Plan", "Agenda\nCall Bob about budget", {} },
          { "Plan", "Agenda\nCall Bob", {} },
          { "Plan", "Agenda", {} },
          "Agenda\nCall Bob",
          "Plan",
          {},
          "This note was also edited on another device. It is not known whether an earlier "
          "save of yours arrived, so your version was kept: the text (1 line they may have "
          "deleted is back)." },
        // On the base alone their change of the line looks like a deletion; had our undecided
        // write arrived, it is their edit of it (a word dropped from the line that write made).
        { "they may have deleted a line, or edited what our undecided write made of it",
          { "Plan", "Agenda\nCall Bob", {} },
          Side { "Plan", "Agenda\nCall Bob today", {} },
          { "Plan", "Agenda\nCall Bob today", {} },
          { "Plan", "Agenda\ntoday\nBook room\nSend deck", {} },
          "Agenda\nCall Bob today\ntoday\nBook room\nSend deck",
          "Plan",
          {},
          "This note was also edited on another device. It is not known whether an earlier "
          "save of yours arrived, so both versions were kept where that matters: the text (4 "
          "lines to check; 1 line they may have deleted is back)." },
        // On the base alone they replaced the line one for one; had our undecided write
        // arrived, they deleted it and kept the line that write added.
        { "they may have deleted a line our undecided write kept, which we split",
          { "Plan", "Agenda\nCall Bob and Ann", {} },
          Side { "Plan", "Agenda\nCall Bob and Ann\nBook room", {} },
          { "Plan", "Agenda\nCall Bob\nand Ann\nBook room", {} },
          { "Plan", "Agenda\nBook room", {} },
          "Agenda\nCall Bob\nand Ann\nBook room",
          "Plan",
          {},
          "This note was also edited on another device. It is not known whether an earlier "
          "save of yours arrived, so your version was kept: the text (1 line they may have "
          "deleted is back)." },
        { "we deleted the line they edited",
          { "Plan", "a\nb\nc", {} },
          std::nullopt,
          { "Plan", "a\nc", {} },
          { "Plan", "a\nB\nc", {} },
          "a\nc",
          "Plan",
          {},
          "This note was also edited on another device. Where you both changed the same "
          "lines, your version was kept: the text (1 of their lines not kept)." },
        { "a line of the base they left alone is no line of theirs",
          { "Plan", "a\nb\nc\nd", {} },
          std::nullopt,
          { "Plan", "a\nX\nY\nd", {} },
          { "Plan", "a\nB\nc\nd", {} },
          "a\nX\nY\nd",
          "Plan",
          {},
          "This note was also edited on another device. Where you both changed the same "
          "lines, your version was kept: the text (1 of their lines not kept)." },
        // Each line they deleted that is back as we changed it is counted: one split, one edited.
        { "they deleted two lines we changed",
          { "Plan", "Agenda\nCall Bob and Ann\nBook room\nEnd", {} },
          std::nullopt,
          { "Plan", "Agenda\nCall Bob\nand Ann\nBook room Friday\nEnd", {} },
          { "Plan", "Agenda\nEnd", {} },
          "Agenda\nCall Bob\nand Ann\nBook room Friday\nEnd",
          "Plan",
          {},
          "This note was also edited on another device. Where you both changed the same "
          "lines, your version was kept: the text (2 lines they deleted are back)." },
        // Their deletion and their edit of the next line came as one rewrite of both.
        { "they deleted a line we split and rewrote the next one",
          { "Plan", "Agenda\nCall Bob and Ann\nBudget", {} },
          std::nullopt,
          { "Plan", "Agenda\nCall Bob\nand Ann\nBudget", {} },
          { "Plan", "Agenda\nBudget approved by all", {} },
          "Agenda\nCall Bob\nand Ann\nBudget",
          "Plan",
          {},
          "This note was also edited on another device. Where you both changed the same "
          "lines, your version was kept: the text (1 of their lines not kept; 1 line they "
          "deleted is back)." },
        { "they rewrote three lines into one, we edited the middle one",
          { "Plan", "Agenda\nBudget\nCall Bob and Ann\nBook room", {} },
          std::nullopt,
          { "Plan", "Agenda\nBudget\nCall Bob\nBook room", {} },
          { "Plan", "Agenda\nBudget approved by all", {} },
          "Agenda\nBudget\nCall Bob\nBook room",
          "Plan",
          {},
          "This note was also edited on another device. Where you both changed the same "
          "lines, your version was kept: the text (1 of their lines not kept; 2 lines they "
          "deleted are back)." },
        { "they edited one line we deleted and deleted one we edited",
          { "Plan", "a\nb\nkeep\nc two\nd", {} },
          std::nullopt,
          { "Plan", "a\nkeep\nc two more\nd", {} },
          { "Plan", "a\nB\nkeep\nd", {} },
          "a\nkeep\nc two more\nd",
          "Plan",
          {},
          "This note was also edited on another device. Where you both changed the same "
          "lines, your version was kept: the text (1 of their lines not kept; 1 line they "
          "deleted is back)." },
        // A line neither side deleted, lost where the rewrite we kept met their move of it, is
        // one of their lines not kept.
        { "they moved a line into a stretch we rewrote",
          { "Plan", "Intro\nAgenda\nNotes\nX\nEnd", {} },
          std::nullopt,
          { "Plan", "Overview\nNotes\nX\nEnd", {} },
          { "Plan", "Intro\nX\nAgenda\nNotes\nEnd", {} },
          "Overview\nNotes\nEnd",
          "Plan",
          {},
          "This note was also edited on another device. Where you both changed the same "
          "lines, your version was kept: the text (1 of their lines not kept)." },
        // A piece of the line they split, moved beside our edit of it: both stay, to be checked.
        { "they split a line and moved a piece up, we edited it",
          { "Plan", "Agenda\nVenue and catering and music", {} },
          std::nullopt,
          { "Plan", "Agenda\nVenue and catering and music booked", {} },
          { "Plan", "music\nAgenda\nVenue and catering", {} },
          "music\nAgenda\nVenue and catering and music booked",
          "Plan",
          {},
          "This note was also edited on another device. Where you both changed the same "
          "lines, your version was kept: the text (1 of their lines not kept; 1 line to "
          "check)." },
        // A word in common ("the") makes no line of ours one they deleted.
        { "we rewrote lines they deleted into one sharing a common word",
          { "Plan", "Call Ann about the venue\nBook the room\nPay the deposit\nEnd", {} },
          std::nullopt,
          { "Plan", "Check the weather\nEnd", {} },
          { "Plan", "End", {} },
          "Check the weather\nEnd",
          "Plan",
          {},
          "This note was also edited on another device. Where you both changed the same "
          "lines, your version was kept: the text." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto note = [&](const Side &side, qint64 version) {
            Note made = copy(side.content, version);
            made.title = QString::fromUtf8(side.title);
            if (side.ticked)
                made.actionItems = { item(*side.ticked) };
            if (side.tab) {
                NoteSummary tab;
                tab.id = QStringLiteral("s1");
                tab.templateName = QStringLiteral("Notes");
                tab.content = QString::fromUtf8(side.tab);
                made.summaries = { tab };
            }
            return made;
        };
        NoteMerge::MergeBase base { note(c.base, 3), {} };
        if (c.write)
            base.undecided.append(note(*c.write, 3));
        const Note local = note(c.local, 3);
        const Note remote = note(c.remote, 5);
        MergeReport report;

        const Note merged = NoteMerge::mergeOnBase(local, base, remote, &report);

        EXPECT_EQ(merged.content, QString::fromUtf8(c.merged));
        EXPECT_EQ(merged.title, QString::fromUtf8(c.title));
        if (c.ticked) {
            ASSERT_EQ(merged.actionItems.size(), 1);
            EXPECT_EQ(merged.actionItems.first().done, *c.ticked);
        }
        if (c.tab) {
            ASSERT_EQ(merged.summaries.size(), 1);
            EXPECT_EQ(merged.summaries.first().content, QString::fromUtf8(c.tab));
        }
        const bool another = NoteMerge::changedByAnother(local, base, remote);
        EXPECT_EQ(
            report.toastText(another ? MergeReport::Lead::anotherDevice : MergeReport::Lead::none),
            QString::fromUtf8(c.toast));
    }
}

// Summary tabs and action items are merged by id the same way: what one side added is kept, what
// one side removed is gone unless the other changed it meanwhile, an item changed on one side takes
// that change, and an item both changed differently keeps this side's, named in the report.
TEST(MergeByIdTest, SummariesAndActionItemsMeetByIdAlike)
{
    const auto item = [](const char *id, const char *text, bool done = false) {
        ActionItem made;
        made.id = QString::fromUtf8(id);
        made.text = QString::fromUtf8(text);
        made.done = done;
        return made;
    };
    const auto tab = [](const char *id, const char *content) {
        NoteSummary made;
        made.id = QString::fromUtf8(id);
        made.templateName = QStringLiteral("Notes");
        made.content = QString::fromUtf8(content);
        return made;
    };
    struct Case
    {
        const char *name;
        QList<ActionItem> base, local, remote, merged;
        QList<NoteSummary> baseTabs, localTabs, remoteTabs, mergedTabs;
        QStringList kept;
    };
    const Case cases[] = {
        { "added on both sides",
          { item("1", "a") },
          { item("1", "a"), item("2", "mine") },
          { item("1", "a"), item("3", "theirs") },
          { item("1", "a"), item("3", "theirs"), item("2", "mine") },
          { tab("s1", "x") },
          { tab("s1", "x"), tab("s2", "mine") },
          { tab("s1", "x"), tab("s3", "theirs") },
          { tab("s1", "x"), tab("s3", "theirs"), tab("s2", "mine") },
          {} },
        { "removed here, untouched there",
          { item("1", "a"), item("2", "b") },
          { item("1", "a") },
          { item("1", "a"), item("2", "b") },
          { item("1", "a") },
          { tab("s1", "x"), tab("s2", "y") },
          { tab("s1", "x") },
          { tab("s1", "x"), tab("s2", "y") },
          { tab("s1", "x") },
          {} },
        { "removed here, changed there: theirs stays",
          { item("1", "a") },
          {},
          { item("1", "a", true) },
          { item("1", "a", true) },
          { tab("s1", "x") },
          {},
          { tab("s1", "x\ny") },
          { tab("s1", "x\ny") },
          {} },
        { "removed there, changed here: kept and told",
          { item("1", "a") },
          { item("1", "a", true) },
          {},
          { item("1", "a", true) },
          { tab("s1", "x") },
          { tab("s1", "x\nmine") },
          {},
          { tab("s1", "x\nmine") },
          { "the summary \u201cNotes\u201d", "the action item \u201ca\u201d" } },
        { "changed on different sides",
          { item("1", "a"), item("2", "b") },
          { item("1", "a", true), item("2", "b") },
          { item("1", "a"), item("2", "b", true) },
          { item("1", "a", true), item("2", "b", true) },
          { tab("s1", "one\ntwo") },
          { tab("s1", "ONE\ntwo") },
          { tab("s1", "one\nTWO") },
          { tab("s1", "ONE\nTWO") },
          {} },
        { "changed on both sides differently",
          { item("1", "a") },
          { item("1", "mine") },
          { item("1", "theirs") },
          { item("1", "mine") },
          { tab("s1", "x") },
          { tab("s1", "mine") },
          { tab("s1", "theirs") },
          { tab("s1", "mine") },
          { "the summary \u201cNotes\u201d", "the action item \u201cmine\u201d" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Note base = copy("text", 3);
        base.actionItems = c.base;
        base.summaries = c.baseTabs;
        Note local = base;
        local.actionItems = c.local;
        local.summaries = c.localTabs;
        Note remote = base;
        remote.version = 4;
        remote.actionItems = c.remote;
        remote.summaries = c.remoteTabs;
        MergeReport report;

        const Note merged = NoteMerge::mergeNoteVersions(local, base, remote, &report);

        EXPECT_EQ(merged.actionItems, c.merged);
        EXPECT_EQ(merged.summaries, c.mergedTabs);
        QStringList kept;
        for (const MergeReport::Kept &field : report.kept)
            kept.append(field.field);
        EXPECT_EQ(kept, c.kept);
    }
}

// Two texts of which it is not known which holds: every line of either once, the first's in its
// order, and the count of lines not in both.
TEST(TextMergeTest, KeepingBothHoldsEveryLineOfEitherOnce)
{
    struct Case
    {
        const char *name;
        const char *kept;
        const char *other;
        const char *merged;
        int undecided;
    };
    const Case cases[] = {
        { "the same", "a\nb", "a\nb", "a\nb", 0 },
        { "a line only in the other", "a\nc", "a\nb\nc", "a\nb\nc", 1 },
        { "a line only in the kept", "a\nb\nc", "a\nc", "a\nb\nc", 1 },
        { "a line each at one place", "a\nmine\nc", "a\ntheirs\nc", "a\nmine\ntheirs\nc", 2 },
        { "the same lines in another order", "x\ny", "y\nx", "x\ny", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextMerge both
            = TextMerge::keepingBoth(QString::fromUtf8(c.kept), QString::fromUtf8(c.other));
        EXPECT_EQ(both.text, QString::fromUtf8(c.merged));
        EXPECT_EQ(both.undecided, c.undecided);
    }
}
