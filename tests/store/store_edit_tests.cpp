#include "repeated_checklist.h"
#include "store/text_merge.h"
#include "store_fixture.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <array>

using namespace vesko;
using namespace vesko::test;

namespace {

class EditTest : public StoreTest
{
protected:
    QList<RecordedRequest> saves() const { return requestsTo(service, "POST", "/api/notes"); }

    WorkspaceStore &twoNotes()
    {
        return storeWithNotes(
            { noteJson("a", "2026-03-01T10:00:00Z", "Alpha", { { "content", "Intro" } }),
              noteJson("b", "2026-03-02T10:00:00Z", "Beta") });
    }

    FakeReply conflictWith(const QJsonObject &remote)
    {
        return FakeReply::json(409,
                               QJsonObject { { "success", false },
                                             { "code", "version_conflict" },
                                             { "error", "Changed elsewhere" },
                                             { "note", remote } });
    }
};

} // namespace

TEST_F(EditTest, TypingWithinASecondSavesOnceWithTheLastState)
{
    twoNotes();
    store->updateNoteTitle("a", "A");
    clock.advance(400ms);
    store->updateNoteTitle("a", "Al");
    clock.advance(400ms);
    store->updateNoteTitle("a", "Alp");
    EXPECT_EQ(store->saveStatus(), SaveStatus::saving);

    clock.advance(1000ms);
    ASSERT_TRUE(waitUntil([&] { return store->saveStatus() == SaveStatus::saved; }));

    ASSERT_EQ(saves().size(), 1);
    EXPECT_EQ(saves().first().json().value("title").toString(), "Alp");
    EXPECT_EQ(saves().first().json().value("baseVersion").toInt(), 1);
    EXPECT_FALSE(store->pendingSave("a").has_value());
    EXPECT_EQ(store->noteById("a")->version, 2);
}

TEST_F(EditTest, APauseOfMoreThanASecondSavesTwice)
{
    twoNotes();
    store->updateNoteTitle("a", "First");
    clock.advance(1100ms);
    ASSERT_TRUE(service.waitForRequests(2));
    ASSERT_TRUE(waitUntil([&] { return store->saveStatus() == SaveStatus::saved; }));
    store->updateNoteTitle("a", "Second");
    clock.advance(1100ms);
    ASSERT_TRUE(
        waitUntil([&] { return saves().size() == 2 && store->saveStatus() == SaveStatus::saved; }));

    EXPECT_EQ(saves().at(1).json().value("title").toString(), "Second");
    EXPECT_EQ(saves().at(1).json().value("baseVersion").toInt(), 2);
}

TEST_F(EditTest, UnchangedEditsCostNothing)
{
    twoNotes();
    store->updateNoteTitle("a", "Alpha");
    store->updateSummaryContent("a", "no-such-tab", "Text");
    store->updateNoteTitle("missing", "Whatever");

    EXPECT_TRUE(store->pendingSaves().isEmpty());
    EXPECT_EQ(store->saveStatus(), SaveStatus::saved);
    clock.advance(2s);
    waitUntil([] { return false; }, 50ms);
    EXPECT_TRUE(saves().isEmpty());
}

TEST_F(EditTest, ContentWhosePreviewIsEmptyKeepsTheSummary)
{
    twoNotes();
    const QString summary = store->noteById("a")->summary;

    store->updateNoteContent("a", "");
    EXPECT_EQ(store->noteById("a")->summary, summary);

    store->updateNoteContent("a", "New words");
    EXPECT_EQ(store->noteById("a")->summary, "New words");
}

TEST_F(EditTest, EditsOfTwoNotesAreBothSaved)
{
    twoNotes();
    store->updateNoteTitle("a", "Alpha edited");
    clock.advance(300ms);
    store->updateNoteTitle("b", "Beta edited");
    EXPECT_EQ(store->pendingSaves().size(), 2);

    clock.advance(1000ms);
    ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); }));

    QStringList titles;
    for (const RecordedRequest &save : saves())
        titles.append(save.json().value("title").toString());
    titles.sort();
    EXPECT_EQ(titles, QStringList({ "Alpha edited", "Beta edited" }));
}

TEST_F(EditTest, SelectingAnotherNoteFlushesFirst)
{
    twoNotes();
    run(store->selectNote("a"));
    const int epoch = store->askConversationEpoch();
    store->updateNoteTitle("a", "Flushed");

    run(store->selectNote("b"));

    ASSERT_EQ(saves().size(), 1);
    EXPECT_EQ(saves().first().json().value("title").toString(), "Flushed");
    EXPECT_EQ(store->selectedNoteId(), QString("b"));
    EXPECT_EQ(store->saveStatus(), SaveStatus::saved);
    EXPECT_EQ(store->askConversationEpoch(), epoch + 1);

    run(store->selectNote("b"));
    EXPECT_EQ(store->askConversationEpoch(), epoch + 1) << "the open note is not selected again";
}

TEST_F(EditTest, SelectingAnotherNoteReportsAFailedFlush)
{
    twoNotes();
    run(store->selectNote("a"));
    store->updateNoteTitle("a", "Lost?");
    service.on("POST", "/api/notes",
               FakeReply::json(500, QJsonObject { { "error", "Database is down" } }));

    run(store->selectNote("b"));

    EXPECT_EQ(store->selectedNoteId(), QString("b"));
    EXPECT_EQ(store->saveStatus(), SaveStatus::error);
    EXPECT_TRUE(store->pendingSave("a").has_value()) << "the edit waits for the next try";
    EXPECT_FALSE(store->toast().has_value());
}

TEST_F(EditTest, FailedEditIsRetriedAfterTheNextGoodSync)
{
    twoNotes();
    service.on("POST", "/api/notes", FakeReply::json(500, QJsonObject()));
    store->updateNoteTitle("a", "Retry me");
    clock.advance(1000ms);
    ASSERT_TRUE(waitUntil([&] { return store->saveStatus() == SaveStatus::error; }));

    service.on("POST", "/api/notes", [](const RecordedRequest &request) {
        return FakeReply::json(200, QJsonObject { { "note", request.json() } });
    });
    service.on("GET", "/api/notes/changes", changesPage({}, {}, "c-2", false));
    run(store->sync());

    EXPECT_EQ(saves().size(), 2);
    EXPECT_EQ(store->saveStatus(), SaveStatus::saved);
    EXPECT_FALSE(store->pendingSave("a").has_value());
}

TEST_F(EditTest, ThreeConflictsInARowEndInAnError)
{
    twoNotes();
    int served = 0;
    // Another device renames the note again and again.
    service.on("POST", "/api/notes", [&](const RecordedRequest &) {
        ++served;
        return conflictWith(noteJson("a", "2026-03-01T10:00:00Z",
                                     QStringLiteral("Alpha %1").arg(served),
                                     { { "content", "Intro" }, { "version", 10 + served } }));
    });
    QStringList toasts;
    QObject::connect(store.get(), &WorkspaceStore::toastChanged, [&] {
        if (store->toast())
            toasts.append(store->toast()->text);
    });
    store->updateNoteContent("a", "Mine");

    const bool saved = run(store->flushPendingSave());

    EXPECT_FALSE(saved);
    EXPECT_EQ(served, 3);
    EXPECT_EQ(toasts.size(), 3);
    EXPECT_EQ(toasts.last(), "This note was also edited on another device. Changes merged.");
    EXPECT_EQ(store->saveStatus(), SaveStatus::error);
    EXPECT_EQ(saves().at(1).json().value("baseVersion").toInt(), 11);
    EXPECT_EQ(saves().at(2).json().value("baseVersion").toInt(), 12);
    EXPECT_EQ(store->noteById("a")->content, QString("Mine"));
    EXPECT_TRUE(store->pendingSave("a").has_value());
}

TEST_F(EditTest, ConflictMergesRemoteTitleWithLocalContentAndIsResent)
{
    twoNotes();
    int served = 0;
    service.on("POST", "/api/notes", [&](const RecordedRequest &request) {
        if (++served == 1)
            return conflictWith(noteJson("a", "2026-03-01T10:00:00Z", "Their title",
                                         { { "content", "Intro" }, { "version", 7 } }));
        QJsonObject note = request.json();
        note.insert("version", 8);
        return FakeReply::json(200, QJsonObject { { "note", note } });
    });
    store->updateNoteContent("a", "My content");

    EXPECT_TRUE(run(store->flushPendingSave()));

    const Note *merged = store->noteById("a");
    EXPECT_EQ(merged->title, "Their title");
    EXPECT_EQ(merged->content, QString("My content"));
    EXPECT_EQ(merged->summary, "My content");
    EXPECT_EQ(merged->version, 8);
    EXPECT_EQ(saves().at(1).json().value("baseVersion").toInt(), 7);
    EXPECT_FALSE(store->pendingSave("a").has_value()) << "the resent merge is confirmed";
    EXPECT_EQ(store->saveStatus(), SaveStatus::saved);
}

// A conflict answer carrying another note is malformed: neither note changes, nothing is sent
// under the other id, and the edit waits for the next save.
TEST_F(EditTest, AConflictAboutAnotherNoteChangesNothing)
{
    twoNotes();
    service.on("POST", "/api/notes",
               conflictWith(noteJson("b", "2026-03-02T10:00:00Z", "Beta",
                                     { { "content", "Not this note" }, { "version", 7 } })));
    store->updateNoteContent("a", "Mine");

    EXPECT_FALSE(run(store->flushPendingSave()));

    ASSERT_EQ(saves().size(), 1);
    EXPECT_EQ(saves().at(0).json().value("id").toString(), "a");
    EXPECT_EQ(store->noteById("a")->content, QString("Mine"));
    EXPECT_EQ(store->noteById("b")->content, std::nullopt);
    EXPECT_EQ(store->noteById("b")->version, 1);
    EXPECT_EQ(store->serverBase().value("b").version, 1);
    EXPECT_EQ(store->pendingSave("a")->content, QString("Mine"));
    EXPECT_EQ(store->saveStatus(), SaveStatus::error);
    EXPECT_FALSE(store->toast().has_value());
}

namespace {

// A text's lines without their endings.
QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

// Whatever a merge made of two sides' lines: no line is there more often than the base or either
// side holds it, and every line of theirs the result lacks is counted, unless ours removed it.
void expectNoLineDoubledOrLostUntold(const QString &baseText, const QString &localText,
                                     const QString &remoteText, const TextMerge &merge)
{
    const QStringList merged = linesOf(merge.text);
    const QStringList base = linesOf(baseText);
    const QStringList local = linesOf(localText);
    const QStringList remote = linesOf(remoteText);
    // A copy more than either side holds (each added the line, at places of their own) is there
    // only as a line to check.
    int doubled = 0;
    for (const QString &line : QSet<QString>(merged.cbegin(), merged.cend())) {
        // Blank lines only part paragraphs: two added ones need one between them. A bare bullet
        // says nothing either.
        if (std::none_of(line.cbegin(), line.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            continue;
        const qsizetype most
            = std::max({ base.count(line), local.count(line), remote.count(line) });
        doubled += int(std::max<qsizetype>(0, merged.count(line) - most));
    }
    EXPECT_LE(doubled, merge.twoVersions) << "copies over what either side holds, untold";
    int unaccounted = 0;
    for (const QString &line : QSet<QString>(remote.cbegin(), remote.cend())) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype missing = remote.count(line) - merged.count(line);
        const qsizetype removedHere = std::max<qsizetype>(0, base.count(line) - local.count(line));
        unaccounted += int(std::max<qsizetype>(0, missing - removedHere));
    }
    EXPECT_EQ(unaccounted, merge.linesLost) << "lines lost without the report";
    // A line a side deleted, each copy counted, is back where the result holds more copies than
    // that side kept and the other added: ours never (the merge keeps our change), theirs only as
    // counted, as a line back or a line to check.
    int oursBack = 0;
    int theirsBack = 0;
    for (const QString &line : QSet<QString>(base.cbegin(), base.cend())) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype was = base.count(line);
        const auto back = [&](const QStringList &deleter, const QStringList &other) {
            if (deleter.count(line) >= was || other.count(line) < was)
                return 0;
            const qsizetype most = deleter.count(line) + (other.count(line) - was);
            return int(std::max<qsizetype>(0, merged.count(line) - most));
        };
        oursBack += back(local, remote);
        theirsBack += back(remote, local);
    }
    EXPECT_EQ(oursBack, 0) << "lines we deleted are back";
    EXPECT_LE(theirsBack, merge.removalsUndone + merge.twoVersions)
        << "lines they deleted are back without the report";
}

} // namespace

// The merge of two sides' lines: where they changed different lines, also neighbours, both are
// in the result; where both changed the same lines, the local ones are, and the report counts
// the other side's lines that are not. Either way no line of either side is there twice, and
// every line of both sides is in the result once, unless the report names it.
TEST(TextMergeTest, ChangesOfBothSidesMeetLineByLine)
{
    struct Case
    {
        const char *name;
        const char *base;
        const char *local;
        const char *remote;
        const char *merged;
        int linesLost;
        bool overlap;
    };
    const Case cases[] = {
        { "different lines", "a\nb\nc", "a\nb\nC", "A\nb\nc", "A\nb\nC", 0, false },
        { "one side only", "a\nb", "a\nb", "a\nB", "a\nB", 0, false },
        { "the same change", "a\nb", "a\nB", "a\nB", "a\nB", 0, false },
        { "both appended", "a\n", "a\nmine\n", "a\ntheirs\n", "a\ntheirs\nmine\n", 0, false },
        { "both inserted in the middle", "a\nz", "a\nm\nz", "a\nt\nz", "a\nt\nm\nz", 0, false },
        { "ours already holds theirs", "a", "a\nx\ny", "a\nx", "a\nx\ny", 0, false },
        { "both added the same lines in another order", "a", "a\nx\ny", "a\ny\nx", "a\ny\nx", 0,
          false },
        { "theirs already holds ours", "a", "a\nx", "a\nx\ny", "a\nx\ny", 0, false },
        { "a deletion and an edit elsewhere", "a\nb\nc\nd", "a\nc\nd", "a\nb\nc\nD", "a\nc\nD", 0,
          false },
        { "the same line changed", "a\nb\nc", "a\nmine\nc", "a\ntheirs\nc", "a\nmine\nc", 1, true },
        { "ours removed what they changed", "a\nb\nc", "a\nc", "a\nB\nc", "a\nc", 1, true },
        { "an empty base", "", "mine", "theirs", "mine", 1, true },
        { "repeated lines", "x\nx\nx", "x\nx\nx\nend", "start\nx\nx\nx", "start\nx\nx\nx\nend", 0,
          false },
        // A write of ours reached the service, its answer did not: both sides hold its line.
        { "a line of ours the service holds", "Start", "Start\nA here\nB here",
          "Start\nA here\nC there", "Start\nA here\nC there\nB here", 0, false },
        { "lines of ours held, theirs between", "Start", "Start\nA\nB\nC", "Start\nA\nt\nB",
          "Start\nA\nt\nB\nC", 0, false },
        // Neighbouring lines changed by one side each.
        { "an edit and an append after it", "Agenda\nShip it", "Agenda\nShip it Friday",
          "Agenda\nShip it\nAsk Lena", "Agenda\nShip it Friday\nAsk Lena", 0, false },
        { "an append and an edit before it", "Agenda\nShip it", "Agenda\nShip it\nAsk Lena",
          "Agenda\nShip it Friday", "Agenda\nShip it Friday\nAsk Lena", 0, false },
        { "adjacent checklist items ticked", "- [ ] one\n- [ ] two\n- [ ] three",
          "- [x] one\n- [ ] two\n- [ ] three", "- [ ] one\n- [x] two\n- [ ] three",
          "- [x] one\n- [x] two\n- [ ] three", 0, false },
        { "an insertion before an edited line", "a\nb", "a\nb, mine", "a\nnew\nb",
          "a\nnew\nb, mine", 0, false },
        { "an edit of the line they appended after", "a\nb", "a\nB", "a\nb\nc", "a\nB\nc", 0,
          false },
        // Their deletion of the line we edited is not applied: a conflict like any other.
        { "they deleted what we edited", "a\nb\nc", "a\nb, mine\nc", "a\nc", "a\nb, mine\nc", 0,
          true },
        { "they deleted a neighbour of what we edited", "a\nb\nc", "a\nb, mine\nc", "a\nb",
          "a\nb, mine", 0, false },
        { "they deleted what we edited and its neighbours", "a\nb\nc\nd", "a\nb\nc, mine\nd", "a",
          "a\nc, mine", 0, true },
        { "we deleted lines, they edited one of them", "a\nb\nc\nd", "a", "a\nb\nC\nd", "a", 1,
          true },
        // A text they emptied is every line of it removed: the line we changed alone stays.
        { "they emptied the text, we edited a line", "Start\nCall Bob", "Start\nCall Bob today", "",
          "Call Bob today", 0, true },
        { "they blanked lines, we edited one", "a\nb\nc\nd", "a\nb, mine\nc\nd", "a\n\nd",
          "a\nb, mine\n\nd", 0, true },
        { "they deleted lines around a line we added", "a\nb\nc", "a\nb\nnew\nc", "a", "a\nnew", 0,
          false },
        // Lines edited in place are edits of those lines, not one stretch rewritten whole: the
        // other side's change of one of them meets that edit alone.
        { "they edited lines and removed others, we changed one they removed",
          "Intro\nCall Bob\nBook room\nDraft", "Intro\nCall Bob\nBook room\nDraft one\nDraft two",
          "Call Bob today\nBook room Friday",
          "Call Bob today\nBook room Friday\nDraft one\nDraft two", 0, true },
        { "both edited a line of a stretch they rewrote", "a b\nc d", "a b\nc d mine",
          "a b theirs\nc d theirs", "a b theirs\nc d mine", 1, true },
        // A line neither side deleted, which they moved into a stretch we rewrote, is lost there:
        // one of their lines not kept, whether it moved up into it or down.
        { "a line they moved up into our rewrite", "Intro\nAgenda\nNotes\nX\nEnd",
          "Overview\nNotes\nX\nEnd", "Intro\nX\nAgenda\nNotes\nEnd", "Overview\nNotes\nEnd", 1,
          true },
        { "a line they moved down into our rewrite", "Intro\nX\nAgenda\nNotes\nEnd",
          "Intro\nX\nAgenda\nSummary", "Intro\nAgenda\nNotes\nX\nEnd", "Intro\nAgenda\nSummary", 1,
          true },
        // A line split in two is one change of that line: where the other side edited it, the
        // pieces are not added beside its edit.
        { "we edited a line they split", "Agenda\nCall Bob and Ann",
          "Agenda\nCall Bob and Ann today", "Agenda\nCall Bob\nand Ann\nBook room",
          "Agenda\nCall Bob and Ann today\nBook room", 2, true },
        // Paragraphs both sides add at one place stay paragraphs of their own.
        { "a paragraph each between two", "Intro\n\nEnd", "Intro\n\nMine\n\nEnd",
          "Intro\n\nTheirs\n\nEnd", "Intro\n\nTheirs\n\nMine\n\nEnd", 0, false },
        { "a paragraph each at the end", "Intro", "Intro\n\nMine", "Intro\n\nTheirs",
          "Intro\n\nTheirs\n\nMine", 0, false },
        { "two paragraphs here, one there", "Intro\n\nEnd", "Intro\n\nMine\n\nMore\n\nEnd",
          "Intro\n\nTheirs\n\nEnd", "Intro\n\nTheirs\n\nMine\n\nMore\n\nEnd", 0, false },
        { "a list item each", "- a\n\nEnd", "- a\n- mine\n\nEnd", "- a\n- theirs\n\nEnd",
          "- a\n- theirs\n- mine\n\nEnd", 0, false },
        { "the same paragraph on both sides", "Intro\n\nEnd", "Intro\n\nSame\n\nEnd",
          "Intro\n\nSame\n\nEnd", "Intro\n\nSame\n\nEnd", 0, false },
        { "a paragraph they deleted, edited here", "One\n\nTwo\n\nThree",
          "One\n\nTwo more\n\nThree", "One\n\nThree", "One\n\nTwo more\n\nThree", 0, true },
        { "the last paragraph they deleted, edited here", "One\n\nTwo", "One\n\nTwo more", "One",
          "One\n\nTwo more", 0, true },
        // Endings: lines are the same lines whatever they end with.
        { "theirs converted to CR LF", "a\nb\nc", "a\nb, mine\nc", "a\r\nb\r\nc",
          "a\r\nb, mine\r\nc", 0, false },
        { "ours converted to CR LF", "a\nb\nc", "a\r\nb\r\nc", "a\nb\nc, theirs",
          "a\r\nb\r\nc, theirs", 0, false },
        { "both in CR LF", "a\r\nb\r\n", "a\r\nmine\r\nb\r\n", "a\r\nb\r\ntheirs\r\n",
          "a\r\nmine\r\nb\r\ntheirs\r\n", 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = [](const char *lines) { return QString::fromUtf8(lines); };
        const TextMerge merge = TextMerge::of(text(c.base), text(c.local), text(c.remote));
        EXPECT_EQ(merge.text, text(c.merged));
        EXPECT_EQ(merge.linesLost, c.linesLost);
        EXPECT_EQ(merge.overlaps > 0, c.overlap);
        expectNoLineDoubledOrLostUntold(text(c.base), text(c.local), text(c.remote), merge);
    }
}

// A line one side moved (taken away at one place and put in at another, as it was) meets the other
// side's change of it where it went: their edit goes with it, their deletion takes it away there
// too, and where both moved it, it goes where ours put it, once, and the user hears that ours was
// kept. A line a side moved and edited is that side's change of it: where the other changed it
// too, ours holds and what it cost is counted. Nothing is doubled or brought back untold.
TEST(TextMergeTest, AMovedLineTakesTheOtherSidesChangeWhereItWent)
{
    const char *const agenda = "Agenda\nBook the room\nCall Bob about the venue\nSend the deck\n"
                               "Print the handouts\nEnd";
    struct Case
    {
        const char *name;
        const char *base;
        const char *local;
        const char *remote;
        const char *merged;
        bool overlap;
        int linesLost = 0;
        int back = 0;
        int toCheck = 0;
    };
    const Case cases[] = {
        { "they moved it down, we edited it", agenda,
          "Agenda\nBook the room\nCall Bob about the new venue\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nCall Bob about the venue\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nCall Bob about the new "
          "venue\nEnd",
          false },
        { "they moved it up, we edited it", agenda,
          "Agenda\nBook the room\nCall Bob about the new venue\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Call Bob about the new venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd",
          false },
        { "they moved it up, we deleted it", agenda,
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd", false },
        { "they moved it up, we moved it to the end", agenda,
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd\nCall Bob about the venue",
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd\nCall Bob about the venue",
          true },
        { "both moved it to one place", agenda,
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          false },
        { "we moved it down, they edited it", agenda,
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nCall Bob about the venue\nEnd",
          "Agenda\nBook the room\nCall Bob about the new venue\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nCall Bob about the new "
          "venue\nEnd",
          false },
        { "we moved it up, they deleted it", agenda,
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd", false },
        { "we moved it up, they split it", agenda,
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Agenda\nBook the room\nCall Bob\nabout the venue\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Call Bob\nabout the venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd",
          false },
        { "they moved a block up, we ticked a line of it",
          "- [ ] Book the room\n- [ ] Call Bob\n- [ ] Send the deck\n- [ ] Print the handouts",
          "- [ ] Book the room\n- [ ] Call Bob\n- [ ] Send the deck\n- [x] Print the handouts",
          "- [ ] Send the deck\n- [ ] Print the handouts\n- [ ] Book the room\n- [ ] Call Bob",
          "- [ ] Send the deck\n- [x] Print the handouts\n- [ ] Book the room\n- [ ] Call Bob",
          false },
        { "we moved a line down, they ticked it and its neighbour",
          "- [ ] Book the room\n- [ ] Call Bob\n- [ ] Send the deck\n- [ ] Print the handouts",
          "- [ ] Call Bob\n- [ ] Send the deck\n- [ ] Print the handouts\n- [ ] Book the room",
          "- [x] Book the room\n- [x] Call Bob\n- [ ] Send the deck\n- [ ] Print the handouts",
          "- [x] Call Bob\n- [ ] Send the deck\n- [ ] Print the handouts\n- [x] Book the room",
          false },
        { "they moved two lines apart, we edited one and deleted the other", agenda,
          "Agenda\nBook the room today\nSend the deck\nPrint the handouts\nEnd",
          "Call Bob about the venue\nAgenda\nSend the deck\nPrint the handouts\nBook the room\nEnd",
          "Agenda\nSend the deck\nPrint the handouts\nBook the room today\nEnd", false },
        // A side moved and edited the line the other side changed too: both changed it, and ours
        // holds, as wherever both changed the same lines.
        { "they moved and edited it, we edited it", agenda,
          "Agenda\nBook the room\nCall Bob about the venue today\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Call Bob about the new venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Agenda\nBook the room\nCall Bob about the venue today\nSend the deck\nPrint the "
          "handouts\nEnd",
          true, 1 },
        { "they moved and edited it, we deleted it", agenda,
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd\nCall Bob about the "
          "new venue",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd", true, 1 },
        { "we moved and edited it, they deleted it", agenda,
          "Call Bob about the new venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd",
          "Call Bob about the new venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd",
          true, 0, 1 },
        // Beside a line split in place: the line moved and edited there is still that line.
        { "we split a line and moved and edited another beside it, they deleted that one",
          "Venue catering music\nAgenda\nCall Bob about the venue\nEnd",
          "Call Bob about the venue today\nVenue\nmusic\nAgenda\nEnd",
          "Venue catering music\nAgenda\nEnd",
          "Call Bob about the venue today\nVenue\nmusic\nAgenda\nEnd", true, 0, 1 },
        { "they split a line and moved and edited another beside it, we deleted that one",
          "Venue catering music\nAgenda\nCall Bob about the venue\nEnd",
          "Venue catering music\nAgenda\nEnd",
          "Call Bob about the venue today\nVenue\nmusic\nAgenda\nEnd", "Venue\nmusic\nAgenda\nEnd",
          true, 1 },
        { "we moved it up, they moved it down and edited it", agenda,
          "Call Bob about the venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd\nCall Bob about the "
          "new venue",
          "Call Bob about the new venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd",
          true },
        { "we moved it up and edited it, they moved it down", agenda,
          "Call Bob about the new venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Agenda\nBook the room\nSend the deck\nPrint the handouts\nEnd\nCall Bob about the "
          "venue",
          "Call Bob about the new venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd",
          true },
        { "they moved and edited it, we left it", agenda,
          "Agenda\nBook the room\nCall Bob about the venue\nSend the deck\nPrint the "
          "handouts\nEnd today",
          "Call Bob about the new venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd",
          "Call Bob about the new venue\nAgenda\nBook the room\nSend the deck\nPrint the "
          "handouts\nEnd today",
          false },
        // Where all we did there was take the line away, their rewrite of its neighbour holds: the
        // piece of it they moved up is not there twice.
        { "we moved a line out of a stretch they rewrote and moved a piece of",
          "Agenda\nBudget\nCall Bob, Ann and Eve\nWrap up",
          "Wrap up\nAgenda\nBudget\nCall Bob, Ann and Eve",
          "Ann\nWrap up\nAgenda\nBudget\nCall Bob", "Ann\nWrap up\nAgenda\nBudget\nCall Bob",
          true },
        // Lines they moved away and lines they added, side by side, are no rewrite of those lines:
        // a line we put in between them meets no change of theirs.
        { "they moved two lines up and added lines at the end, we moved a line between them",
          "Intro\nBudget\nVenue\nCatering\nMusic", "Catering\nBudget\nMusic",
          "Catering\nMusic\nIntro\nBudget\nVenue\nFlowers\nCake",
          "Catering\nMusic\nBudget\nFlowers\nCake", false },
        // A line grown by words of its own is that line edited, moved or not: their grown line
        // goes where we moved it, and theirs moved and grown is there once.
        { "they grew a line and moved another one they grew, we moved one and cut one short",
          "Agenda\nBob\nVenue and catering and music", "Bob\nAgenda\ncatering\nFlowers",
          "Agenda for Friday\nVenue and catering and music booked\nBob to call",
          "Bob to call\nAgenda for Friday\ncatering\nFlowers", true, 1 },
        // A line they put in where they took one away is no edit of it where its edit is
        // elsewhere: the line moved, and the one put in is new.
        { "they moved it up and put a line in its place, we edited it",
          "Agenda\nBudget\nCall Eve and Tom", "Agenda\nBudget\nCall Eve and Tom today",
          "Call Eve and Tom\nAgenda\nBudget\nFlowers",
          "Call Eve and Tom today\nAgenda\nBudget\nFlowers", false },
        { "both moved it up and edited it, they put lines in its place",
          "Agenda\nBudget\nCall Eve and Tom", "Call Eve and Tom today\nAgenda\nBudget",
          "Call Eve\nAgenda\nBudget\nFlowers\nCake",
          "Call Eve and Tom today\nAgenda\nBudget\nFlowers\nCake", true, 1 },
        // A line we moved out of lines they rewrote into lines none of which is its edit: they
        // did away with it, and it is not brought back where we put it.
        { "we moved a line out of lines they rewrote into one of no word of it",
          "Intro\nBudget\nCall Bob\nVenue", "Budget\nVenue\nIntro\nCall Bob", "Intro\nNew plan",
          "New plan\nIntro", false },
        // A piece of a line they split, or lines they joined, moved elsewhere beside our version
        // of that line: both versions stay, and the user is to look at them.
        { "they split a line and moved a piece up, we edited it",
          "Agenda\nBudget\nVenue and catering and music",
          "Agenda\nBudget\nVenue and catering and music booked",
          "music\nAgenda\nBudget\nVenue and catering",
          "music\nAgenda\nBudget\nVenue and catering and music booked", true, 1, 0, 1 },
        // A piece of a line one side split off and moved, which the other cut off the line: both
        // left the rest as one line, and the piece is there again, to be looked at.
        { "we split a line and moved a piece up, they cut that piece off",
          "Agenda\nBudget\nVenue and catering and music",
          "music\nAgenda\nBudget\nVenue and catering", "Agenda\nBudget\nVenue and catering",
          "music\nAgenda\nBudget\nVenue and catering", false, 0, 0, 1 },
        { "they split a line and moved a piece down, we cut that piece off",
          "Venue and catering and music\nAgenda\nBudget", "Venue and catering\nAgenda\nBudget",
          "Venue and catering\nAgenda\nBudget\nmusic", "Venue and catering\nAgenda\nBudget\nmusic",
          false, 0, 0, 1 },
        { "they joined two lines and moved them up, we cut one short and moved it",
          "Agenda\nBudget\nCall Bob\nCall Ann and Eve", "Agenda\nBudget\nCall Ann\nCall Bob",
          "Call Bob and Call Ann and Eve\nAgenda\nBudget",
          "Call Bob and Call Ann and Eve\nAgenda\nBudget\nCall Ann", true, 0, 0, 1 },
        // Items of a list share their markup only: an item put in elsewhere is no move of another.
        { "they edited an item and added one, we edited that item", "- one\n- two",
          "- one, mine\n- two", "- one, theirs\n- two\n- three", "- one, mine\n- two\n- three",
          true, 1 },
        // Their line moved into a stretch we rewrote, which the merge keeps: our edit of that line
        // cannot go there, so it stays where it was.
        { "they moved it into our rewrite, we edited it", "a\nb is here\nc\nd\ne",
          "a\nb is here now\nc\nX\nY", "a\nc\nd\nb is here\ne", "a\nb is here now\nc\nX\nY", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextMerge merge = TextMerge::of(QString::fromUtf8(c.base), QString::fromUtf8(c.local),
                                              QString::fromUtf8(c.remote));
        EXPECT_EQ(merge.text, QString::fromUtf8(c.merged));
        EXPECT_EQ(merge.overlaps > 0, c.overlap);
        EXPECT_EQ(merge.linesLost, c.linesLost);
        EXPECT_EQ(merge.removalsUndone, c.back);
        EXPECT_EQ(merge.twoVersions, c.toCheck);
        expectNoLineDoubledOrLostUntold(QString::fromUtf8(c.base), QString::fromUtf8(c.local),
                                        QString::fromUtf8(c.remote), merge);
    }
}

// A line each side added, at places of their own, is kept at both, neither place being more likely
// the one meant, and the copy over what either side holds is told as a line to check; added at one
// place, it is there once.
TEST(TextMergeTest, ALineBothAddedAtTwoPlacesIsKeptAtBothAndToldOnce)
{
    const char *const base = "Agenda\nBook the room\nSend the deck\nEnd";
    const struct
    {
        const char *name;
        const char *local;
        const char *remote;
        const char *merged;
        int toCheck;
    } cases[] = {
        { "at two places", "Agenda\nOrder lunch\nBook the room\nSend the deck\nEnd",
          "Agenda\nBook the room\nSend the deck\nOrder lunch\nEnd",
          "Agenda\nOrder lunch\nBook the room\nSend the deck\nOrder lunch\nEnd", 1 },
        { "at one place", "Agenda\nBook the room\nOrder lunch\nSend the deck\nEnd",
          "Agenda\nBook the room\nOrder lunch\nSend the deck\nEnd",
          "Agenda\nBook the room\nOrder lunch\nSend the deck\nEnd", 0 },
        { "we added it twice, they once elsewhere",
          "Order lunch\nAgenda\nBook the room\nOrder lunch\nSend the deck\nEnd",
          "Agenda\nBook the room\nSend the deck\nEnd\nOrder lunch",
          "Order lunch\nAgenda\nBook the room\nOrder lunch\nSend the deck\nEnd\nOrder lunch", 1 },
        { "a bare bullet each", "Agenda\n-\nBook the room\nSend the deck\nEnd",
          "Agenda\nBook the room\nSend the deck\n-\nEnd",
          "Agenda\n-\nBook the room\nSend the deck\n-\nEnd", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TextMerge merge = TextMerge::of(QString::fromUtf8(base), QString::fromUtf8(c.local),
                                              QString::fromUtf8(c.remote));
        EXPECT_EQ(merge.text, QString::fromUtf8(c.merged));
        EXPECT_EQ(merge.twoVersions, c.toCheck);
        EXPECT_EQ(merge.linesLost, 0);
        expectNoLineDoubledOrLostUntold(QString::fromUtf8(base), QString::fromUtf8(c.local),
                                        QString::fromUtf8(c.remote), merge);
    }
}

// Lines one side left as the base had them never meet the other side's edit as a rewrite, however
// long the text and however few of its lines it holds once: each side's edits, at either end and
// in any section, are both in the result, and nothing is told.
TEST(TextMergeTest, ALongNoteOfOneTemplateRepeatedTakesEditsInEverySection)
{
    using Checklist = vesko::test::RepeatedChecklist;
    const QStringList base = Checklist::lines();
    // A base line replaced, or a line put in before it (`at` the base's length: at the end).
    struct Edit
    {
        int at;
        QString text;
        bool insert = false;
    };
    const auto ticked = [&](int room, int index) {
        const int at = Checklist::item(room, index);
        return Edit {
            at, QString(base.at(at)).replace(QStringLiteral("- [ ]"), QStringLiteral("- [x]"))
        };
    };
    const auto edited = [&](int room, int index) {
        const int at = Checklist::item(room, index);
        return Edit { at, base.at(at) + QStringLiteral(" (photo taken)") };
    };
    const Edit title { 0, QStringLiteral("# Move-out checklist, flat 4") };
    const Edit end { int(base.size()), QStringLiteral("Keys returned on Friday"), true };
    struct Case
    {
        const char *name;
        QList<Edit> ours;
        QList<Edit> theirs;
    };
    const Case cases[] = {
        { "the title and the end here, a tick in the last room there",
          { title, end },
          { ticked(2, 150) } },
        { "the title and the end here, a tick in the first room there",
          { title, end },
          { ticked(0, 7) } },
        { "an edit in each room and the end here, ticks in two rooms there",
          { edited(0, 40), edited(1, 41), edited(2, 42), end },
          { ticked(1, 299), ticked(2, 0) } },
        { "a line put in in the middle room here, the title and a tick there",
          { { Checklist::item(1, 120), QStringLiteral("- [ ] Measure the window"), true } },
          { title, ticked(2, 299) } },
        { "the end here, an item of every room ticked there",
          { end },
          { ticked(0, 5), ticked(1, 105), ticked(2, 205) } },
        { "the title, the end and an item of the last room here, another ticked there",
          { title, end, edited(2, 10) },
          { ticked(2, 250) } },
    };
    const auto applied = [&](QList<Edit> edits) {
        std::stable_sort(edits.begin(), edits.end(),
                         [](const Edit &x, const Edit &y) { return x.at > y.at; });
        QStringList lines = base;
        for (const Edit &edit : edits) {
            if (edit.insert)
                lines.insert(edit.at, edit.text);
            else
                lines[edit.at] = edit.text;
        }
        return lines.join(u'\n');
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);

        const TextMerge merge = TextMerge::of(base.join(u'\n'), applied(c.ours), applied(c.theirs));

        EXPECT_EQ(merge.text, applied(c.ours + c.theirs));
        EXPECT_EQ(merge.overlaps, 0);
        EXPECT_EQ(merge.linesLost, 0);
    }
}

// Which merges run on the main thread: the gate counts what the merge will do, the words its
// comparisons of lines pair by pair walk and how far the line search must go, not the lines and
// characters alone. Lists of many words renumbered against ticks elsewhere, and a list put in
// reverse order, go to a worker; the same lines with few words, or edited here and there, do not.
TEST(TextMergeTest, TheGateCountsWhatTheMergeWillDo)
{
    // Topics of 200 points: `words` words each; ours numbers every point, theirs ticks one a topic.
    const auto lists = [](int topics, int words) {
        std::array<QStringList, 3> texts;
        for (int topic = 0; topic < topics; ++topic) {
            for (QStringList &text : texts)
                text.append(QStringLiteral("## Topic %1").arg(topic + 1));
            for (int point = 1; point <= 200; ++point) {
                QStringList said;
                for (int word = 0; word < words - 1; ++word)
                    said.append(QStringLiteral("w%1").arg((topic * 7 + point * 3 + word) % 40));
                said.append(QString::number(topic * 1000 + point));
                const QString text = said.join(u' ');
                texts[0].append(QStringLiteral("- [ ] ") + text);
                texts[1].append(QStringLiteral("%1. [ ] ").arg(point) + text);
                texts[2].append((point == 50 ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] "))
                                + text);
            }
        }
        return texts;
    };
    const auto numbered = [](int lines) {
        QStringList text;
        for (int line = 0; line < lines; ++line)
            text.append(QStringLiteral("Line %1 of the notes").arg(line));
        return text;
    };
    struct Case
    {
        const char *name;
        std::array<QStringList, 3> texts; // base, ours, theirs
        bool quick;
    };
    std::array<QStringList, 3> reversed { numbered(400), numbered(400), numbered(400) };
    std::reverse(reversed[1].begin(), reversed[1].end());
    reversed[2].append(QStringLiteral("Added there"));
    std::array<QStringList, 3> scattered { numbered(1000), numbered(1000), numbered(1000) };
    for (int line = 10; line < 1000; line += 100)
        scattered[1][line] += QStringLiteral(" (ours)");
    for (int line = 60; line < 1000; line += 100)
        scattered[2][line] += QStringLiteral(" (theirs)");
    const Case cases[] = {
        { "four lists of 200 points of 12 words renumbered", lists(4, 12), false },
        { "one list of 200 points of 20 words renumbered", lists(1, 20), false },
        { "one list of 200 points of 2 words renumbered", lists(1, 2), true },
        { "400 lines put in reverse order", reversed, false },
        { "1,000 lines edited here and there on both sides", scattered, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextMerge::isQuick(c.texts[0].join(u'\n'), c.texts[1].join(u'\n'),
                                     c.texts[2].join(u'\n')),
                  c.quick);
    }
}

// A line they deleted is back only where ours holds it: as it was, or edited in place (a line of
// ours at least half of whose words are its own), each line of ours standing for one; a line they
// replaced one for one is their edit, not a deletion.
TEST(TextMergeTest, LinesTheyDeletedAreBackOnlyWhereOursHoldsThem)
{
    struct Case
    {
        const char *name;
        const char *base;
        const char *local;
        const char *remote;
        int back;
    };
    const Case cases[] = {
        { "rewritten into a line sharing a common word",
          "Call Ann about the venue\nBook the room\nPay the deposit\nEnd", "Check the weather\nEnd",
          "End", 0 },
        { "one edited, one rewritten", "Call Ann about the venue\nBook the room\nEnd",
          "Call Ann about the venue today\nCheck the weather\nEnd", "End", 1 },
        { "split in three", "one two three four five six\nEnd",
          "one two\nthree four\nfive six\nEnd", "End", 1 },
        { "one short line of ours for two", "alpha beta\nalpha gamma\nEnd", "alpha\nEnd", "End",
          1 },
        { "replaced one for one there", "Call Bob about budget", "Call Bob", "Call Bob, Friday",
          0 },
        { "replaced one for one there by a line of no word of it", "Call Bob about budget",
          "Call Bob", "Book the room", 0 },
        // "Budget" grew into their line: edited, not deleted.
        { "rewritten three into one there", "Agenda\nBudget\nCall Bob and Ann\nBook room",
          "Agenda\nBudget\nCall Bob\nBook room", "Agenda\nBudget approved by all", 2 },
        { "grown there, kept here", "Agenda\nA-0\nA-0.1 A-0.2", "Agenda\nA-0\nA-0.2",
          "Agenda\nA-0 B-78 B-96", 1 },
        { "ids of no word of theirs", "- line 1 of the notes\n- line 2 of the notes\nEnd",
          "9e3779b9\n3c6ef372\nEnd", "End", 0 },
        // Our line holds every word of one they deleted (and of its neighbour): it stands for one.
        { "joined with its neighbour here", "Agenda\nBob\nAnn\nEnd", "Agenda\nBob and Ann\nEnd",
          "Agenda\nEnd", 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextMerge merge = TextMerge::of(QString::fromUtf8(c.base), QString::fromUtf8(c.local),
                                              QString::fromUtf8(c.remote));
        EXPECT_EQ(merge.text, QString::fromUtf8(c.local)) << "ours kept where both changed";
        EXPECT_EQ(merge.removalsUndone, c.back);
    }
}

TEST(MergeTest, WithoutABaseOnlyVersionAndTimeComeFromTheService)
{
    Note local;
    local.id = "a";
    local.title = "Mine";
    local.tags = { "x" };
    Note remote = local;
    remote.title = "Theirs";
    remote.version = 9;
    remote.updatedAt = "2026-03-04T10:00:00Z";

    local.content = "one\ntwo";
    remote.content = "one\ntwo\nthree\nfour";
    WorkspaceStore::MergeReport report;

    const Note merged = WorkspaceStore::mergeNoteVersions(local, std::nullopt, remote, &report);

    EXPECT_EQ(merged.title, "Mine");
    EXPECT_EQ(merged.content, QString("one\ntwo"));
    EXPECT_EQ(merged.version, 9);
    EXPECT_EQ(merged.updatedAt, QString("2026-03-04T10:00:00Z"));
    // Nothing to merge on: what of the service's copy was not kept is said.
    EXPECT_EQ(report.toastText(),
              "This note was also edited on another device. With no earlier version to merge on, "
              "your version was kept: the title, the text (2 of their lines not kept).");
}

TEST_F(EditTest, ActionItemTickTogglesTheChecklistAndSavesAtOnce)
{
    storeWithNotes({ noteJson(
        "a", "2026-03-01T10:00:00Z", "Alpha",
        { { "content", "- [ ] Send the deck\n- [ ] Book room" },
          { "actionItems",
            QJsonArray { QJsonObject { { "id", "i1" }, { "text", "Send the deck" } },
                         QJsonObject { { "id", "i2" }, { "text", "Book room" } } } } }) });
    run(store->selectNote("a"));
    const int revision = store->summaryRevision();

    store->setActionItemDone("a", "i1", true, ActionItem::Status::done, std::nullopt);
    ASSERT_TRUE(service.waitForRequests(2));
    ASSERT_TRUE(waitUntil([&] { return store->inFlightSaves().isEmpty(); }));

    const Note *note = store->noteById("a");
    EXPECT_TRUE(note->content->startsWith("- [x] Send the deck"));
    EXPECT_EQ(store->summaryRevision(), revision + 1);
    EXPECT_EQ(saves().size(), 1);
    EXPECT_EQ(store->saveStatus(), SaveStatus::saved) << "structural saves leave the indicator";

    store->setActionItemDone("a", "i2", std::nullopt, std::nullopt,
                             std::optional<std::optional<QString>>(QString("Ada")));
    ASSERT_TRUE(waitUntil([&] { return saves().size() == 2 && store->inFlightSaves().isEmpty(); }));
    EXPECT_EQ(store->noteById("a")->actionItems.at(1).ownerLabel, QString("Ada"));
    EXPECT_TRUE(store->noteById("a")->content->contains("- [ ] Book room"));
}

TEST_F(EditTest, ClosingTheStoreBeforeAWaitingSaveIsWokenEndsThatSave)
{
    // Two saves of one note take turns; the first, as it ends, wakes the second from the event
    // loop. A store closed before that wake-up arrives must still end the second save, which
    // would otherwise stay suspended for good (the sanitizer build reports it as a leak).
    twoNotes();
    Note first = *store->noteById("a");
    first.title = "One";
    Note second = first;
    second.title = "Two";
    store->saveEditedNote(first);
    store->saveEditedNote(second);
    ASSERT_EQ(store->inFlightSaves().size(), 1);

    // The first save's answer updates the note just before it wakes the second: close the store
    // from a call queued ahead of that wake-up.
    bool closing = false;
    QObject::connect(store.get(), &WorkspaceStore::notesChanged, store.get(), [this, &closing] {
        if (std::exchange(closing, true))
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { store.reset(); }, Qt::QueuedConnection);
    });
    ASSERT_TRUE(waitUntil([&] { return !store; }));
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(saves().size(), 1) << "the waiting save ends without sending";
}

TEST_F(EditTest, SpeakerEdits)
{
    const QJsonObject transcriptNote
        = noteJson("a", "2026-03-01T10:00:00Z", "Alpha",
                   { { "content", "Speaker 1 said hello" },
                     { "summary", "Speaker 1 leads" },
                     { "speakers",
                       QJsonArray { QJsonObject { { "id", "s1" }, { "label", "Speaker 1" } },
                                    QJsonObject { { "id", "s2" }, { "label", "Bob" } },
                                    QJsonObject { { "id", "s3" }, { "label", "You" } } } },
                     { "transcript",
                       QJsonArray { QJsonObject { { "speakerId", "s1" }, { "text", "hi" } },
                                    QJsonObject { { "speakerId", "s1" }, { "text", "so" } },
                                    QJsonObject { { "speakerId", "s3" }, { "text", "ok" } } } } });
    storeWithNotes({ transcriptNote });

    // Rename everywhere.
    store->applySpeakerEdit("a", 0, "  Carol ", true);
    const Note *note = store->noteById("a");
    EXPECT_EQ(note->speakers.at(0).label, "Carol");
    EXPECT_EQ(note->summary, "Carol leads");
    EXPECT_EQ(note->content, QString("Carol said hello"));
    EXPECT_EQ(note->transcript.at(1).speakerId, "s1");

    // One turn to an existing speaker, matched by label ignoring case; no text changes.
    store->applySpeakerEdit("a", 1, "bob", false);
    EXPECT_EQ(store->noteById("a")->transcript.at(1).speakerId, "s2");
    EXPECT_EQ(store->noteById("a")->summary, "Carol leads");

    // A new name for one turn makes a new speaker.
    store->applySpeakerEdit("a", 1, "Dana", false);
    const Speaker added = store->noteById("a")->speakers.last();
    EXPECT_TRUE(added.id.startsWith("spk-"));
    EXPECT_EQ(store->noteById("a")->transcript.at(1).speakerId, added.id);

    // "You" is renamed but its word is not replaced in the text.
    store->updateNoteContent("a", "You agreed");
    store->applySpeakerEdit("a", 2, "Eve", true);
    EXPECT_EQ(store->noteById("a")->content, QString("You agreed"));
    EXPECT_EQ(store->noteById("a")->speakers.at(2).label, "Eve");

    // Ignored edits.
    const Note before = *store->noteById("a");
    store->applySpeakerEdit("a", 9, "Zed", true);
    store->applySpeakerEdit("a", 0, "   ", true);
    EXPECT_EQ(*store->noteById("a"), before);

    ASSERT_TRUE(waitUntil([&] { return !store->pendingSave("a").has_value(); }));
    // The structural saves run side by side; the one of the last edit carries the text edit.
    const QList<RecordedRequest> all = saves();
    const bool carried = std::any_of(all.cbegin(), all.cend(), [](const RecordedRequest &save) {
        return save.json().value("content").toString() == "You agreed";
    });
    EXPECT_TRUE(carried) << "a structural save carries the pending text edit of the same note";
}

// A speaker named by an exact id is that speaker, even when an earlier one carries the same
// text as its label; and an edit made for a turn that has since changed is refused.
TEST_F(EditTest, SpeakerEditsFindIdsFirstAndRefuseAChangedTurn)
{
    storeWithNotes({ noteJson(
        "a", "2026-03-01T10:00:00Z", "Alpha",
        { { "speakers",
            QJsonArray { QJsonObject { { "id", "s1" }, { "label", "s2" } },
                         QJsonObject { { "id", "s2" }, { "label", "Bob" } } } },
          { "transcript",
            QJsonArray {
                QJsonObject { { "speakerId", "s1" }, { "start", 0 }, { "text", "hi" } },
                QJsonObject { { "speakerId", "s1" }, { "start", 4 }, { "text", "so" } } } } }) });

    EXPECT_TRUE(store->applySpeakerEdit("a", 0, "s2", false, std::nullopt));
    EXPECT_EQ(store->noteById("a")->transcript.at(0).speakerId, "s2");

    // The editor opened on turn 1 when it was s1's at 4 s; it is s2's now.
    store->applySpeakerEdit("a", 1, "Bob", false);
    const Note before = *store->noteById("a");
    EXPECT_FALSE(store->applySpeakerEdit("a", 1, "Carol", true,
                                         WorkspaceStore::SpeakerEditTurn { "s1", 4 }));
    EXPECT_FALSE(store->applySpeakerEdit("a", 1, "Carol", true,
                                         WorkspaceStore::SpeakerEditTurn { "s2", 5 }));
    EXPECT_EQ(*store->noteById("a"), before);
    EXPECT_TRUE(store->applySpeakerEdit("a", 1, "Carol", true,
                                        WorkspaceStore::SpeakerEditTurn { "s2", 4 }));
    EXPECT_EQ(store->noteById("a")->speakers.at(1).label, "Carol");
}

TEST_F(EditTest, QuitWritesThePendingEditBeforeReturning)
{
    twoNotes();
    store->updateNoteTitle("a", "Written at quit");

    EXPECT_TRUE(store->applicationWillTerminate(5s));

    ASSERT_EQ(saves().size(), 1);
    EXPECT_EQ(saves().first().json().value("title").toString(), "Written at quit");
    EXPECT_TRUE(store->pendingSaves().isEmpty());
}

TEST_F(EditTest, QuitWaitsNoLongerThanItsBound)
{
    twoNotes();
    service.on("POST", "/api/notes", FakeReply::stall());
    store->updateNoteTitle("a", "Never answered");

    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(store->applicationWillTerminate(300ms));

    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_TRUE(store->pendingSave("a").has_value());
}

TEST_F(EditTest, SignOutFlushesThenAsksTheOwner)
{
    twoNotes();
    std::optional<bool> expired;
    store->onSignOutRequested = [&](bool value) { expired = value; };
    store->updateNoteTitle("a", "Before leaving");

    run(store->signOut());

    EXPECT_EQ(saves().size(), 1);
    EXPECT_EQ(expired, false);
}

TEST_F(EditTest, QuittingTheApplicationWritesThePendingEdit)
{
    service.on("GET", "/api/notes/changes",
               changesPage({ noteJson("a", "2026-03-01T10:00:00Z") }, {}, "c-1", false));
    makeStore();
    run(store->start());
    store->updateNoteTitle("a", "Written while quitting");

    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();

    ASSERT_EQ(saves().size(), 1);
    EXPECT_EQ(saves().first().json().value("title").toString(), "Written while quitting");
    EXPECT_TRUE(store->pendingSaves().isEmpty());
}
