/*
 * Drives a WorkspaceStore through toasts, error routing, the date filter, start and stop, sharing,
 * templates, deletion and summaries, and compares its state with the requests a fake service
 * recorded. A test usually puts replies on the service, builds the store, runs one operation to
 * its end and then reads the state back. Timers follow a manual clock and move only with
 * clock.advance, while replies arrive in real time, so many tests advance the clock and then wait.
 * Registering a route again replaces its earlier reply, which is how one test plays a success and
 * then a failure. A wait whose condition is always false just spends its 100 ms, so that an
 * unwanted request could still show up before the count is checked.
 */
#include "store_fixture.h"

#include "model/note_cache.h"
#include "store/note_audio_players.h"

#include <QDir>
#include <QFile>

using namespace vesko;
using namespace vesko::test;

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class StateTest : public StoreTest
{
};

} // namespace

// --- Toasts and errors ---------------------------------------------------------------------

TEST_F(StateTest, ToastLivesTwoAndAHalfSecondsFromItsOwnStart)
{
    makeStore();
    store->showToast("First");
    clock.advance(1s);
    store->showToast("Second");
    EXPECT_EQ(store->toast()->text, "Second");

    // First was due at 2.5 s and Second, shown at 1 s, is due at 3.5 s. This step goes to 3.0 s,
    // past the first deadline, and the next 500 ms reach the second one exactly.
    clock.advance(2000ms);
    EXPECT_EQ(store->toast()->text, "Second") << "not cleared by the first toast's timer";
    clock.advance(500ms);
    EXPECT_FALSE(store->toast().has_value());
}

TEST_F(StateTest, RepeatedTextIsANewToastWithItsOwnTimer)
{
    makeStore();
    store->showToast("Same");
    const QUuid first = store->toast()->id;
    clock.advance(2s);
    // The second argument makes a toast persistent and the third marks it as an error. Shown at 2
    // s, this one is due at 4.5 s: it must outlive the first deadline at 2.5 s, still be there at
    // 4 s and be gone half a second later.
    store->showToast("Same", false, true);

    // The text is the same, so the id is what tells the two toasts apart.
    EXPECT_NE(store->toast()->id, first);
    EXPECT_TRUE(store->toast()->markedError);
    clock.advance(2s);
    EXPECT_TRUE(store->toast().has_value());
    clock.advance(500ms);
    EXPECT_FALSE(store->toast().has_value());
}

TEST_F(StateTest, PersistentToastStaysUntilReplaced)
{
    makeStore();
    store->showToast("Stays", true);
    clock.advance(60s);
    EXPECT_EQ(store->toast()->text, "Stays");

    // Persistence belongs to the single toast. The one that replaces it is an ordinary toast again
    // and leaves after its own 2.5 s.
    store->showToast("Goes");
    clock.advance(2500ms);
    EXPECT_FALSE(store->toast().has_value());
}

TEST_F(StateTest, ErrorRouting)
{
    // One row of the routing table: the error, whether the caller asked for silence, and the
    // offline flag and toast text expected afterwards. An empty toast means that none may be
    // shown.
    struct Case
    {
        const char *name;
        std::exception_ptr error;
        bool silent;
        bool offline;
        std::optional<QString> toast;
    };
    // Connection errors raise the offline flag and show no toast, even when the call is not
    // silent, as in the time-out row. The other errors show their own sentence, except that a
    // foreign exception gets a general one, so "boom" does not reach the user. Silence suppresses
    // the toast but not the offline flag, as the offline row shows.
    const Case cases[] = {
        { "time-out", std::make_exception_ptr(VeskoAPIError::timedOut()), false, true,
          std::nullopt },
        { "offline", std::make_exception_ptr(VeskoAPIError::offline()), true, true, std::nullopt },
        { "http", std::make_exception_ptr(VeskoAPIError::http(500, "Backend down")), false, false,
          QString("Backend down") },
        { "server", std::make_exception_ptr(VeskoAPIError::server("Quota reached")), false, false,
          QString("Quota reached") },
        { "service", std::make_exception_ptr(VeskoServerError(400, QString("x"), "Bad tool")),
          false, false, QString("Bad tool") },
        { "other", std::make_exception_ptr(std::runtime_error("boom")), false, false,
          QString("Something went wrong. Please try again.") },
        { "silent", std::make_exception_ptr(VeskoAPIError::http(500, "Backend down")), true, false,
          std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh store, because an offline flag or toast left by the row before
        // would spoil the comparison.
        makeStore();
        store->handleError(c.error, c.silent);
        EXPECT_EQ(store->isOffline(), c.offline);
        EXPECT_EQ(store->toast() ? std::optional<QString>(store->toast()->text) : std::nullopt,
                  c.toast);
    }
}

TEST_F(StateTest, RejectedSessionSignsOutOnce)
{
    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z") });
    // The store has to be started, or there would be no polling loop whose end could be checked
    // below.
    run(store->start());
    ASSERT_TRUE(waitUntil([&] { return store->settingsLoaded(); }));
    std::vector<bool> requests;
    store->onSignOutRequested = [&](bool expired) { requests.push_back(expired); };

    // Several requests can be refused for the same expired session. Three refusals must still lead
    // to one sign-out request, with its expired argument true, and to no toast.
    for (int i = 0; i < 3; ++i)
        store->handleError(VeskoAPIError::unauthorized(), false);

    EXPECT_EQ(requests, std::vector<bool>({ true }));
    EXPECT_FALSE(store->toast().has_value());
    const qsizetype feeds = requestsTo(service, "GET", "/api/notes/changes").size();
    // Polling runs every 30 s, so 31 s would bring one more feed request if the loop were still
    // alive. The wait after it gives such a request real time to arrive.
    clock.advance(31s);
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(requestsTo(service, "GET", "/api/notes/changes").size(), feeds)
        << "polling ended with the teardown";
}

TEST(ErrorMessageTest, PicksTheMostSpecificSentence)
{
    EXPECT_EQ(errorMessage(std::make_exception_ptr(VeskoAPIError::offline()), "F"),
              "You appear to be offline. Reconnect and try again.");
    // An empty sentence from the service is passed on as it is. The fallback "F" is not used for
    // it, but for errors that carry no sentence for the user, such as a cancellation.
    EXPECT_EQ(errorMessage(std::make_exception_ptr(VeskoAPIError::server("")), "F"), "");
    EXPECT_EQ(errorMessage(std::make_exception_ptr(CancellationError()), "F"), "F");
}

// --- Date filter, list and selection --------------------------------------------------------

TEST(DateFilterTest, Labels)
{
    using P = DateFilter::Preset;
    struct Case
    {
        DateFilter filter;
        QString label;
    };
    // A custom range with equal ends shrinks to one day, a missing end turns the label into "From"
    // or "Until", and a range without either end gets a general name.
    const Case cases[] = {
        { { P::all }, "All dates" },
        { { P::last7 }, "Last 7 days" },
        { { P::custom, QString("2026-03-04"), QString("2026-03-04") }, "Mar 4" },
        { { P::custom, QString("2026-03-01"), QString("2026-03-04") }, "Mar 1 \u2013 Mar 4" },
        { { P::custom, QString("2026-03-01"), std::nullopt }, "From Mar 1" },
        { { P::custom, std::nullopt, QString("2026-03-04") }, "Until Mar 4" },
        { { P::custom }, "Custom range" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.filter.label(), c.label);
}

TEST(DateFilterTest, DayRangesFollowTheUsersZone)
{
    using P = DateFilter::Preset;
    NoteContent::NoteCalendar calendar;
    // A fixed zone keeps the result independent of the machine's own. In early March New York is
    // five hours behind UTC, so a local day runs from 05:00 UTC to 05:00 UTC of the next day.
    calendar.timeZone = QTimeZone("America/New_York");
    // Wednesday 4 March 2026, 22:00 in New York.
    const QDateTime now(QDate(2026, 3, 5), QTime(3, 0), QTimeZone::utc());
    const auto note = [](const QString &createdAt) {
        Note n;
        n.id = createdAt;
        n.createdAt = createdAt;
        return n;
    };
    struct Case
    {
        DateFilter filter;
        QString createdAt;
        bool matches;
    };
    // The ranges count whole local days and include today, 4 March. The last 7 days therefore
    // begin on 26 February and the last 30 on 3 February; the day before each is already out. A
    // custom end day is included as well: 23:00 UTC on the 3rd is 18:00 local and still matches.
    // With no filter even an unreadable date passes.
    const Case cases[] = {
        { { P::today }, "2026-03-05T02:30:00Z", true }, // 21:30 on the 4th locally
        { { P::today }, "2026-03-05T05:10:00Z", false }, // 00:10 on the 5th locally
        { { P::yesterday }, "2026-03-03T12:00:00Z", true },
        { { P::last7 }, "2026-02-26T15:00:00Z", true }, // the Thursday before
        { { P::last7 }, "2026-02-25T15:00:00Z", false },
        { { P::last30 }, "2026-02-03T15:00:00Z", true },
        { { P::last30 }, "2026-02-02T15:00:00Z", false },
        { { P::custom, QString("2026-03-01"), std::nullopt }, "2026-03-01T15:00:00Z", true },
        { { P::custom, QString("2026-03-01"), std::nullopt }, "2026-03-02T15:00:00Z", false },
        { { P::custom, std::nullopt, QString("2026-03-01") }, "2020-01-01T00:00:00Z", true },
        { { P::custom, QString("2026-03-01"), QString("2026-03-03") },
          "2026-03-03T23:00:00Z",
          true },
        { { P::all }, "garbage", true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.filter.matches(note(c.createdAt), now, calendar), c.matches)
            << c.createdAt.toStdString() << " / " << c.filter.label().toStdString();
}

// Without a pick, the selected note is the first of the filtered list or, when that is empty, the
// first of all notes. The steps below go through these cases and end with an explicit pick.
TEST_F(StateTest, SelectedNoteFallsBackToTheFilteredListThenToAll)
{
    storeWithNotes(
        { noteJson("new", "2026-03-04T10:00:00Z"), noteJson("old", "2026-02-01T10:00:00Z") });
    EXPECT_EQ(store->selectedNote()->id, "new");

    // A custom filter with only a start matches that single day, so the note of 4 March is left
    // out although it is later.
    store->setDateFilter({ DateFilter::Preset::custom, QString("2026-02-01"), std::nullopt });
    EXPECT_EQ(noteIds(store->filteredNotes()), QStringList({ "old" }));
    EXPECT_EQ(store->selectedNote()->id, "old");

    store->setDateFilter({ DateFilter::Preset::custom, QString("2025-01-01"), std::nullopt });
    EXPECT_TRUE(store->filteredNotes().isEmpty());
    EXPECT_EQ(store->selectedNote()->id, "new");

    // The filter set above matches neither note, yet the opened note becomes the selected one, and
    // opening it also brings the notes tab to the front.
    run(store->openNote("old"));
    EXPECT_EQ(store->selectedNote()->id, "old");
    EXPECT_EQ(store->workspaceTab(), WorkspaceTab::notes);
}

// --- Start, polling, stop -------------------------------------------------------------------

TEST_F(StateTest, StartShowsCachedNotesThenSyncsAndPolls)
{
    {
        // The block ends the life of this cache object before the store is built, so the store
        // finds a finished file for the same user id.
        NoteCache cache("u-1");
        Note cached;
        cached.id = "cached";
        cached.createdAt = "2026-03-01T10:00:00Z";
        cached.version = 4;
        run(cache.save({ cached }, QString("cached-cursor")));
    }
    service.on("GET", "/api/notes/changes", changesPage({}, {}, "c-2", false));
    makeStore();
    // The flag could go up and down again within start(), and a look at it afterwards would miss
    // that. The handler therefore remembers whether it was ever raised.
    bool loadingRaised = false;
    QObject::connect(store.get(), &WorkspaceStore::isLoadingNotesChanged,
                     [&] { loadingRaised = loadingRaised || store->isLoadingNotes(); });

    run(store->start());

    EXPECT_FALSE(loadingRaised);
    EXPECT_EQ(noteIds(store->notes()), QStringList({ "cached" }));
    EXPECT_EQ(store->serverBase().value("cached").version, 4);
    // The first request carries on from the cached cursor, so the empty page counts as "nothing
    // changed" and the cached note stays. A request without a cursor would ask for the whole feed.
    EXPECT_EQ(cursorOf(requestsTo(service, "GET", "/api/notes/changes").first()),
              QString("cached-cursor"));
    ASSERT_TRUE(waitUntil([&] { return store->settingsLoaded(); }));

    // One polling interval later a second request goes out, and it must carry the cursor that the
    // first pass brought back, not the cached one.
    clock.advance(30s);
    ASSERT_TRUE(
        waitUntil([&] { return requestsTo(service, "GET", "/api/notes/changes").size() == 2; }));
    EXPECT_EQ(cursorOf(service.last()), QString("c-2"));
}

TEST_F(StateTest, StartWithoutCacheRaisesTheLoadingFlagUntilTheFirstSync)
{
    service.on("GET", "/api/notes/changes",
               changesPage({ noteJson("a", "2026-03-01T10:00:00Z") }, {}, "c-1", false));
    makeStore();
    std::vector<bool> loading;
    QObject::connect(store.get(), &WorkspaceStore::isLoadingNotesChanged,
                     [&] { loading.push_back(store->isLoadingNotes()); });

    run(store->start());

    // Comparing the whole list proves one rise and one fall. A repeated signal or a flag that
    // stays up would fail here.
    EXPECT_EQ(loading, std::vector<bool>({ true, false }));
    EXPECT_EQ(noteIds(store->notes()), QStringList({ "a" }));
}

TEST_F(StateTest, SecondStartKeepsNotesAndRestartsPolling)
{
    service.on("GET", "/api/notes/changes",
               changesPage({ noteJson("a", "2026-03-01T10:00:00Z") }, {}, "c-1", false));
    makeStore();
    run(store->start());
    run(store->start());

    EXPECT_EQ(noteIds(store->notes()), QStringList({ "a" }));
    // Each start makes one pass, which gives two requests. One interval adds a third from the
    // single loop; a loop left over from the first start would add a fourth, for which the wait
    // below leaves time.
    clock.advance(30s);
    ASSERT_TRUE(
        waitUntil([&] { return requestsTo(service, "GET", "/api/notes/changes").size() == 3; }));
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(requestsTo(service, "GET", "/api/notes/changes").size(), 3)
        << "one polling loop, not two";
}

TEST_F(StateTest, ActivationSyncsAndRefreshesTheSameUserOnly)
{
    service.on("GET", "/api/notes/changes", changesPage({}, {}, "c-1", false));
    QJsonObject me { { "id", "u-1" }, { "email", "Ada@Example.com" }, { "displayName", "Ada L." } };
    service.on("GET", "/api/auth/me",
               FakeReply::json(200, QJsonObject { { "success", true }, { "user", me } }));
    makeStore();

    store->applicationDidBecomeActive();
    ASSERT_TRUE(waitUntil([&] { return store->user().displayName == QString("Ada L."); }));

    // The service now answers with another user's id. Such a profile must not be written over the
    // current one.
    me.insert("id", "someone-else");
    me.insert("displayName", "Mallory");
    service.on("GET", "/api/auth/me",
               FakeReply::json(200, QJsonObject { { "success", true }, { "user", me } }));
    store->applicationDidBecomeActive();
    // Every activation asks for the feed and for the profile, so two of them make four requests.
    ASSERT_TRUE(service.waitForRequests(4));
    // A recorded request does not mean that its reply has been handled. The pause gives the store
    // time to apply the wrong profile, if it were going to.
    waitUntil([] { return false; }, 100ms);
    EXPECT_EQ(store->user().displayName, QString("Ada L."));
}

TEST_F(StateTest, StopRemovesTheCacheFileAndTheAudioFolder)
{
    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z") });
    // The cache is written after a delay on the manual clock, and the file then appears in real
    // time. Without this step there would be no file, and the check after stop() would pass
    // without proving anything.
    clock.advance(800ms);
    const QString cacheFile = store->cache()->filePath();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(cacheFile); }));
    const QString audioFolder = QDir(AppPaths::temporary()).filePath("vesko-audio-cache");
    QDir().mkpath(audioFolder);
    // A file inside the folder makes sure that stop() removes the content too; a plain rmdir would
    // fail on a folder that is not empty.
    QFile(audioFolder + "/clip.mp3").open(QIODevice::WriteOnly);

    run(store->stop());

    EXPECT_FALSE(QFile::exists(cacheFile));
    EXPECT_FALSE(QDir(audioFolder).exists());
}

// Stopping must also work when there is no polling to end, and it must not call on the service for
// that.
TEST_F(StateTest, StopOfAStoreThatNeverStarted)
{
    makeStore();
    run(store->stop());
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(StateTest, AudioPlayersOnlyForReadyNotesWithAudio)
{
    makeStore();
    Note note;
    note.id = "a";
    note.status = Note::Status::processing;
    note.audioUrl = "/api/notes/a/audio";
    // This note has audio but is still processing, and the next one is ready but has no audio.
    // Neither may leave a player behind.
    store->audioPlayer(note);
    note.status = Note::Status::ready;
    note.audioUrl.reset();
    store->audioPlayer(note);
    EXPECT_TRUE(store->audioPlayers()->players().isEmpty());

    note.audioUrl = "/api/notes/a/audio";
    store->audioPlayer(note);
    // The second call for the same note must find the existing player. A load count of 1 shows
    // that the audio was not loaded again.
    store->audioPlayer(note);
    ASSERT_EQ(store->audioPlayers()->players().size(), 1);
    EXPECT_EQ(store->audioPlayers()->players().first()->loadCount(), 1);
    EXPECT_EQ(store->audioPlayers()->players().first()->api, store->api());
}

TEST(NoteAudioPlayersTest, KeepsTheThreeMostRecentlyUsed)
{
    NoteAudioPlayers registry;
    NoteAudioPlayer *a = registry.player("a", "/a", 1);
    registry.player("b", "/b", 1);
    registry.player("c", "/c", 1);
    // Asking for a player again returns the same object and also counts as a use, which decides
    // who is dropped next.
    EXPECT_EQ(registry.player("a", "/a", 1), a);
    // The registry holds three players, ordered from least to most recently used. After the second
    // use of "a" the order is b, c, a; "d" pushes out "b" and leaves c, a, d.
    registry.player("d", "/d", 1);

    QStringList ids;
    for (NoteAudioPlayer *player : registry.players())
        ids.append(player->noteId());
    EXPECT_EQ(ids, QStringList({ "c", "a", "d" }));

    // A new path for a known note takes the place of the old entry instead of adding a fourth one,
    // and moves it to the most recent position.
    registry.player("a", "/a2", 1);
    EXPECT_EQ(registry.players().size(), 3);
    EXPECT_EQ(registry.players().last()->audioPath(), "/a2");
    registry.stopAll();
    EXPECT_TRUE(registry.players().isEmpty());
}

// --- Sharing, templates, deletion -----------------------------------------------------------

TEST_F(StateTest, InvitationIsNormalisedAndNotRepeated)
{
    // Bob is already on the list, in the spelling that the address below has once it is
    // normalised.
    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z", "A",
                              { { "invitedEmails", QJsonArray { "bob@example.com" } } }) });
    service.on("POST", "/api/share/email", FakeReply::json(200, QJsonObject()));

    // The address is trimmed and put in lower case before it is sent, compared and shown. The
    // invitation still goes out, but the note's list keeps one entry.
    EXPECT_TRUE(run(store->sendShareInvite("  Bob@Example.com \n", "a")));
    EXPECT_EQ(service.last().json().value("email").toString(), "bob@example.com");
    EXPECT_EQ(store->noteById("a")->invitedEmails, QStringList({ "bob@example.com" }));
    EXPECT_EQ(store->toast()->text, "Invite sent to bob@example.com");

    const qsizetype before = service.requests().size();
    // Only blanks are left without an address after trimming, so the call returns false before any
    // request is made.
    EXPECT_FALSE(run(store->sendShareInvite("   ", "a")));
    EXPECT_EQ(service.requests().size(), before);
}

TEST_F(StateTest, RevokingMatchesAddressesIgnoringCase)
{
    storeWithNotes(
        { noteJson("a", "2026-03-01T10:00:00Z", "A",
                   { { "invitedEmails", QJsonArray { "bob@example.com", "eve@x.io" } } }) });
    service.on("POST", "/api/notes/a/share",
               FakeReply::json(200, QJsonObject { { "shareUrl", "https://share/a" } }));

    // The address is looked up without regard to case. The request then carries the spelling
    // stored on the note, while the toast repeats what the caller passed.
    run(store->removeShareAccess("BOB@example.com", "a"));

    EXPECT_EQ(service.last().json().value("removeEmail").toString(), "bob@example.com");
    EXPECT_EQ(store->noteById("a")->invitedEmails, QStringList({ "eve@x.io" }));
    // A complete address in the service's reply is used as the share link instead of one built
    // locally.
    EXPECT_EQ(store->shareURL(*store->noteById("a")), "https://share/a");
    EXPECT_EQ(store->toast()->text, "Removed access for BOB@example.com");
}

TEST_F(StateTest, LinkAccessAndLocalShareLinks)
{
    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z") });
    // Without a share token the local link is built from the note's id. Once the service has sent
    // a token, the link uses that instead.
    EXPECT_TRUE(store->shareURL(*store->noteById("a")).endsWith("/shared/notes/a"));
    service.on("POST", "/api/notes/a/share",
               FakeReply::json(200, QJsonObject { { "isShared", true }, { "shareToken", "tok" } }));

    EXPECT_TRUE(run(store->setLinkAccess("a", true)));
    EXPECT_TRUE(store->noteById("a")->isShared);
    // The token goes into the server base as well as the note, so both agree on what the service
    // last reported.
    EXPECT_EQ(store->serverBase().value("a").shareToken, QString("tok"));
    EXPECT_TRUE(store->shareURL(*store->noteById("a")).endsWith("/shared/notes/tok"));
    EXPECT_EQ(store->toast()->text, "Access set to Anyone with the link");

    service.on("POST", "/api/notes/a/share",
               FakeReply::json(500, QJsonObject { { "error", "x" } }));
    EXPECT_FALSE(run(store->setLinkAccess("a", false)));
    // The service's own text "x" is not shown here; this action has a fixed sentence for failures.
    EXPECT_EQ(store->toast()->text, "Failed to update share access");
}

TEST_F(StateTest, TemplatesAreFetchedOnce)
{
    makeStore();
    service.on("GET", "/api/templates",
               FakeReply::json(200,
                               QJsonObject { { "defaultTemplateId", "d" },
                                             { "featuredTemplateIds", QJsonArray() },
                                             { "industries", QJsonArray() },
                                             { "templates", QJsonArray() } }));
    EXPECT_EQ(run(store->loadTemplateIndex()).defaultTemplateId, "d");
    // The second call is answered from the store, so only one request is counted below.
    EXPECT_EQ(run(store->loadTemplateIndex()).defaultTemplateId, "d");
    EXPECT_EQ(requestsTo(service, "GET", "/api/templates").size(), 1);

    service.on("GET", "/api/templates/t1", FakeReply::json(500, QJsonObject()));
    // A failure reaches the caller as an exception and leaves no entry that could be taken for a
    // loaded template.
    EXPECT_TRUE(throws<VeskoAPIError>(failureOf(store->loadTemplateDetail("t1"))));
    EXPECT_TRUE(store->templateDetails().isEmpty());
}

TEST_F(StateTest, DeletingTheOnlyNoteDropsItsPendingEdit)
{
    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z") });
    service.on("DELETE", "/api/notes/a", FakeReply::json(200, QJsonObject { { "success", true } }));
    // This edit waits for a delayed save. If deletion left it in place, the later save would send
    // the deleted note to the service again.
    store->updateNoteTitle("a", "Doomed");
    store->setDeleteConfirmOpen(true);

    // No note was picked, so this acts on the fallback selection, the only note there is.
    run(store->deleteSelectedNote());

    EXPECT_TRUE(store->notes().isEmpty());
    EXPECT_EQ(store->selectedNoteId(), std::nullopt);
    EXPECT_FALSE(store->isDeleteConfirmOpen());
    EXPECT_FALSE(store->pendingSave("a").has_value());
    EXPECT_EQ(store->toast()->text, "Note deleted");
    // Gives a leftover save the time to fall due and to be sent; no POST may appear.
    clock.advance(2s);
    waitUntil([] { return false; }, 100ms);
    EXPECT_TRUE(requestsTo(service, "POST", "/api/notes").isEmpty());
}

TEST_F(StateTest, FailedDeletionKeepsTheDialogOpen)
{
    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z") });
    service.on("DELETE", "/api/notes/a",
               FakeReply::json(403, QJsonObject { { "error", "Not yours" } }));
    store->setDeleteConfirmOpen(true);

    // A refusal keeps the note and the dialog, so the user can try again or cancel. The busy flag
    // still has to drop, and the service's own sentence becomes the toast.
    run(store->deleteSelectedNote());

    EXPECT_EQ(noteIds(store->notes()), QStringList({ "a" }));
    EXPECT_TRUE(store->isDeleteConfirmOpen());
    EXPECT_FALSE(store->isDeletingNote());
    EXPECT_EQ(store->toast()->text, "Not yours");
}

TEST_F(StateTest, AccountDeletionOutcomes)
{
    // The message is what deleteAccount() returns. No message does not mean success by itself: an
    // expired session returns none either, so the two callbacks tell these outcomes apart.
    struct Case
    {
        const char *name;
        FakeReply reply;
        std::optional<QString> message;
        bool deleted;
        bool signedOut;
    };
    // An account counts as deleted after a success or after a 404 with the service's own error
    // body. A refusal hands back the service's sentence, and a 401 asks for a sign-out instead.
    const Case cases[] = {
        { "success", FakeReply::json(200, QJsonObject { { "success", true } }), std::nullopt, true,
          false },
        { "already gone",
          FakeReply::json(404,
                          QJsonObject { { "success", false }, { "error", "No such account" } }),
          std::nullopt, true, false },
        // A 404 the service did not write (a proxy's, an older service's) deletes nothing here.
        { "not the service's 404", FakeReply::json(404, QJsonObject()),
          QString(AccountDeletion::kFailedMessage), false, false },
        { "session", FakeReply::json(401, QJsonObject()), std::nullopt, false, true },
        { "refused", FakeReply::json(500, QJsonObject { { "error", "Try later" } }),
          QString("Try later"), false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        service.on("DELETE", "/api/user", c.reply);
        makeStore();
        int deletedCalls = 0;
        int signOuts = 0;
        store->onAccountDeleted = [&] { ++deletedCalls; };
        store->onSignOutRequested = [&](bool) { ++signOuts; };
        store->setSettingsOpen(true);
        store->setDeleteAccountOpen(true);

        const std::optional<QString> message = run(store->deleteAccount("ada@example.com"));

        EXPECT_EQ(message, c.message);
        EXPECT_EQ(deletedCalls, c.deleted ? 1 : 0);
        EXPECT_EQ(signOuts, c.signedOut ? 1 : 0);
        // The dialog stays open only when there is a message to show in it. The settings close
        // only after a real deletion, so with an expired session the dialog closes and the
        // settings stay.
        EXPECT_EQ(store->isDeleteAccountOpen(), c.message.has_value());
        EXPECT_EQ(store->isSettingsOpen(), !c.deleted);
    }
}

// --- Summaries ------------------------------------------------------------------------------

namespace {

// Builds a note with one line of transcript, which is what makes it fit for a summary. Fields in
// more are inserted last and replace those of the same name, so a caller can also override the
// transcript.
QJsonObject transcribed(const QString &id, const QJsonObject &more = {})
{
    QJsonObject extra {
        { "transcript", QJsonArray { QJsonObject { { "speakerId", "s1" }, { "text", "hello" } } } }
    };
    for (auto it = more.begin(); it != more.end(); ++it)
        extra.insert(it.key(), it.value());
    return noteJson(id, "2026-03-01T10:00:00Z", "A", extra);
}

} // namespace

TEST_F(StateTest, DefaultSummaryUsesTheNotesTemplateOrTheDefault)
{
    storeWithNotes({ transcribed("a", { { "tags", QJsonArray { "Audio", "Qwen3 ASR" } } }),
                     noteJson("b", "2026-02-01T10:00:00Z") });
    std::optional<RegeneratingTemplate> during;
    service.on("POST", "/api/notes/a/regenerate", [&](const RecordedRequest &) {
        // The running state is cleared once the reply has been handled, so it has to be read here,
        // while the request is still open.
        during = store->regenerating();
        return FakeReply::json(
            200, QJsonObject { { "note", transcribed("a", { { "summary", "Fresh" } }) } });
    });

    run(store->generateDefaultSummary(*store->noteById("a")));

    // The whole body is compared, so an extra field would fail as well. The note names no template
    // of its own, and the default one is sent.
    EXPECT_EQ(service.last().json(),
              QJsonObject({ { "templateId", "default-summary" }, { "mode", "replace" } }));
    ASSERT_TRUE(during.has_value());
    EXPECT_EQ(during->name, "Summary");
    EXPECT_EQ(during->target, "summary");
    EXPECT_EQ(store->noteById("a")->summary, "Fresh");
    EXPECT_EQ(store->toast()->text, "Summary generated");
    EXPECT_FALSE(store->regenerating().has_value());

    // This note was served without a transcript, so the user gets an explanation instead of a
    // summary.
    run(store->generateDefaultSummary(*store->noteById("b")));
    EXPECT_EQ(store->toast()->text, "This note has no transcript to summarise.");
}

TEST_F(StateTest, FailedAppendReturnsToTheSummaryAndReopensTheGallery)
{
    storeWithNotes({ transcribed("a") });
    service.on("POST", "/api/notes/a/regenerate", FakeReply::json(500, QJsonObject()));
    store->setTemplateGalleryIntent(TemplateGalleryIntent::append());
    QStringList tabs;
    // The final tab alone would hide the detour through the temporary one, so every change is
    // recorded: first the pending tab, then the way back to the summary.
    QObject::connect(store.get(), &WorkspaceStore::activeNoteTabChanged,
                     [&] { tabs.append(store->activeNoteTab()); });

    run(store->regenerateSummary("t1", "Sales call"));

    ASSERT_EQ(tabs.size(), 2);
    EXPECT_TRUE(tabs.first().startsWith("summary:pending-"));
    EXPECT_EQ(tabs.last(), "summary");
    // The intent is in place again after the failure, so the user can choose another template
    // without starting over.
    EXPECT_EQ(store->templateGalleryIntent(), TemplateGalleryIntent::append());
    EXPECT_FALSE(store->regenerating().has_value());
    EXPECT_EQ(store->toast()->text, "Vesko is temporarily unavailable. Please try again.");
    EXPECT_EQ(service.last().json().value("mode").toString(), "append");
}

TEST_F(StateTest, RegenerationNeedsAnIntentAndATranscript)
{
    storeWithNotes({ noteJson("a", "2026-03-01T10:00:00Z") });
    // Without an intent the call ends with a toast. With one, a note that has no transcript makes
    // it throw, and the intent is still there afterwards.
    run(store->regenerateSummary("t1", "Sales"));
    EXPECT_EQ(store->toast()->text, "Please select a note first");

    store->setTemplateGalleryIntent(TemplateGalleryIntent::replace());
    EXPECT_TRUE(throws<VeskoAPIError>(failureOf(store->regenerateSummary("t1", "Sales"))));
    EXPECT_TRUE(store->templateGalleryIntent().has_value());
    EXPECT_FALSE(store->canRegenerate(*store->noteById("a")));
}

TEST_F(StateTest, RemovingATabShowsAtOnceAndComesBackWhenTheSaveFails)
{
    storeWithNotes({ transcribed(
        "a",
        { { "summaries",
            QJsonArray { QJsonObject { { "id", "s1" }, { "templateName", "Sales" } } } } }) });
    store->setActiveNoteTab("summary:s1");
    FakeReply failing = FakeReply::json(500, QJsonObject());
    // The delay holds back the refusal long enough for the edit below to happen while the removal
    // is still under way.
    failing.chunks.first().delay = 200ms;
    service.on("POST", "/api/notes", failing);

    store->removeSummaryTab("a", "s1");
    // The removed tab was the active one, so the view falls back to the plain summary before any
    // reply is in.
    EXPECT_EQ(store->activeNoteTab(), "summary");
    EXPECT_TRUE(store->noteById("a")->summaries.isEmpty());
    // Typed while the removal is on its way.
    store->updateNoteContent("a", "Typed meanwhile");
    ASSERT_TRUE(waitUntil([&] { return store->toast().has_value(); }));

    EXPECT_EQ(store->toast()->text, "Could not remove that tab");
    // Only the removal is undone: the tab is back, and so is nothing else.
    EXPECT_EQ(store->noteById("a")->summaries.size(), 1);
    EXPECT_EQ(store->noteById("a")->content, QString("Typed meanwhile"));
    // The clock has not moved, so the typed text is still waiting to be saved. That pending save
    // must list the tab again, or sending it would remove the tab after all.
    ASSERT_TRUE(store->pendingSave("a").has_value());
    EXPECT_EQ(store->pendingSave("a")->content, QString("Typed meanwhile"));
    EXPECT_EQ(store->pendingSave("a")->summaries.size(), 1);
}
