/*
 * Runs the store's sync pass against a scripted change feed and checks which notes, cursor and
 * server base it leaves behind. A pass with a cursor reads a delta, in which a note that is not
 * mentioned stays. A pass without one reads a full snapshot, in which absence means that the note
 * is gone, but only after the last page. Notes with unsaved edits or a running upload are kept
 * through both. Each page names the cursor for the next request, and the tests follow that chain
 * in the recorded requests.
 */
#include "store_fixture.h"

using namespace vesko;
using namespace vesko::test;

namespace {

class SyncTest : public StoreTest
{
};

// A feed of three pages: page n answers the cursor of page n - 1.
void serveThreePages(FakeService &service, const QJsonArray &first, const QJsonArray &second,
                     const QJsonArray &third)
{
    // The arrays are captured by copy, because the handler stays registered after this function
    // has returned and its reference parameters may be gone.
    service.on("GET", "/api/notes/changes", [=](const RecordedRequest &request) {
        const std::optional<QString> cursor = cursorOf(request);
        if (!cursor)
            return changesPage(first, {}, "p1", true);
        if (*cursor == "p1")
            return changesPage(second, {}, "p2", true);
        // The last page also reports the deletion of "gone", a note that no page has delivered. An
        // unknown id must do no harm.
        return changesPage(third, { "gone" }, "p3", false);
    });
}

} // namespace

TEST_F(SyncTest, FirstPassReadsEveryPageAndSortsNewestFirst)
{
    // The dates come with and without milliseconds and must still sort as times: b on the 3rd, c
    // on the 2nd, a on the 1st. A date that cannot be read goes to the end.
    serveThreePages(service, { noteJson("a", "2026-03-01T10:00:00.000Z") },
                    { noteJson("b", "2026-03-03T10:00:00Z") },
                    { noteJson("c", "2026-03-02T10:00:00.500Z"), noteJson("d", "not a date") });
    makeStore();

    run(store->sync());

    const auto feed = requestsTo(service, "GET", "/api/notes/changes");
    ASSERT_EQ(feed.size(), 3);
    EXPECT_EQ(cursorOf(feed[0]), std::nullopt);
    EXPECT_EQ(cursorOf(feed[1]), QString("p1"));
    EXPECT_EQ(cursorOf(feed[2]), QString("p2"));
    EXPECT_TRUE(feed[0].query.contains("limit=200"));
    EXPECT_EQ(noteIds(store->notes()), QStringList({ "b", "c", "a", "d" }));
    // The cursor that is kept comes from the last page, so the next pass starts after everything
    // read here.
    EXPECT_EQ(store->cursor(), QString("p3"));
    EXPECT_FALSE(store->isSyncing());
}

TEST_F(SyncTest, DeltaPassKeepsAbsentNotesAndDropsDeletedOnes)
{
    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z"), noteJson("b", "2026-03-02T10:00:00Z"),
                     noteJson("c", "2026-03-03T10:00:00Z") });
    service.on(
        "GET", "/api/notes/changes",
        changesPage({ noteJson("a", "2026-03-01T10:00:00Z", "Renamed") }, { "c" }, "c-2", false));

    run(store->sync());

    // The page does not mention "b", and in a delta that means unchanged. Only "c", listed as
    // deleted, goes, both from the notes and from the server base.
    EXPECT_EQ(noteIds(store->notes()), QStringList({ "b", "a" }));
    EXPECT_EQ(store->notes().last().title, "Renamed");
    EXPECT_EQ(cursorOf(service.last()), QString("c-1"));
    EXPECT_EQ(store->cursor(), QString("c-2"));
    EXPECT_FALSE(store->serverBase().contains("c"));
}

TEST_F(SyncTest, NoteWithPendingEditSurvivesDeletionAndUpdateAndKeepsItsBase)
{
    storeWithNotes(
        { noteJson("a", "2026-03-01T10:00:00Z"), noteJson("b", "2026-03-02T10:00:00Z") });
    store->updateNoteTitle("a", "My edit");
    QJsonObject remote = noteJson("a", "2026-03-01T10:00:00Z", "Their edit", { { "version", 5 } });
    // One page brings a newer version of "a" and also lists it as deleted. Neither may touch the
    // note while its edit is unsaved.
    service.on("GET", "/api/notes/changes", changesPage({ remote }, { "a" }, "c-2", false));

    run(store->sync());

    ASSERT_NE(store->noteById("a"), nullptr);
    EXPECT_EQ(store->noteById("a")->title, "My edit");
    EXPECT_EQ(store->serverBase().value("a").version, 1)
        << "the edit was made on version 1; the next save merges version 5 in";
}

TEST_F(SyncTest, BadCursorRereadsTheWholeFreshFeedBeforeDroppingAnything)
{
    // 400 for the stale cursor; the fresh feed has two pages of the account.
    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z"), noteJson("b", "2026-03-02T10:00:00Z"),
                     noteJson("old", "2026-02-01T10:00:00Z") },
                   "stale");
    // Three requests are expected: the stale cursor is refused, a request without a cursor gets
    // the first page, and "f1" gets the second. Only then is it known that "old" is missing.
    service.on("GET", "/api/notes/changes", [](const RecordedRequest &request) {
        const std::optional<QString> cursor = cursorOf(request);
        if (cursor == QString("stale"))
            return FakeReply::json(400, QJsonObject { { "error", "Unknown cursor" } });
        if (!cursor)
            return changesPage({ noteJson("a", "2026-03-01T10:00:00Z") }, {}, "f1", true);
        return changesPage({ noteJson("b", "2026-03-02T10:00:00Z") }, {}, "f2", false);
    });

    run(store->sync());

    EXPECT_EQ(noteIds(store->notes()), QStringList({ "b", "a" }))
        << "b is on the second page and must not be dropped; old is on none";
    EXPECT_EQ(store->cursor(), QString("f2"));
    // A refused cursor is an answer from the service, so it must not look like a lost connection.
    EXPECT_FALSE(store->isOffline());
}

TEST_F(SyncTest, MissingFeedSwitchesToTheFullListForGood)
{
    for (int status : { 404, 405 }) {
        SCOPED_TRACE(status);
        service.on("GET", "/api/notes/changes", FakeReply::json(status, QJsonObject()));
        service.on(
            "GET", "/api/notes",
            FakeReply::json(
                200,
                QJsonObject { { "notes", QJsonArray { noteJson("a", "2026-03-01T10:00:00Z") } } }));
        makeStore();

        run(store->sync());
        run(store->sync());

        EXPECT_FALSE(store->supportsChangesFeed());
        EXPECT_EQ(noteIds(store->notes()), QStringList({ "a" }));
        EXPECT_EQ(service.requests().last().path, "/api/notes");
        // The first pass asks the feed and then the list; the second must go straight to the list.
        // Had it tried the feed again, the last but one request would be for the feed.
        EXPECT_EQ(service.requests().at(service.requests().size() - 2).path, "/api/notes");
    }
}

TEST_F(SyncTest, FailedPassRaisesOfflineFlagAndTheNextPassClearsIt)
{
    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z") });
    // The connection breaks in the middle of the body. Nothing of such a reply may be applied: the
    // cursor and the notes stay as they were, and the next pass can repeat the same request.
    service.on("GET", "/api/notes/changes", FakeReply::dropMidBody("{\"notes\":"));

    run(store->sync());

    EXPECT_TRUE(store->isOffline());
    EXPECT_EQ(store->cursor(), QString("c-1"));
    EXPECT_EQ(noteIds(store->notes()), QStringList({ "a" }));
    // A sync runs in the background, so its failure shows only in the offline flag.
    EXPECT_FALSE(store->toast().has_value());

    service.on("GET", "/api/notes/changes", changesPage({}, {}, "c-2", false));
    run(store->sync());
    EXPECT_FALSE(store->isOffline());
    EXPECT_EQ(store->cursor(), QString("c-2"));
}

TEST_F(SyncTest, SecondPassWhileOneRunsReturnsAtOnce)
{
    service.on("GET", "/api/notes/changes", changesPage({}, {}, "c-1", false));
    makeStore();

    // The pass starts with this call and not only when it is waited for, so the second one meets
    // it while it is running.
    auto first = store->sync();
    run(store->sync());
    // The second call must return without lowering the flag, which belongs to the first pass.
    EXPECT_TRUE(store->isSyncing());
    run(std::move(first));

    EXPECT_EQ(requestsTo(service, "GET", "/api/notes/changes").size(), 1);
    EXPECT_FALSE(store->isSyncing());
}

TEST_F(SyncTest, OpenNoteReloadsOnTextChangesOnly)
{
    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z") });
    ASSERT_EQ(store->selectedNoteId(), std::nullopt) << "the first note is open without a pick";
    const int before = store->summaryRevision();

    // The title repeats the one the note already has, so the tag is the only difference.
    service.on("GET", "/api/notes/changes",
               changesPage({ noteJson("a", "2026-03-01T10:00:00Z", "Weekly sync",
                                      { { "tags", QJsonArray { "Zoom" } } }) },
                           {}, "c-2", false));
    run(store->sync());
    EXPECT_EQ(store->summaryRevision(), before) << "a tag is no text of the open note";

    service.on(
        "GET", "/api/notes/changes",
        changesPage({ noteJson("a", "2026-03-01T10:00:00Z", "New title") }, {}, "c-3", false));
    run(store->sync());
    // The revision goes up by exactly one for the new title, so the open note is reloaded once.
    EXPECT_EQ(store->summaryRevision(), before + 1);
}

TEST_F(SyncTest, LocalProcessingStateStaysUntilTheServiceIsReady)
{
    // Without a feed every pass is a full snapshot.
    service.on("GET", "/api/notes/changes", FakeReply::json(404, QJsonObject()));
    const auto serveList = [this](const QJsonArray &notes) {
        service.on("GET", "/api/notes", FakeReply::json(200, QJsonObject { { "notes", notes } }));
    };
    // The upload never gets its answer, so the note stays in its local processing state for the
    // whole test.
    service.on("POST", "/api/notes/process", FakeReply::stall());
    serveList({});
    makeStore();
    run(store->sync());
    const QString file = path("meeting.m4a");
    QFile(file).open(QIODevice::WriteOnly);
    store->uploadRecording(file, 60, "default-summary", "Zoom");
    // The id is made by the store, and the lists served below use it so that they refer to the
    // same note.
    const QString id = store->notes().first().id;

    run(store->sync());
    ASSERT_NE(store->noteById(id), nullptr) << "a snapshot without the upload keeps it";

    serveList({ noteJson(id, "2026-03-04T15:00:00Z", "Zoom", { { "status", "processing" } }) });
    run(store->sync());
    // The service only says that the note is processing. The finer step is known to the store
    // alone and must survive the merge.
    EXPECT_EQ(store->noteById(id)->processingMode, Note::ProcessingMode::summarising);

    serveList({ noteJson(id, "2026-03-04T15:00:00Z", "Zoom") });
    run(store->sync());
    EXPECT_EQ(store->noteById(id)->status, Note::Status::ready);
    EXPECT_EQ(store->noteById(id)->processingMode, std::nullopt);
    // The upload is still waiting for its stalled reply, so it is ended before the store goes
    // away.
    store->cancelUpload(id);
}

TEST_F(SyncTest, SelectionOfANoteThatWasDeletedIsCleared)
{
    storeWithNotes(
        { noteJson("a", "2026-03-01T10:00:00Z"), noteJson("b", "2026-03-02T10:00:00Z") });
    run(store->selectNote("a"));
    service.on("GET", "/api/notes/changes", changesPage({}, { "a" }, "c-2", false));

    run(store->sync());

    // The pick is cleared rather than left pointing at a missing note, and the selection falls
    // back to "b", the first one left.
    EXPECT_EQ(store->selectedNoteId(), std::nullopt);
    EXPECT_EQ(store->selectedNote()->id, "b");
}

TEST(OwnNoteTest, ByIdElseByAddressIgnoringCase)
{
    struct Case
    {
        std::optional<QString> userId;
        QString email;
        bool own;
    };
    // A note is the user's own when either the id or the address matches. The second row has a
    // foreign id and still counts because of its address; the last matches in neither.
    const Case cases[] = {
        { QString("u-1"), "someone@else.com", true }, { QString("u-2"), "ada@example.com", true },
        { std::nullopt, "ADA@example.COM", true },    { std::nullopt, "bob@example.com", false },
        { QString("u-2"), "bob@example.com", false },
    };
    ManualClock clock;
    UserDefaults defaults(QDir::temp().filePath("vesko-own-note-test.ini"));
    // The environment holds pointers to the clock and the defaults. Both are declared before the
    // store and so are destroyed after it.
    WorkspaceStore::Environment environment { &clock, &defaults };
    VeskoUser user;
    user.id = "u-1";
    user.email = "Ada@Example.com";
    WorkspaceStore store(user, QString(), APIConfiguration { QUrl("http://127.0.0.1:9") },
                         environment);
    for (const Case &c : cases) {
        Note note;
        note.id = "n";
        note.userId = c.userId;
        note.userEmail = c.email;
        EXPECT_EQ(store.isOwnNote(note), c.own) << c.email.toStdString();
    }
}

TEST_F(SyncTest, ActionItemTextsArriveCleaned)
{
    // The samples cover list marks, check boxes, numbering, an escaped bracket, blanks at either
    // end, a no-break space and a digit outside ASCII.
    const QStringList texts = { "Plain task",
                                "- [ ] Send the deck",
                                "  Book room  ",
                                "1. Plan",
                                "\\[x] Done",
                                "* Review",
                                "+ Ship",
                                "[ ] Call Bob",
                                "Ends blank ",
                                "\u00a0Leading no-break space",
                                "\u0663. Arabic-Indic digit" };
    QJsonArray items;
    for (int i = 0; i < texts.size(); ++i)
        items.append(QJsonObject { { "id", QString::number(i) }, { "text", texts.at(i) } });

    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z", "A", { { "actionItems", items } }) });

    const QList<ActionItem> &stored = store->noteById("a")->actionItems;
    // The loop below reads by index, so a missing item must end the test here.
    ASSERT_EQ(stored.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(stored.at(i).text, NoteContent::cleanActionItemText(texts.at(i)))
            << texts.at(i).toStdString();
    // The base must hold the cleaned texts too. Otherwise note and base would differ from the
    // start, although the user has changed nothing.
    EXPECT_EQ(store->serverBase().value("a").actionItems, stored);
}
