#include "fault_injection_run.h"
#include "model/note_cache.h"
#include "platform/network_reachability.h"
#include "store_fixture.h"
#include "versioned_notes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpServer>
#include <QThreadPool>

#include <functional>

using namespace vesko;
using namespace vesko::test;

namespace {

// The store against notes with real versions: what it sends is what the service keeps, and a
// save on a version that moved on is refused with the service's copy.
class DurabilityTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        notes = std::make_unique<VersionedNotes>(service);
        notes->put(noteJson("a", "2026-03-01T10:00:00Z", "Alpha", { { "content", "Intro" } }));
        notes->put(noteJson("b", "2026-03-02T10:00:00Z", "Beta", { { "content", "Body" } }));
    }

    WorkspaceStore &started()
    {
        makeStore();
        run(store->sync());
        return *store;
    }

    QStringList toasts;
    void watchToasts()
    {
        QObject::connect(store.get(), &WorkspaceStore::toastChanged, [this] {
            if (store->toast())
                toasts.append(store->toast()->text);
        });
    }

    QList<RecordedRequest> saves() const { return requestsTo(service, "POST", "/api/notes"); }

    // What the edits waiting on disk hold: all that a process killed now leaves behind.
    QByteArray pendingOnDisk() const
    {
        QFile file(store->cache()->pendingFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Per unsent edit on disk, how many writes of unknown fate it keeps, fewest first.
    QList<qsizetype> copiesOnDisk() const
    {
        QList<qsizetype> copies;
        const QJsonArray edits
            = QJsonDocument::fromJson(pendingOnDisk()).object().value("edits").toArray();
        for (const QJsonValue &edit : edits)
            copies.append(edit.toObject().value("unconfirmed").toArray().size());
        std::sort(copies.begin(), copies.end());
        return copies;
    }

    QJsonObject edited(const QString &id, const QString &key, const QJsonValue &value)
    {
        QJsonObject note = notes->note(id);
        note.insert(key, value);
        return note;
    }

    std::unique_ptr<VersionedNotes> notes;
};

const QString kMerged
    = QStringLiteral("This note was also edited on another device. Changes merged.");

} // namespace

TEST_F(DurabilityTest, AFailedPassLeavesEveryBaseAsItWas)
{
    started();
    notes->put(edited("a", "title", "Alpha 2"));
    notes->put(edited("b", "title", "Beta 2"));
    // The first page arrives, the second fails.
    int pages = 0;
    service.on("GET", "/api/notes/changes", [&](const RecordedRequest &) {
        if (++pages == 1)
            return changesPage({ notes->note("a") }, {}, "page-2", true);
        return FakeReply::json(500, QJsonObject());
    });

    run(store->sync());

    EXPECT_EQ(store->serverBase().value("a").version, 1) << "page 1 moved no base";
    EXPECT_EQ(store->noteById("a")->title, "Alpha");
    EXPECT_EQ(store->cursor(), QString("2"));
}

TEST_F(DurabilityTest, AnotherDevicesVersionOfAnEditedNoteIsMergedNotOverwritten)
{
    started();
    watchToasts();
    store->updateNoteContent("a", "Mine");
    notes->put(edited("a", "title", "Their title"));

    run(store->sync());
    EXPECT_EQ(store->noteById("a")->content, QString("Mine")) << "the edit stays on screen";
    EXPECT_EQ(store->serverBase().value("a").version, 1) << "the edit was made on version 1";

    EXPECT_TRUE(run(store->flushPendingSave()));

    EXPECT_EQ(notes->note("a").value("title").toString(), "Their title");
    EXPECT_EQ(notes->note("a").value("content").toString(), "Mine");
    EXPECT_EQ(store->noteById("a")->title, "Their title");
    EXPECT_EQ(toasts, QStringList { kMerged }) << "another device did edit";
}

TEST_F(DurabilityTest, ASummaryWrittenWhileAnEditWaitsIsKeptWithTheEdit)
{
    started();
    watchToasts();
    store->updateNoteContent("a", "Typed meanwhile");
    QJsonObject regenerated
        = edited("a", "summaries",
                 QJsonArray { QJsonObject {
                     { "id", "s-1" }, { "templateName", "Brief" }, { "content", "Written" } } });
    notes->put(regenerated);

    store->applyServerNote(*Note::fromJson(notes->note("a")));

    EXPECT_EQ(store->serverBase().value("a").version, 1);
    ASSERT_EQ(store->noteById("a")->summaries.size(), 1);
    EXPECT_EQ(store->noteById("a")->content, QString("Typed meanwhile"));

    EXPECT_TRUE(run(store->flushPendingSave()));
    EXPECT_EQ(notes->note("a").value("content").toString(), "Typed meanwhile");
    EXPECT_EQ(notes->note("a").value("summaries").toArray().size(), 1);
    EXPECT_TRUE(toasts.isEmpty()) << "the summary came from this client's own request";
}

TEST_F(DurabilityTest, SavesOfOneNoteWaitForEachOther)
{
    started();
    watchToasts();
    notes->answerDelay = 400ms;
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::delayedAnswer
                                        : VersionedNotes::Fault::none;
    };
    store->updateNoteContent("a", "First");
    clock.advance(1000ms);
    ASSERT_TRUE(service.waitForRequests(int(service.requests().size()) + 1));
    // A second edit while the first save is still out: its debounce fires before the answer.
    store->updateNoteContent("a", "First and second");
    clock.advance(1000ms);

    ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); }));

    ASSERT_EQ(saves().size(), 2);
    EXPECT_EQ(saves().at(1).json().value("baseVersion").toInt(), 2)
        << "the second save went on the version the first returned";
    EXPECT_EQ(notes->conflicts(), 0);
    EXPECT_TRUE(toasts.isEmpty()) << "the user's own write is no conflict";
    EXPECT_EQ(notes->note("a").value("content").toString(), "First and second");
    EXPECT_EQ(store->saveStatus(), SaveStatus::saved);
}

TEST_F(DurabilityTest, EverySaveWaitingForTheSameNoteGetsItsTurn)
{
    started();
    notes->answerDelay = 300ms;
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::delayedAnswer
                                        : VersionedNotes::Fault::none;
    };
    store->updateNoteContent("a", "Once");
    // One save goes out; two more callers wait for it (a flush, a structural save of the same
    // note). The first confirms everything, and each waiter must still get its turn.
    std::vector<std::optional<bool>> results(3);
    const auto track = [](QCoro::Task<bool> task, std::optional<bool> *into) -> QCoro::Task<> {
        *into = co_await std::move(task);
    };
    auto first = track(store->flushPendingSave(), &results[0]);
    auto second = track(store->flushPendingSave(), &results[1]);
    auto third = track(store->saveNote(*store->noteById("a"), false), &results[2]);

    ASSERT_TRUE(waitUntil([&] {
        return results[0].has_value() && results[1].has_value() && results[2].has_value();
    })) << "a waiting save was never woken";
    EXPECT_EQ(results, (std::vector<std::optional<bool>> { true, true, true }));
    EXPECT_EQ(saves().size(), 1);
}

TEST_F(DurabilityTest, AConflictOnAStructuralSaveKeepsTheTextTypedMeanwhile)
{
    notes->put(edited("a", "actionItems",
                      QJsonArray { QJsonObject { { "id", "i-1" }, { "text", "Send notes" } } }));
    started();
    notes->put(edited("a", "title", "Their title"));
    notes->answerDelay = 300ms;
    notes->fault = [](const RecordedRequest &) { return VersionedNotes::Fault::delayedAnswer; };

    store->setActionItemDone("a", "i-1", true, std::nullopt, std::nullopt);
    ASSERT_TRUE(service.waitForRequests(int(service.requests().size()) + 1));
    store->updateNoteContent("a", "Typed while the tick was out");

    ASSERT_TRUE(run(store->flushPendingSave()));

    const QJsonObject kept = notes->note("a");
    EXPECT_EQ(kept.value("content").toString(), "Typed while the tick was out");
    EXPECT_TRUE(kept.value("actionItems").toArray().at(0).toObject().value("done").toBool());
    EXPECT_EQ(kept.value("title").toString(), "Their title");
    EXPECT_EQ(store->noteById("a")->content, QString("Typed while the tick was out"));
    EXPECT_TRUE(store->pendingSaves().isEmpty());
}

TEST_F(DurabilityTest, AStructuralEditWhoseSaveFailedIsNotUndoneBySync)
{
    notes->put(edited("a", "actionItems",
                      QJsonArray { QJsonObject { { "id", "i-1" }, { "text", "Send notes" } } }));
    started();
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::serverError
                                        : VersionedNotes::Fault::none;
    };
    store->setActionItemDone("a", "i-1", true, std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return store->inFlightSaves().isEmpty(); }));
    notes->put(edited("a", "title", "Their title"));
    notes->fault = {};

    run(store->sync()); // merges nothing over the edit, then sends it again

    ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); }));
    const QJsonObject kept = notes->note("a");
    EXPECT_TRUE(kept.value("actionItems").toArray().at(0).toObject().value("done").toBool());
    EXPECT_EQ(kept.value("title").toString(), "Their title");
}

TEST_F(DurabilityTest, AnAnswerLostOnTheWayIsNoConflictWithAnotherDevice)
{
    started();
    watchToasts();
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::dropAfterApply
                                        : VersionedNotes::Fault::none;
    };
    store->updateNoteContent("a", "Arrived, answer lost");
    EXPECT_FALSE(run(store->flushPendingSave()));
    notes->fault = {};
    store->updateNoteContent("a", "Arrived, answer lost, and more");

    EXPECT_TRUE(run(store->flushPendingSave()));

    EXPECT_EQ(notes->note("a").value("content").toString(), "Arrived, answer lost, and more");
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(DurabilityTest, APageOlderThanASaveDoesNotUndoIt)
{
    started();
    // A pass whose page was asked for before the save answered, and arrives after it.
    FakeReply late = changesPage({ notes->note("a") }, {}, "9", false);
    late.chunks.first().delay = 300ms;
    service.on("GET", "/api/notes/changes", late);
    store->syncNow();
    ASSERT_TRUE(waitUntil([&] { return store->isSyncing(); }));
    store->updateNoteContent("a", "Saved");
    ASSERT_TRUE(run(store->flushPendingSave()));
    ASSERT_TRUE(waitUntil([&] { return !store->isSyncing(); }));

    EXPECT_EQ(store->noteById("a")->content, QString("Saved"));
    EXPECT_EQ(store->serverBase().value("a").version, 2);
}

TEST_F(DurabilityTest, PendingEditsOutliveTheProcessAndAreSentAtTheNextStart)
{
    started();
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::dropBeforeApply
                                        : VersionedNotes::Fault::none;
    };
    store->updateNoteContent("a", "Typed before the crash");
    store->updateNoteTitle("b", "Renamed offline");
    EXPECT_FALSE(run(store->flushPendingSave()));
    clock.advance(1000ms);
    const QString cachePath = store->cache()->filePath();
    const QString pendingPath = store->cache()->pendingFilePath();
    // The process ends without another word: whatever reached the disk is all there is.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(pendingPath) && QFile::exists(cachePath); }));
    store.reset();

    NoteCache cache(user().id);
    const auto snapshot = run(cache.load());
    ASSERT_TRUE(snapshot.has_value());
    for (const CachedNote &cached : snapshot->notes) {
        const Note restored = cached.restoredNote();
        EXPECT_NE(restored.content, QString("Typed before the crash"))
            << "the cache holds the service's state, the edit lives apart";
        EXPECT_NE(restored.title, "Renamed offline");
    }

    // Meanwhile another device changed the first note.
    notes->fault = {};
    notes->put(edited("a", "title", "Their title"));
    makeStore();
    run(store->start());
    ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); }));

    EXPECT_EQ(notes->note("a").value("content").toString(), "Typed before the crash");
    EXPECT_EQ(notes->note("a").value("title").toString(), "Their title");
    EXPECT_EQ(notes->note("b").value("title").toString(), "Renamed offline");
    EXPECT_EQ(store->noteById("a")->content, QString("Typed before the crash"));
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(pendingPath); }))
        << "confirmed edits leave the file";
    store->teardown();
}

// A save's answer was lost and nothing showed yet whether it arrived when the process ended; the
// other device changed the line that save wrote. The next run still knows of that save: the line
// it wrote is kept beside theirs, and the user is told to check it instead of hearing of a merge.
TEST_F(DurabilityTest, AWriteOfUnknownFateOutlivesTheProcess)
{
    notes->put(edited("a", "content", "Agenda"));
    started();
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::dropAfterApply
                                        : VersionedNotes::Fault::dropBeforeApply;
    };
    store->updateNoteContent("a", "Agenda\nCall Bob");
    EXPECT_FALSE(run(store->flushPendingSave()));
    store->updateNoteContent("a", "Agenda\nCall Bob\nSend notes");
    ASSERT_TRUE(waitUntil([&] { return pendingOnDisk().contains("Send notes"); }));
    store->teardown();
    store.reset();

    notes->fault = {};
    notes->put(edited("a", "content", "Agenda\nCall Rob"));
    makeStore();
    watchToasts();
    run(store->start());
    ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); }));

    EXPECT_EQ(notes->note("a").value("content").toString(),
              "Agenda\nCall Rob\nCall Bob\nSend notes");
    EXPECT_EQ(toasts,
              QStringList { "This note was also edited on another device. It is not known "
                            "whether an earlier save of yours arrived, so both versions "
                            "were kept where that matters: the text (1 line to check)." });
    store->teardown();
}

TEST_F(DurabilityTest, AClosedWindowKeepsAnEditItCouldNotSend)
{
    started();
    service.on("POST", "/api/notes", FakeReply::json(503, QJsonObject()));
    store->updateNoteTitle("a", "Unsent at close");
    EXPECT_FALSE(run(store->flushPendingSave()));
    store.reset(); // the window's store goes with its view

    makeStore();
    service.on("GET", "/api/notes/changes", changesPage({}, {}, "c", false));
    run(store->start());

    EXPECT_EQ(store->noteById("a")->title, "Unsent at close");
    EXPECT_TRUE(store->pendingSave("a").has_value());
    store->teardown();
}

TEST_F(DurabilityTest, AQuitThatCouldNotSendItsEditSendsItAtTheNextStart)
{
    // The quit's bounded wait runs out on a service that never answers; or the quit happens
    // offline, where every request fails at once.
    for (const VersionedNotes::Fault fault :
         { VersionedNotes::Fault::stallBeforeApply, VersionedNotes::Fault::dropBeforeApply }) {
        SCOPED_TRACE(int(fault));
        notes->fault = {};
        started();
        notes->fault = [fault](const RecordedRequest &request) {
            return request.method == "POST" ? fault : VersionedNotes::Fault::none;
        };
        store->updateNoteContent("a",
                                 QStringLiteral("Typed just before quitting %1").arg(int(fault)));
        EXPECT_FALSE(store->applicationWillTerminate(300ms));
        // The process ends right there: no destructor writes anything for it.
        store->teardown();
        store.reset();

        notes->fault = {};
        makeStore();
        run(store->start());
        ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); }));
        EXPECT_EQ(notes->note("a").value("content").toString(),
                  QStringLiteral("Typed just before quitting %1").arg(int(fault)));
        store->teardown();
        store.reset();
    }
}

TEST_F(DurabilityTest, StopCancelsARunningSyncAndNothingWritesTheCacheAfterwards)
{
    started();
    store->updateNoteTitle("a", "Leaving");
    service.on("GET", "/api/notes/changes", FakeReply::stall());
    store->syncNow();
    ASSERT_TRUE(waitUntil([&] { return store->isSyncing(); }));
    const QString cachePath = store->cache()->filePath();
    const QString pendingPath = store->cache()->pendingFilePath();

    run(store->stop());
    // Well before the request's own time-out: only a cancelled pass ends here.
    EXPECT_TRUE(waitUntil([&] { return !store->isSyncing(); })) << "the pass was cancelled";
    clock.advance(5000ms);
    QCoreApplication::processEvents();

    const auto cache = std::make_shared<NoteCache>(user().id);
    run(cache->load()); // the cache's worker has nothing left before this
    EXPECT_FALSE(QFile::exists(cachePath));
    // The edit never sent stays for the account's next sign-in, exactly as it was at the stop.
    const QList<NoteCache::PendingEdit> kept = run(cache->loadPending()).edits;
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first().note.title, "Leaving");
    EXPECT_TRUE(QFile::exists(pendingPath));
}

TEST_F(DurabilityTest, NoRouteToTheServiceIsOfflineAndTheNetworkComingBackSyncs)
{
    // A service whose port refuses connections for now.
    FakeService later;
    QTcpServer *listener = later.findChild<QTcpServer *>();
    ASSERT_NE(listener, nullptr);
    const quint16 port = later.port();
    listener->close();
    later.on("GET", "/api/notes/changes",
             changesPage({ noteJson("a", "2026-03-01T10:00:00Z") }, {}, "c-1", false));
    WorkspaceStore::Environment environment;
    environment.clock = &clock;
    environment.defaults = defaults.get();
    store = std::make_unique<WorkspaceStore>(
        user(), QStringLiteral("t"),
        APIConfiguration { QUrl(QString("http://127.0.0.1:%1").arg(port)) }, environment);
    NetworkReachability::setStateForTesting(NetworkReachability::State::Offline);

    run(store->start());
    EXPECT_TRUE(store->isOffline());

    // The service answers again, and the system reports the network back.
    ASSERT_TRUE(listener->listen(QHostAddress::LocalHost, port));
    NetworkReachability::setStateForTesting(NetworkReachability::State::Online);

    EXPECT_TRUE(waitUntil([&] { return !store->isOffline(); }))
        << "synced at once, not at the next poll";
    EXPECT_EQ(store->notes().size(), 1);
    NetworkReachability::setStateForTesting(NetworkReachability::State::Unknown);
    store->teardown();
}

TEST(FaultInjectionTest, EveryEditOfBothDevicesSurvivesAFailingService)
{
    // The suite's short run; bench/store/store_fault_bench makes the 1,000 edits.
    FaultRun run;
    run.edits = 150;
    const FaultRunResult result = runFaultInjection(run);
    std::printf("edits made %d, found %d; renames made %d, found %d; %d faults, %d conflicts, "
                "%d requests\n",
                result.editsMade, result.editsFound, result.renamesMade, result.renamesFound,
                result.faults, result.conflicts, result.requests);
    EXPECT_TRUE(result.settled) << result.unsettled.toStdString();
    EXPECT_EQ(result.editsMade, run.edits);
    EXPECT_EQ(result.editsFound, result.editsMade);
    EXPECT_EQ(result.renamesFound, result.renamesMade);
    EXPECT_GT(result.faults, 0);
}

// A save confirmed while a sync skipped its note moved the cursor past the service's newer
// copy; the cache written with that cursor must hold that copy, or a kill before the next write
// brings the older text back for good (and the next keystroke writes it over the confirmed one).
TEST_F(DurabilityTest, AConfirmedEditSurvivesAKillBeforeTheCacheCatchesUp)
{
    started();
    watchToasts();
    notes->answerDelay = 400ms;
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::delayedAnswer
                                        : VersionedNotes::Fault::none;
    };
    store->updateNoteContent("a", "Confirmed");
    store->requestFlushPendingSave();
    ASSERT_TRUE(waitUntil([&] { return saves().size() == 1; }));
    run(store->sync()); // lists the saved version, held back while the save is out
    clock.advance(800ms);
    NoteCache reader(user().id);
    ASSERT_TRUE(waitUntil([&] {
        const auto snapshot = run(reader.load());
        return snapshot && snapshot->cursor == store->cursor();
    }));
    ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); })); // the answer is in
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(store->cache()->pendingFilePath()); }));

    store->teardown(); // killed inside the cache's next debounce
    store.reset();
    notes->fault = {};
    makeStore();
    run(store->start());

    EXPECT_EQ(store->noteById("a")->content, QString("Confirmed"));
    store->updateNoteContent("a", "Confirmed, and more");
    ASSERT_TRUE(run(store->flushPendingSave()));
    EXPECT_EQ(notes->note("a").value("content").toString(), "Confirmed, and more");
    EXPECT_TRUE(toasts.isEmpty());
    store->teardown();
}

// An expired session tears the store down and its owner stops it: the edits it could not send
// stay in the account's own folder and go out at that account's next sign-in, to no other.
TEST_F(DurabilityTest, UnsentEditsOutliveAnExpiredSessionForTheirOwnAccountOnly)
{
    started();
    bool expired = false;
    store->onSignOutRequested = [&](bool sessionExpired) { expired = sessionExpired; };
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::unauthorized
                                        : VersionedNotes::Fault::none;
    };
    store->updateNoteTitle("a", "Typed as the session ran out");
    EXPECT_FALSE(run(store->flushPendingSave()));
    ASSERT_TRUE(expired);
    const qsizetype savesBefore = saves().size();
    const QString notesFile = store->cache()->filePath();
    const QString pendingFile = store->cache()->pendingFilePath();
    run(store->stop());
    store.reset();
    EXPECT_FALSE(QFile::exists(notesFile)) << "the service's notes leave with the account";
    EXPECT_TRUE(QFile::exists(pendingFile));
    notes->fault = {};

    VeskoUser other;
    other.id = QStringLiteral("u-2");
    other.email = QStringLiteral("grace@example.com");
    WorkspaceStore::Environment environment;
    environment.clock = &clock;
    environment.defaults = defaults.get();
    store = std::make_unique<WorkspaceStore>(other, QStringLiteral("t"),
                                             APIConfiguration { service.baseUrl() }, environment);
    run(store->start());
    EXPECT_TRUE(store->pendingSaves().isEmpty());
    EXPECT_EQ(saves().size(), savesBefore) << "another account sends nothing of it";
    store->teardown();
    store.reset();

    makeStore();
    run(store->start());
    ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); }));
    EXPECT_EQ(notes->note("a").value("title").toString(), "Typed as the session ran out");
    EXPECT_EQ(WorkspaceStore::unsentEditsMessage(1),
              "An edit of one note could not be sent. It is kept on this computer and sent when "
              "you sign in to this account again.");
    store->teardown();
}

// A note deleted on one device and saved again from another comes back numbered from 1: a page
// asked for after the version held was known cannot be stale, so the lower version is the new
// copy (the stale page racing a save is the test above).
TEST_F(DurabilityTest, ANoteMadeAnewAtALowerVersionIsTaken)
{
    notes->put(edited("a", "content", "Second"));
    notes->put(edited("a", "content", "Third")); // version 3
    started();
    ASSERT_EQ(store->noteById("a")->version, 3);

    notes->recreate(noteJson("a", "2026-03-01T10:00:00Z", "Alpha", { { "content", "Made anew" } }));
    service.on("GET", "/api/notes/changes", changesPage({ notes->note("a") }, {}, "10", false));
    run(store->sync());

    EXPECT_EQ(store->noteById("a")->content, QString("Made anew"));
    EXPECT_EQ(store->noteById("a")->version, 1);
    store->updateNoteContent("a", "Made anew, edited");
    EXPECT_TRUE(run(store->flushPendingSave()));
    EXPECT_EQ(notes->note("a").value("content").toString(), "Made anew, edited");
    EXPECT_EQ(notes->conflicts(), 0);
}

// A note made anew on another device while an edit of the old one waited: the edit goes onto
// the new copy, and the user hears what was kept of which.
TEST_F(DurabilityTest, AnEditPutOnANoteMadeAnewIsTold)
{
    notes->put(edited("a", "content", "Second"));
    notes->put(edited("a", "content", "Third")); // version 3
    started();
    watchToasts();
    store->updateNoteContent("a", "Third, mine");

    notes->recreate(noteJson("a", "2026-03-01T10:00:00Z", "Alpha", { { "content", "Made anew" } }));
    service.on("GET", "/api/notes/changes", changesPage({ notes->note("a") }, {}, "10", false));
    run(store->sync());
    EXPECT_TRUE(run(store->flushPendingSave()));

    EXPECT_EQ(notes->note("a").value("content").toString(), "Third, mine");
    EXPECT_EQ(toasts,
              QStringList { "This note was also edited on another device. Where you both changed "
                            "the same lines, your version was kept: the text (1 of their lines "
                            "not kept)." });
}

// The cached notes and the edits left on disk are read before the first note shows: a note the
// user edits during start-up already holds the edit from the disk.
TEST_F(DurabilityTest, AnEditMadeDuringStartUpKeepsTheEditFromTheDisk)
{
    started();
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::dropBeforeApply
                                        : VersionedNotes::Fault::none;
    };
    store->updateNoteTitle("a", "Renamed last time");
    EXPECT_FALSE(run(store->flushPendingSave()));
    clock.advance(800ms);
    const QString cacheFile = store->cache()->filePath();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(cacheFile); }));
    store->teardown();
    store.reset();
    notes->fault = {};

    makeStore();
    bool typed = false;
    QObject::connect(store.get(), &WorkspaceStore::notesChanged, [&] {
        if (!typed && store->noteById("a")) {
            typed = true;
            store->updateNoteContent("a", "Typed while starting");
        }
    });
    run(store->start());
    ASSERT_TRUE(typed);
    ASSERT_TRUE(run(store->flushPendingSave()));

    EXPECT_EQ(notes->note("a").value("title").toString(), "Renamed last time");
    EXPECT_EQ(notes->note("a").value("content").toString(), "Typed while starting");
    store->teardown();
}

// Two devices wrote into the same text: where they touched different lines, both are kept and
// "Changes merged" is true; only where both changed the same lines does this side's win, and
// the toast says so.
TEST_F(DurabilityTest, BothDevicesLinesAreMergedAndOverlapsAreToldApart)
{
    struct Case
    {
        const char *name;
        const char *mine;
        const char *theirs;
        const char *kept;
        QString toast;
    };
    const Case cases[] = {
        { "different lines", "one\ntwo\nthree, mine", "one, theirs\ntwo\nthree",
          "one, theirs\ntwo\nthree, mine", kMerged },
        { "both appended", "one\ntwo\nthree\nmine", "one\ntwo\nthree\ntheirs",
          "one\ntwo\nthree\ntheirs\nmine", kMerged },
        { "neighbouring lines", "one\ntwo, mine\nthree", "one\ntwo\nthree, theirs",
          "one\ntwo, mine\nthree, theirs", kMerged },
        { "the same line", "one\ntwo, mine\nthree", "one\ntwo, theirs\nthree",
          "one\ntwo, mine\nthree",
          "This note was also edited on another device. Where you both changed the same lines, "
          "your version was kept: the text (1 of their lines not kept)." },
        // Their deletion is not applied to a line we edited, and the user hears of it.
        { "a line they deleted and we edited", "one\ntwo, mine\nthree", "one\nthree",
          "one\ntwo, mine\nthree",
          "This note was also edited on another device. Where you both changed the same lines, "
          "your version was kept: the text." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notes->put(edited("a", "content", "one\ntwo\nthree"));
        started();
        watchToasts();
        notes->put(edited("a", "content", QString::fromUtf8(c.theirs)));
        store->updateNoteContent("a", QString::fromUtf8(c.mine));

        EXPECT_TRUE(run(store->flushPendingSave()));

        EXPECT_EQ(notes->note("a").value("content").toString(), QString::fromUtf8(c.kept));
        EXPECT_EQ(store->noteById("a")->content, QString::fromUtf8(c.kept));
        EXPECT_EQ(toasts, QStringList { c.toast });
        toasts.clear();
        store->teardown();
        store.reset();
    }
}

TEST(FaultInjectionTest, EveryEditSurvivesKillsEveryFiftyEdits)
{
    // The suite's short run; `store_fault_bench --restarts` makes ten seeds of 500 edits.
    FaultRun run;
    run.edits = 150;
    run.restartEvery = 50;
    const FaultRunResult result = runFaultInjection(run);
    std::printf("%d restarts: edits made %d, found %d; renames made %d, found %d\n",
                result.restarts, result.editsMade, result.editsFound, result.renamesMade,
                result.renamesFound);
    EXPECT_TRUE(result.settled) << result.unsettled.toStdString();
    EXPECT_EQ(result.restarts, 3);
    EXPECT_EQ(result.editsFound, result.editsMade);
    EXPECT_EQ(result.renamesFound, result.renamesMade);
}

TEST(FaultInjectionTest, LinesAppendedOnTwoDevicesAreAllKept)
{
    // Both devices append to the same notes' text, under faults: appends meet at one place,
    // which is no overlap, so nothing is lost and nobody is told of lines not kept. Where a
    // save's answer was lost and nothing shows whether it arrived, the user is told which lines
    // to check.
    FaultRun run;
    run.edits = 150;
    run.secondDeviceAppends = true;
    run.secondDeviceEvery = 2;
    const FaultRunResult result = runFaultInjection(run);
    EXPECT_TRUE(result.settled) << result.unsettled.toStdString();
    EXPECT_EQ(result.editsFound, result.editsMade);
    EXPECT_EQ(result.renamesFound, result.renamesMade);
    EXPECT_EQ(result.doubled, 0);
    for (const QString &toast : result.toasts.keys()) {
        EXPECT_TRUE(toast == kMerged || toast.contains("lines to check")
                    || toast.contains("1 line to check"))
            << toast.toStdString();
    }
}

TEST(FaultInjectionTest, LinesEditedOnOneDeviceWhileTheOtherAppendsAreAllKept)
{
    // The other device edits lines this one appended, under faults: an edited line and the
    // line appended after it are neighbours, no overlap; `store_fault_bench --editing` makes
    // ten seeds at three fault rates. A line is there twice (as written and as edited) only
    // where nothing showed whether the save that wrote it arrived, and the user was told.
    FaultRun run;
    run.edits = 150;
    run.faultRate = 0.3;
    run.secondDeviceEditsLines = true;
    run.secondDeviceEvery = 2;
    const FaultRunResult result = runFaultInjection(run);
    EXPECT_TRUE(result.settled) << result.unsettled.toStdString();
    EXPECT_EQ(result.editsFound, result.editsMade) << result.missing.join(' ').toStdString();
    EXPECT_EQ(result.renamesFound, result.renamesMade) << result.missing.join(' ').toStdString();
    EXPECT_LE(result.doubled, result.linesToCheck);
}

TEST(FaultInjectionTest, LinesShortenedSplitOrDeletedAreKeptOnceOrTold)
{
    // One side takes away what was made while the other edits, under faults, the lines of a save
    // whose answer was lost first; `store_fault_bench --shortening`, `--deleting`, `--mixed` and
    // `--moving-here` make ten seeds at three fault rates. A token is there once, or gone where a
    // side removed it; what went otherwise the toasts named, in lines, and every count a toast
    // gave holds for the merge it speaks of.
    struct Case
    {
        const char *name;
        bool hereShortensAndSplits;
        bool secondDeviceDeletesLines;
        double hereMoves = 0;
        double secondDeviceMoves = 0;
    };
    for (const Case &each :
         { Case { "this computer shortens and splits", true, false },
           Case { "the other device deletes", false, true },
           Case { "both move lines about, the other device deletes", false, true, 0.35, 0.25 } }) {
        SCOPED_TRACE(each.name);
        FaultRun run;
        run.edits = 150;
        run.faultRate = 0.3;
        run.hereShortensAndSplits = each.hereShortensAndSplits;
        run.secondDeviceDeletesLines = each.secondDeviceDeletesLines;
        run.hereMoves = each.hereMoves;
        run.secondDeviceMoves = each.secondDeviceMoves;
        run.secondDeviceEvery = 2;
        const FaultRunResult result = runFaultInjection(run);
        std::printf("%s: tokens made %d + %d; doubled %d, lost %d, resurrected %d lines; told not "
                    "kept %d, to check %d, deleted yet back %d\n",
                    each.name, result.tokensHere.made, result.tokensThere.made, result.doubledLines,
                    result.lostLines, result.resurrectedLines, result.linesReported,
                    result.linesToCheck, result.linesBack);
        EXPECT_TRUE(result.settled) << result.unsettled.toStdString();
        if (each.hereShortensAndSplits) {
            EXPECT_GT(result.shortened, 0);
            EXPECT_GT(result.split, 0);
        }
        if (each.secondDeviceDeletesLines) {
            EXPECT_GT(result.theirDeletions, 0);
        }
        if (each.hereMoves > 0) {
            EXPECT_GT(result.hereMoved, 0);
            EXPECT_GT(result.theirMoves, 0);
        }
        EXPECT_GT(result.lostAnswerLinesTaken, 0) << "the run never met the sequence it is for";
        EXPECT_EQ(result.untoldDoubled, 0);
        EXPECT_EQ(result.untoldLost, 0);
        EXPECT_EQ(result.untoldResurrected, 0);
        EXPECT_EQ(result.falseClaims, 0) << result.falseClaimTexts.join(u'\n').toStdString();
    }
}

// A save reached the service but its answer was lost; the other device then wrote into the
// note, and this one typed on. The lines of the lost answer's write are on the service already:
// they are never added a second time, also when the other device changed them since.
TEST_F(DurabilityTest, LinesOfASaveWhoseAnswerWasLostAreNotWrittenTwice)
{
    struct Case
    {
        const char *name;
        const char *theirs; // the other device's text, made on our first write
        const char *kept;
    };
    const Case cases[] = {
        { "they appended", "Start\nA here\nC there", "Start\nA here\nC there\nB here" },
        { "they edited our line", "Start\nA here, seen there",
          "Start\nA here, seen there\nB here" },
        { "they edited our line and appended", "Start\nA here, seen\nC there",
          "Start\nA here, seen\nC there\nB here" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notes->put(edited("a", "content", "Start"));
        started();
        watchToasts();
        notes->fault = [](const RecordedRequest &request) {
            return request.method == "POST" ? VersionedNotes::Fault::dropAfterApply
                                            : VersionedNotes::Fault::none;
        };
        store->updateNoteContent("a", "Start\nA here");
        EXPECT_FALSE(run(store->flushPendingSave()));
        notes->fault = {};
        ASSERT_EQ(notes->note("a").value("content").toString(), "Start\nA here");
        notes->put(edited("a", "content", QString::fromUtf8(c.theirs)));
        store->updateNoteContent("a", "Start\nA here\nB here");

        EXPECT_TRUE(run(store->flushPendingSave()));

        EXPECT_EQ(notes->note("a").value("content").toString(), QString::fromUtf8(c.kept));
        EXPECT_EQ(toasts, QStringList { kMerged });
        toasts.clear();
        store->teardown();
        store.reset();
    }
}

// The save whose answer was lost is followed by a long run of saves that failed: dropped on the
// way (each of unknown fate until the service's copies disprove it) or never out of the machine.
// It is still the one the service holds, and its line, edited there since, is not added again.
TEST_F(DurabilityTest, ALostAnswerIsFoundBehindManyFailedSaves)
{
    for (const bool offline : { false, true }) {
        SCOPED_TRACE(offline ? "offline" : "dropped");
        notes = std::make_unique<VersionedNotes>(service);
        notes->put(noteJson("a", "2026-03-01T10:00:00Z", "Alpha", { { "content", "Start" } }));
        started();
        watchToasts();
        notes->fault = [](const RecordedRequest &request) {
            return request.method == "POST" ? VersionedNotes::Fault::dropAfterApply
                                            : VersionedNotes::Fault::none;
        };
        QString typed = "Start\nA here";
        store->updateNoteContent("a", typed);
        EXPECT_FALSE(run(store->flushPendingSave()));
        notes->fault = [](const RecordedRequest &request) {
            return request.method == "POST" ? VersionedNotes::Fault::dropBeforeApply
                                            : VersionedNotes::Fault::none;
        };
        service.setRefusingConnections(offline);
        for (int i = 0; i < 40; ++i) {
            typed += QStringLiteral("\nx%1").arg(i);
            store->updateNoteContent("a", typed);
            EXPECT_FALSE(run(store->flushPendingSave()));
        }
        service.setRefusingConnections(false);
        notes->fault = {};
        notes->put(edited("a", "content", "Start\nA here, seen there"));
        store->updateNoteContent("a", typed + "\nB here");

        EXPECT_TRUE(run(store->flushPendingSave()));

        EXPECT_EQ(notes->note("a").value("content").toString(),
                  QString(typed + "\nB here").replace("A here", "A here, seen there"));
        EXPECT_EQ(toasts, QStringList { kMerged });
        toasts.clear();
        store->teardown();
        store.reset();
    }
}

// Two devices tick neighbouring checklist items: both ticks stay, in the text and in the items.
TEST_F(DurabilityTest, NeighbouringItemsTickedOnTwoDevicesAreBothTicked)
{
    const auto item = [](const char *id, const char *text, bool done) {
        return QJsonObject { { "id", id }, { "text", text }, { "done", done } };
    };
    QJsonObject note
        = edited("a", "content", "- [ ] Send the deck\n- [ ] Book room\n- [ ] Call Ada");
    note.insert("actionItems",
                QJsonArray { item("i-1", "Send the deck", false), item("i-2", "Book room", false),
                             item("i-3", "Call Ada", false) });
    notes->put(note);
    started();
    watchToasts();
    note = notes->note("a");
    note.insert("content", "- [ ] Send the deck\n- [x] Book room\n- [ ] Call Ada");
    note.insert("actionItems",
                QJsonArray { item("i-1", "Send the deck", false), item("i-2", "Book room", true),
                             item("i-3", "Call Ada", false) });
    notes->put(note);

    store->setActionItemDone("a", "i-1", true, std::nullopt, std::nullopt);
    ASSERT_TRUE(
        waitUntil([&] { return notes->conflicts() == 1 && store->inFlightSaves().isEmpty(); }));

    const QJsonObject kept = notes->note("a");
    EXPECT_EQ(kept.value("content").toString(),
              "- [x] Send the deck\n- [x] Book room\n- [ ] Call Ada");
    const QJsonArray items = kept.value("actionItems").toArray();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items.at(0).toObject().value("done").toBool());
    EXPECT_TRUE(items.at(1).toObject().value("done").toBool());
    EXPECT_FALSE(items.at(2).toObject().value("done").toBool());
    EXPECT_EQ(toasts, QStringList { kMerged });
}

// A summary tab edited here while the other device edited the same tab or another: each tab's
// text is merged as the note's text is, by the tab's id, and the toast names a tab only where
// both changed the same lines.
TEST_F(DurabilityTest, SummaryTabsOfBothDevicesAreMergedTabByTab)
{
    const auto tab = [](const char *id, const char *name, const char *content) {
        return QJsonObject { { "id", id },
                             { "templateId", "t" },
                             { "templateName", name },
                             { "content", content },
                             { "createdAt", "2026-03-01T10:00:00Z" } };
    };
    struct Case
    {
        const char *name;
        QJsonArray theirs;
        QJsonArray kept;
        QString toast;
    };
    const Case cases[] = {
        { "a bullet added there",
          { tab("s-1", "Notes", "- one\n- two\n- three"), tab("s-2", "Plan", "- ship") },
          { tab("s-1", "Notes", "- one, mine\n- two\n- three"), tab("s-2", "Plan", "- ship") },
          kMerged },
        { "another tab edited there",
          { tab("s-1", "Notes", "- one\n- two"), tab("s-2", "Plan", "- ship\n- test") },
          { tab("s-1", "Notes", "- one, mine\n- two"), tab("s-2", "Plan", "- ship\n- test") },
          kMerged },
        { "a tab added there",
          { tab("s-1", "Notes", "- one\n- two"), tab("s-2", "Plan", "- ship"),
            tab("s-3", "Risks", "- none") },
          { tab("s-1", "Notes", "- one, mine\n- two"), tab("s-2", "Plan", "- ship"),
            tab("s-3", "Risks", "- none") },
          kMerged },
        { "the same bullet edited there",
          { tab("s-1", "Notes", "- one, theirs\n- two\n- three"), tab("s-2", "Plan", "- ship") },
          { tab("s-1", "Notes", "- one, mine\n- two\n- three"), tab("s-2", "Plan", "- ship") },
          QString::fromUtf8("This note was also edited on another device. Where you both "
                            "changed the same lines, your version was kept: the summary "
                            "\u201cNotes\u201d (1 of their lines not kept).") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notes->put(edited(
            "a", "summaries",
            QJsonArray { tab("s-1", "Notes", "- one\n- two"), tab("s-2", "Plan", "- ship") }));
        started();
        watchToasts();
        notes->put(edited("a", "summaries", c.theirs));
        store->updateSummaryContent("a", "s-1", "- one, mine\n- two");

        EXPECT_TRUE(run(store->flushPendingSave()));

        EXPECT_EQ(notes->note("a").value("summaries").toArray(), c.kept);
        EXPECT_EQ(toasts, QStringList { c.toast });
        toasts.clear();
        store->teardown();
        store.reset();
    }
}

// A long note's merge runs off the window's thread: its result is the same, and an edit typed
// while the merge runs is kept, merged again with the service's copy.
TEST_F(DurabilityTest, ALongNoteIsMergedAndAnEditTypedMeanwhileIsKept)
{
    QStringList lines;
    for (int i = 0; i < 10000; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    notes->put(edited("a", "content", lines.join(u'\n')));
    started();
    watchToasts();
    QStringList theirs = lines;
    theirs[10] += QStringLiteral(", theirs");
    notes->put(edited("a", "content", theirs.join(u'\n')));
    QStringList mine = lines;
    mine[2000] += QStringLiteral(", mine");
    store->updateNoteContent("a", mine.join(u'\n'));
    // Typed once the service has refused the first save, while its answer is merged on a
    // worker.
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        if (notes->conflicts() == 0 || QThreadPool::globalInstance()->activeThreadCount() == 0)
            return;
        typing.stop();
        QStringList more = mine;
        more.append(QStringLiteral("typed meanwhile"));
        store->updateNoteContent("a", more.join(u'\n'));
    });
    typing.start(0);

    EXPECT_TRUE(run(store->flushPendingSave()));
    EXPECT_TRUE(run(store->flushPendingSave()));

    QStringList kept = theirs;
    kept[2000] += QStringLiteral(", mine");
    kept.append(QStringLiteral("typed meanwhile"));
    EXPECT_EQ(notes->note("a").value("content").toString(), kept.join(u'\n'));
    EXPECT_EQ(toasts, QStringList { kMerged });
}

// A save still out when the process ends, by a quit whose wait ran out or by a kill, is found at
// the next start as a write of unknown fate: where the service holds it, it is our own copy, not
// another device's, and what was typed after it goes on top of it once, with nothing to tell.
TEST_F(DurabilityTest, ASaveStillOutWhenTheProcessEndsIsNoOtherDevice)
{
    using Fault = VersionedNotes::Fault;
    struct Case
    {
        const char *name;
        Fault fault; // what became of the save at the service
        bool typedOn;
        bool killed; // else the quit's bounded wait runs out
    };
    const Case cases[] = {
        { "arrived, quit", Fault::stallAfterApply, false, false },
        { "arrived, typed on, quit", Fault::stallAfterApply, true, false },
        { "arrived, typed on, killed", Fault::stallAfterApply, true, true },
        { "arrived, killed", Fault::stallAfterApply, false, true },
        { "not arrived, typed on, quit", Fault::stallBeforeApply, true, false },
        { "not arrived, typed on, killed", Fault::stallBeforeApply, true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notes = std::make_unique<VersionedNotes>(service);
        notes->put(noteJson("a", "2026-03-01T10:00:00Z", "Alpha", { { "content", "Agenda" } }));
        started();
        notes->fault = [&](const RecordedRequest &request) {
            return request.method == "POST" ? c.fault : Fault::none;
        };
        const qsizetype sent = saves().size();
        store->updateNoteContent("a", "Agenda\nCall Bob");
        store->requestFlushPendingSave();
        ASSERT_TRUE(waitUntil([&] { return saves().size() > sent; }));
        QString typed = "Agenda\nCall Bob";
        if (c.typedOn) {
            typed = "Agenda\nCall Bob about budget";
            store->updateNoteContent("a", typed);
        }
        if (c.killed) {
            // Killed once the typing reached the disk: what is there is all there is.
            ASSERT_TRUE(waitUntil(
                [&] { return pendingOnDisk().contains(typed.section(u'\n', -1).toUtf8()); }));
        } else {
            EXPECT_FALSE(store->applicationWillTerminate(200ms));
        }
        store->teardown();
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The process is gone, and its request with it (left alone, the network layer of this
        // one test process would send it again on a new connection).
        clock.advance(std::chrono::seconds(31));
        ASSERT_TRUE(service.waitForNoConnections());

        notes->fault = {};
        makeStore();
        watchToasts();
        run(store->start());
        ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); }));

        EXPECT_EQ(notes->note("a").value("content").toString(), typed);
        EXPECT_EQ(store->noteById("a")->content, typed);
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
        toasts.clear();
        store->teardown();
        store.reset();
    }
}

// Saves that fail because nothing could leave the machine (the service's port is closed, as
// without a network) are no writes of unknown fate: what the other device changed meanwhile is
// merged as it is, with nothing to check.
TEST_F(DurabilityTest, SavesThatNeverLeftAreNoWritesOfUnknownFate)
{
    struct Case
    {
        const char *name;
        QList<std::pair<const char *, const char *>> theirs; // field, value, one save each
        const char *content;
        const char *title;
    };
    const Case cases[] = {
        { "they edit a line twice",
          { { "content", "Agenda\nBudget, draft" }, { "content", "Agenda\nBudget approved" } },
          "Agenda\nBudget approved\nCall Bob about budget",
          "Alpha" },
        { "they rename the note twice",
          { { "title", "Alpha, draft" }, { "title", "Alpha approved" } },
          "Agenda\nBudget\nCall Bob about budget",
          "Alpha approved" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notes = std::make_unique<VersionedNotes>(service);
        notes->put(
            noteJson("a", "2026-03-01T10:00:00Z", "Alpha", { { "content", "Agenda\nBudget" } }));
        started();
        watchToasts();
        const qsizetype sent = saves().size();
        service.setRefusingConnections(true);
        for (const char *text : { "Agenda\nBudget\nCall", "Agenda\nBudget\nCall Bob",
                                  "Agenda\nBudget\nCall Bob about budget" }) {
            store->updateNoteContent("a", QString::fromUtf8(text));
            EXPECT_FALSE(run(store->flushPendingSave()));
        }
        EXPECT_TRUE(store->isOffline());
        EXPECT_EQ(saves().size(), sent);
        // On disk the edit waits, and no write of it is recorded as possibly arrived.
        EXPECT_TRUE(waitUntil(
            [&] {
                const QByteArray held = pendingOnDisk();
                return held.contains("Call Bob about budget") && !held.contains("\"unconfirmed\"");
            },
            5s));
        service.setRefusingConnections(false);
        for (const auto &[field, value] : c.theirs)
            notes->put(edited("a", QString::fromUtf8(field), QString::fromUtf8(value)));

        EXPECT_TRUE(run(store->flushPendingSave()));

        EXPECT_EQ(notes->note("a").value("content").toString(), QString::fromUtf8(c.content));
        EXPECT_EQ(notes->note("a").value("title").toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(toasts, QStringList { kMerged });
        toasts.clear();
        store->teardown();
        store.reset();
    }
}

// The copy of the service that proves a write arrived is kept with the edit across a restart:
// the next start merges on that write, not beside it.
TEST_F(DurabilityTest, TheCopyThatProvesAWriteOutlivesTheProcess)
{
    notes->put(edited("a", "content", "Agenda"));
    started();
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::dropAfterApply
                                        : VersionedNotes::Fault::none;
    };
    store->updateNoteContent("a", "Agenda\nCall Bob");
    EXPECT_FALSE(run(store->flushPendingSave())); // and the service read after it
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::dropBeforeApply
                                        : VersionedNotes::Fault::none;
    };
    store->updateNoteContent("a", "Agenda\nCall Bob\nSend notes");
    ASSERT_TRUE(waitUntil([&] { return pendingOnDisk().contains("Send notes"); }));
    store->teardown();
    store.reset();

    notes->fault = {};
    notes->put(edited("a", "content", "Agenda\nCall Rob"));
    makeStore();
    watchToasts();
    run(store->start());
    ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); }));

    EXPECT_EQ(notes->note("a").value("content").toString(), "Agenda\nCall Rob\nSend notes");
    EXPECT_EQ(toasts, QStringList { kMerged });
    store->teardown();
}

// A save's answer is lost while a read of the service is on its way; that read was asked for
// before the write and cannot tell whether it arrived. Another read follows it, and tells.
TEST_F(DurabilityTest, AReadUnderWayWhenAnAnswerIsLostIsFollowedByAnother)
{
    using Fault = VersionedNotes::Fault;
    notes->put(edited("a", "content", "Agenda"));
    started();
    watchToasts();
    bool holdFeed = true;
    Fault save = Fault::dropAfterApply;
    notes->fault = [&](const RecordedRequest &request) {
        if (request.method == "POST")
            return save;
        return std::exchange(holdFeed, false) ? Fault::heldAnswer : Fault::none;
    };
    store->syncNow();
    ASSERT_TRUE(waitUntil([&] { return notes->isHolding(); }));
    store->updateNoteContent("a", "Agenda\nCall Bob");
    EXPECT_FALSE(run(store->flushPendingSave()));
    // What the pass sends again at its end is turned down: only a read can tell.
    save = Fault::refused;
    notes->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !store->isSyncing(); }));
    notes->fault = {};
    notes->put(edited("a", "content", "Agenda\nCall Rob"));
    store->updateNoteContent("a", "Agenda\nCall Bob\nSend notes");

    EXPECT_TRUE(run(store->flushPendingSave()));

    EXPECT_EQ(notes->note("a").value("content").toString(), "Agenda\nCall Rob\nSend notes");
    EXPECT_EQ(toasts, QStringList { kMerged });
}

// A summary written while an edit waits is merged into it; where it is not known whether an
// earlier save of that edit arrived, the user hears what could not be decided.
TEST_F(DurabilityTest, ASummaryMergedOntoWritesOfUnknownFateSaysWhatItCouldNotDecide)
{
    notes->put(edited("a", "content", "Agenda"));
    notes->put(edited(
        "a", "transcript",
        QJsonArray { QJsonObject { { "speakerId", "s1" }, { "text", "Hello" }, { "start", 0 } } }));
    started();
    watchToasts();
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::dropAfterApply
                                        : VersionedNotes::Fault::dropBeforeApply;
    };
    store->updateNoteContent("a", "Agenda\nCall Bob");
    EXPECT_FALSE(run(store->flushPendingSave()));
    notes->fault = {};
    // The other device edits the line; the summary is then written on the service's copy.
    notes->put(edited("a", "content", "Agenda\nCall Rob"));
    service.on("POST", "/api/notes/a/regenerate", [&](const RecordedRequest &) {
        notes->put(edited("a", "summary", "Written"));
        return FakeReply::json(200, QJsonObject { { "note", notes->note("a") } });
    });
    // The flush before the summary is turned down: the edit stays unsaved.
    service.on("POST", "/api/notes",
               FakeReply::json(400, QJsonObject { { "success", false }, { "error", "No" } }));
    store->updateNoteContent("a", "Agenda\nCall Bob\nSend notes");

    run(store->generateDefaultSummary(*store->noteById("a")));

    EXPECT_EQ(store->noteById("a")->content, QString("Agenda\nCall Rob\nCall Bob\nSend notes"));
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.last(),
              "Summary generated. It is not known whether an earlier save of yours arrived, so "
              "both versions were kept where that matters: the text (1 line to check).");
}

// A save is confirmed and the process is killed before the notes file caught up, and the next
// start cannot reach the service: the saved copy is still what the note shows and what the next
// save is made on, or our own write would meet us as another device's.
TEST_F(DurabilityTest, ASavedCopyOutlivesAKillThatTheNextStartCannotMakeUpFor)
{
    notes->put(edited("a", "content", "Agenda"));
    started();
    clock.advance(800ms); // the notes file holds the service's copy
    NoteCache reader(user().id);
    ASSERT_TRUE(waitUntil([&] {
        const auto snapshot = run(reader.load());
        return snapshot && snapshot->cursor == store->cursor();
    }));
    store->updateNoteContent("a", "Agenda\nCall Bob");
    ASSERT_TRUE(run(store->flushPendingSave()));
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(store->cache()->pendingFilePath()); }));
    store->teardown(); // killed inside the cache's next debounce
    store.reset();

    service.setRefusingConnections(true);
    makeStore();
    watchToasts();
    run(store->start());
    ASSERT_TRUE(store->noteById("a"));
    EXPECT_EQ(store->noteById("a")->content, QString("Agenda\nCall Bob"));
    store->updateNoteContent("a", "Agenda\nCall Bob\nSend notes");
    service.setRefusingConnections(false);

    ASSERT_TRUE(run(store->flushPendingSave()));
    EXPECT_EQ(notes->note("a").value("content").toString(), "Agenda\nCall Bob\nSend notes");
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
    store->teardown();
}

// Tries of one write that may each have reached the service (the connection dropped before the
// answer; a gateway's 504 without the service's word) are one write of unknown fate: the file of
// unsent edits holds one copy of it however often it was sent, is not written again for a try,
// and grows only with another write.
TEST_F(DurabilityTest, TheFileOfUnsentEditsGrowsWithWhatIsUnsentNotWithTries)
{
    for (const VersionedNotes::Fault fault :
         { VersionedNotes::Fault::dropBeforeApply, VersionedNotes::Fault::gatewayTimeout }) {
        SCOPED_TRACE(fault == VersionedNotes::Fault::dropBeforeApply ? "dropped" : "504");
        notes = std::make_unique<VersionedNotes>(service);
        notes->put(noteJson("a", "2026-03-01T10:00:00Z", "Alpha", { { "content", "Intro" } }));
        notes->put(noteJson("b", "2026-03-02T10:00:00Z", "Beta", { { "content", "Body" } }));
        started();
        watchToasts();
        notes->fault = [&](const RecordedRequest &request) {
            return request.method == "POST" ? fault : VersionedNotes::Fault::none;
        };
        store->updateNoteContent("a", "Intro\nTyped once");
        store->updateNoteTitle("b", "Renamed once");
        EXPECT_FALSE(run(store->flushPendingSave()));
        ASSERT_TRUE(waitUntil([&] { return copiesOnDisk() == QList<qsizetype> { 1, 1 }; }));
        const QFileInfo file(store->cache()->pendingFilePath());
        const qint64 size = file.size();
        const QDateTime written = file.lastModified();

        for (int i = 0; i < 39; ++i)
            EXPECT_FALSE(run(store->flushPendingSave()));

        EXPECT_EQ(copiesOnDisk(), (QList<qsizetype> { 1, 1 }));
        EXPECT_EQ(QFileInfo(file.filePath()).size(), size);
        EXPECT_EQ(QFileInfo(file.filePath()).lastModified(), written) << "written again";
        store->updateNoteContent("a", "Intro\nTyped twice");
        EXPECT_FALSE(run(store->flushPendingSave()));
        EXPECT_TRUE(waitUntil([&] { return copiesOnDisk() == QList<qsizetype> { 1, 2 }; }));

        notes->fault = {};
        EXPECT_TRUE(run(store->flushPendingSave()));
        EXPECT_EQ(notes->note("a").value("content").toString(), "Intro\nTyped twice");
        EXPECT_EQ(notes->note("b").value("title").toString(), "Renamed once");
        EXPECT_TRUE(waitUntil([&] { return !QFile::exists(file.filePath()); }));
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
        store->teardown();
        store.reset();
    }
}

// A file of unsent edits that holds a copy of one write per try (as an earlier version wrote
// it) is read as one write: it shrinks at the next write of the file, and the edit still reaches
// the service.
TEST_F(DurabilityTest, AFileHoldingACopyPerTryIsReadAsOneWrite)
{
    started();
    watchToasts();
    notes->fault = [](const RecordedRequest &request) {
        return request.method == "POST" ? VersionedNotes::Fault::dropBeforeApply
                                        : VersionedNotes::Fault::none;
    };
    store->updateNoteContent("a", "Intro\nTyped once");
    EXPECT_FALSE(run(store->flushPendingSave()));
    ASSERT_TRUE(waitUntil([&] { return copiesOnDisk() == QList<qsizetype> { 1 }; }));
    const QString path = store->cache()->pendingFilePath();
    store->teardown();
    store.reset();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonArray edits = root.value("edits").toArray();
        QJsonObject edit = edits.at(0).toObject();
        const QJsonValue write = edit.value("unconfirmed").toArray().at(0);
        edit.insert("unconfirmed", QJsonArray { write, write, write });
        edits.replace(0, edit);
        root.insert("edits", edits);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(root).toJson());
    }

    makeStore();
    watchToasts();
    run(store->start());
    store->updateNoteContent("a", "Intro\nTyped twice");
    EXPECT_FALSE(run(store->flushPendingSave()));
    EXPECT_TRUE(waitUntil([&] { return copiesOnDisk() == QList<qsizetype> { 2 }; }))
        << pendingOnDisk().toStdString();

    notes->fault = {};
    EXPECT_TRUE(run(store->flushPendingSave()));
    EXPECT_EQ(notes->note("a").value("content").toString(), "Intro\nTyped twice");
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(path); }));
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
}

// A summary written while an edit waited is common ground with the service, as the edit's base
// is, also after the edit failed to leave and the app quit: the next start merges the edit onto
// it and takes nothing of it, nor the user's own later edit of it, for another device's.
TEST_F(DurabilityTest, ASummaryWrittenWhileAnEditWaitsIsCommonGroundAfterARestart)
{
    started();
    watchToasts();
    store->updateNoteContent("a", "Typed meanwhile");
    notes->put(
        edited("a", "summaries",
               QJsonArray { QJsonObject {
                   { "id", "s-1" }, { "templateName", "Brief" }, { "content", "Written" } } }));
    run(store->applyServerNote(*Note::fromJson(notes->note("a"))));
    service.setRefusingConnections(true);
    store->updateSummaryContent("a", "s-1", "Written, and edited here");
    EXPECT_FALSE(run(store->flushPendingSave()));
    ASSERT_TRUE(waitUntil([&] { return pendingOnDisk().contains("edited here"); }));
    store->teardown();
    store.reset();

    service.setRefusingConnections(false);
    makeStore();
    watchToasts();
    run(store->start());
    ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); }));

    EXPECT_EQ(notes->note("a").value("content").toString(), "Typed meanwhile");
    const QJsonArray tabs = notes->note("a").value("summaries").toArray();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs.first().toObject().value("content").toString(), "Written, and edited here");
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
    store->teardown();
}

// The disk refuses the file of unsent edits: a save goes out all the same (the service is then
// the only place an edit can outlive this run), and nothing tells the user an edit it could not
// send is kept on this computer until the file is written again.
TEST_F(DurabilityTest, AnEditTheDiskCannotKeepIsSentAndNotSaidToBeKept)
{
    started();
    const QString path = store->cache()->pendingFilePath();
    ASSERT_TRUE(QDir().mkpath(path)) << "a folder where the file goes: no write of it succeeds";

    store->updateNoteContent("a", "Typed on a full disk");
    EXPECT_TRUE(run(store->flushPendingSave()));
    EXPECT_EQ(notes->note("a").value("content").toString(), "Typed on a full disk");

    service.setRefusingConnections(true);
    store->updateNoteContent("a", "Typed offline on a full disk");
    EXPECT_FALSE(run(store->flushPendingSave()));
    EXPECT_FALSE(store->arePendingEditsOnDisk());
    EXPECT_EQ(WorkspaceStore::unsentEditsMessage(1, store->arePendingEditsOnDisk()),
              "An edit of one note could not be sent, and this computer could not keep it "
              "either.");

    ASSERT_TRUE(QDir(path).removeRecursively());
    store->updateNoteContent("a", "Typed offline, the disk free again");
    EXPECT_TRUE(waitUntil([&] { return pendingOnDisk().contains("free again"); }));
    EXPECT_TRUE(store->arePendingEditsOnDisk());
    store->teardown();
}

namespace {

// Three notes with an unsent edit each, left on disk by a store that went, while another device
// saved each note anew; the next start of this device meets a file of unsent edits damaged from
// outside (spoilt in place, or cut short).
class DamagedPendingFileTest : public DurabilityTest
{
protected:
    const QStringList ids { "a", "b", "c" };
    const QStringList titles { "Alpha", "Beta", "Gamma" };
    static QString was() { return QStringLiteral("Agenda\nBook the room"); }
    static QString theirs() { return QStringLiteral("Agenda\nBook the big room"); }
    QString typed(int i) const { return was() + QStringLiteral("\nCall Bob about ") + titles[i]; }

    // How a note stands at the service after the next start.
    enum class Outcome {
        merged, // the edit met their change on its base: both kept, line by line
        bothKept, // the edit came back without its base: every line of both, once
        theirs, // the edit could not be read: the service keeps what the other device saved
    };
    void expectAtTheService(int i, Outcome outcome)
    {
        SCOPED_TRACE(titles[i].toStdString());
        const QString held = notes->note(ids[i]).value("content").toString();
        switch (outcome) {
        case Outcome::merged:
            EXPECT_EQ(held, theirs() + QStringLiteral("\nCall Bob about ") + titles[i]);
            break;
        case Outcome::bothKept: {
            QStringList lines = held.split(u'\n');
            lines.sort();
            EXPECT_EQ(lines,
                      (QStringList { "Agenda", "Book the big room", "Book the room",
                                     "Call Bob about " + titles[i] }))
                << held.toStdString();
            break;
        }
        case Outcome::theirs:
            EXPECT_EQ(held, theirs());
            break;
        }
    }

    bool refuseSaves = false;

    void SetUp() override
    {
        DurabilityTest::SetUp();
        serveAfresh();
    }

    // The service as the case begins: the three notes as they were, and saves refused at will.
    void serveAfresh()
    {
        notes = std::make_unique<VersionedNotes>(service);
        for (int i = 0; i < 3; ++i)
            notes->put(noteJson(ids[i], QStringLiteral("2026-03-0%1T10:00:00Z").arg(i + 1),
                                titles[i], { { "content", was() } }));
        notes->fault = [this](const RecordedRequest &request) {
            return refuseSaves && request.method == "POST" ? VersionedNotes::Fault::refused
                                                           : VersionedNotes::Fault::none;
        };
    }

    // The next case of a table: this device goes, and so does the file set aside.
    void startOver()
    {
        store->teardown();
        store.reset();
        for (const QString &path : setAside())
            QFile::remove(path);
        toasts.clear();
        serveAfresh();
    }

    void anotherDeviceSaves(const QString &id, const QString &text)
    {
        VeskoUser other = user();
        other.id = QStringLiteral("u-1-other-device"); // a cache folder of its own
        WorkspaceStore::Environment environment;
        environment.clock = &clock;
        environment.defaults = defaults.get();
        environment.calendar.timeZone = QTimeZone::utc();
        WorkspaceStore there(other, QStringLiteral("token"), APIConfiguration { service.baseUrl() },
                             environment);
        run(there.sync());
        there.updateNoteContent(id, text);
        EXPECT_TRUE(run(there.flushPendingSave()));
        there.teardown();
    }

    // The file of unsent edits as the store left it, the notes file holding what the other
    // device saved (the newest copies the service sent while the edits waited).
    QByteArray leaveEdits()
    {
        started();
        refuseSaves = true;
        for (int i = 0; i < 3; ++i)
            store->updateNoteContent(ids[i], typed(i));
        EXPECT_FALSE(run(store->flushPendingSave()));
        refuseSaves = false;
        for (int i = 0; i < 3; ++i)
            anotherDeviceSaves(ids[i], theirs());
        refuseSaves = true;
        run(store->sync());
        clock.advance(800ms);
        NoteCache reader(user().id);
        EXPECT_TRUE(waitUntil([&] {
            const auto snapshot = run(reader.load());
            return snapshot && snapshot->notes.size() == 3
                && std::all_of(snapshot->notes.cbegin(), snapshot->notes.cend(),
                               [](const CachedNote &cached) { return cached.version == 2; });
        }));
        pendingPath = store->cache()->pendingFilePath();
        EXPECT_TRUE(waitUntil([&] {
            const QByteArray file = pendingOnDisk();
            return file.contains("Call Bob about Alpha") && file.contains("Call Bob about Beta")
                && file.contains("Call Bob about Gamma");
        }));
        store->teardown();
        store.reset();
        refuseSaves = false;
        QFile file(pendingPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void replacePendingFile(const QByteArray &bytes)
    {
        QFile file(pendingPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Starts this device again and waits until every edit it could read is at the service and
    // the toasts of those saves have gone.
    void startAgain()
    {
        makeStore();
        watchToasts();
        run(store->start());
        ASSERT_TRUE(waitUntil([&] { return store->pendingSaves().isEmpty(); }));
        clock.advance(3s);
        QCoreApplication::processEvents();
    }

    // Where the damaged file was moved.
    QStringList setAside() const
    {
        QStringList paths;
        const QString folder = QFileInfo(pendingPath).path();
        for (const QString &name : QDir(folder).entryList({ "pending.json.damaged-*" }))
            paths.append(folder + u'/' + name);
        return paths;
    }

    static QByteArray contentsOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What the user was told of the damaged file.
    QStringList notices() const
    {
        QStringList said;
        for (const QString &toast : toasts) {
            if (toast.contains(QStringLiteral("The damaged file")))
                said.append(toast);
        }
        return said;
    }

    void TearDown() override
    {
        if (store)
            store->teardown();
        DurabilityTest::TearDown();
    }

    QString pendingPath;
};

const QString kBothKept = QStringLiteral(
    "The copy this edit was made on could not be read on this computer, so both versions were "
    "kept where they differ: the text (3 lines to check).");

} // namespace

// One record of the file of unsent edits spoilt in a way that keeps the file valid JSON: the
// file is set aside whole at once and never written over; every edit whose own record reads
// reaches the service, also where the copies it was made on are what was spoilt (then both
// versions are kept where they differ, and said so); the user is told once which note's edit was
// not sent and where the file is.
TEST_F(DamagedPendingFileTest, ARecordThatDoesNotReadCostsOnlyItselfAndIsNeverWrittenOver)
{
    // The records are in no particular order: each is found by its note.
    const auto recordOf = [&](QJsonArray &records, int i, const auto &change) {
        for (qsizetype k = 0; k < records.size(); ++k) {
            QJsonObject record = records.at(k).toObject();
            const QJsonValue id
                = record.value("note").toObject().value("note").toObject().value("id");
            if (id != ids[i])
                continue;
            change(record);
            records.replace(k, record);
            return;
        }
        ADD_FAILURE() << "no record of " << ids[i].toStdString();
    };
    const auto renamed = [](QJsonObject &object, const QString &from, const QString &to) {
        object.insert(to, object.take(from));
    };
    const auto inCopy = [](QJsonObject &record, const QString &copy, const auto &change) {
        QJsonObject cached = record.value(copy).toObject();
        change(cached);
        record.insert(copy, cached);
    };
    const QString unsentBeta
        = QStringLiteral("An unsent edit of \u201cBeta\u201d could not be read, so it was not "
                         "sent.");
    const QString partOfIt = QStringLiteral("Part of the file of unsent edits could not be read, "
                                            "but every edit in it could, and is sent.");
    const struct
    {
        const char *name;
        std::function<void(QJsonArray &)> spoil;
        Outcome beta;
        Outcome gamma;
        QString told; // before where the file is kept
        QString toldWhenGammaIsFirst = told; // in the order of the file
    } cases[] = {
        { "a letter of the key of its edit",
          [&](QJsonArray &r) {
              recordOf(r, 1, [&](QJsonObject &o) { renamed(o, "note", "nOte"); });
          },
          Outcome::theirs, Outcome::merged, unsentBeta },
        { "a letter of its note's id key",
          [&](QJsonArray &r) {
              recordOf(r, 1, [&](QJsonObject &o) {
                  inCopy(o, "note", [&](QJsonObject &cached) {
                      QJsonObject note = cached.value("note").toObject();
                      renamed(note, "id", "iD");
                      cached.insert("note", note);
                  });
              });
          },
          Outcome::theirs, Outcome::merged, unsentBeta },
        { "its note's version as text",
          [&](QJsonArray &r) {
              recordOf(r, 1, [&](QJsonObject &o) {
                  inCopy(o, "note", [](QJsonObject &cached) { cached.insert("version", "1"); });
              });
          },
          Outcome::theirs, Outcome::merged, unsentBeta },
        { "no edit in it",
          [&](QJsonArray &r) { recordOf(r, 1, [](QJsonObject &o) { o.remove("note"); }); },
          Outcome::theirs, Outcome::merged, unsentBeta },
        { "two records' notes without an id",
          [&](QJsonArray &r) {
              for (const int i : { 1, 2 }) {
                  recordOf(r, i, [&](QJsonObject &o) {
                      inCopy(o, "note", [](QJsonObject &cached) {
                          QJsonObject note = cached.value("note").toObject();
                          note.remove("id");
                          cached.insert("note", note);
                      });
                  });
              }
          },
          Outcome::theirs, Outcome::theirs,
          QStringLiteral("Unsent edits of \u201cBeta\u201d and \u201cGamma\u201d could not be "
                         "read, so they were not sent."),
          QStringLiteral("Unsent edits of \u201cGamma\u201d and \u201cBeta\u201d could not be "
                         "read, so they were not sent.") },
        { "a letter of the key of its base",
          [&](QJsonArray &r) {
              recordOf(r, 1, [&](QJsonObject &o) { renamed(o, "base", "bAse"); });
          },
          Outcome::bothKept, Outcome::merged, partOfIt },
        { "a letter of its base's version key",
          [&](QJsonArray &r) {
              recordOf(r, 1, [&](QJsonObject &o) {
                  inCopy(o, "base",
                         [&](QJsonObject &cached) { renamed(cached, "version", "versiom"); });
              });
          },
          Outcome::bothKept, Outcome::merged, partOfIt },
        { "its base as text",
          [&](QJsonArray &r) {
              recordOf(r, 1, [](QJsonObject &o) { o.insert("base", "Agenda"); });
          },
          Outcome::bothKept, Outcome::merged, partOfIt },
        { "its seen copies as one object",
          [&](QJsonArray &r) {
              recordOf(r, 1,
                       [](QJsonObject &o) { o.insert("seen", o.value("seen").toArray().first()); });
          },
          Outcome::bothKept, Outcome::merged, partOfIt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray whole = leaveEdits();
        QJsonObject root = QJsonDocument::fromJson(whole).object();
        QJsonArray records = root.value("edits").toArray();
        ASSERT_EQ(records.size(), 3);
        for (const QJsonValue &record : std::as_const(records))
            ASSERT_TRUE(record.toObject().value("seen").isArray()) << whole.toStdString();
        c.spoil(records);
        root.insert("edits", records);
        const QByteArray spoilt = QJsonDocument(root).toJson(QJsonDocument::Compact);
        replacePendingFile(spoilt);

        startAgain();

        expectAtTheService(0, Outcome::merged);
        expectAtTheService(1, c.beta);
        expectAtTheService(2, c.gamma);
        const QStringList aside = setAside();
        EXPECT_EQ(aside.size(), 1);
        const QString movedTo = aside.value(0);
        EXPECT_EQ(contentsOf(movedTo), spoilt) << "the spoilt file as it was";
        const bool gammaFirst
            = spoilt.indexOf("Call Bob about Gamma") < spoilt.indexOf("Call Bob about Beta");
        EXPECT_EQ(notices(),
                  QStringList { (gammaFirst ? c.toldWhenGammaIsFirst : c.told)
                                + QStringLiteral(" The damaged file is kept at ") + movedTo
                                + u'.' });
        EXPECT_EQ(toasts.count(kBothKept), c.beta == Outcome::bothKept ? 1 : 0)
            << toasts.join(u'|').toStdString();
        EXPECT_TRUE(store->toast() && store->toast()->markedError);
        EXPECT_TRUE(waitUntil([&] { return !QFile::exists(pendingPath); }))
            << "every edit read is sent, and the file of unsent edits empty";

        startOver();
    }
}

// The file of unsent edits cut short (written whole and renamed into place, then cut from
// outside): every edit whole before the cut reaches the service, also one whose copies the cut
// took (where it meets their change, both versions are then kept and said so); the damaged file
// is moved aside as it was, and the user is told once which edit could not be read, by the title
// the record or the notes file still gives, and where the file is.
TEST_F(DamagedPendingFileTest, AFileCutShortCostsOnlyWhatTheCutReached)
{
    // Where the parts of a record stand in the file.
    struct Record
    {
        int note = -1;
        qsizetype from = 0;
        qsizetype idEnd = 0; // just past its note's id
        qsizetype typedAt = 0; // the text typed into it
        qsizetype baseFrom = 0;
        qsizetype to = 0; // just past its closing brace
    };
    const auto recordsOf = [&](const QByteArray &file) {
        QList<Record> records;
        for (int i = 0; i < 3; ++i) {
            Record record;
            record.note = i;
            record.typedAt = file.indexOf(("Call Bob about " + titles[i]).toUtf8());
            record.from = file.lastIndexOf("{\"note\":{\"note\":{", record.typedAt);
            record.idEnd = file.indexOf(("\"id\":\"" + ids[i] + "\"").toUtf8(), record.from)
                + ids[i].size() + 7;
            record.baseFrom = file.indexOf(",\"base\":", record.typedAt);
            records.append(record);
        }
        std::sort(records.begin(), records.end(),
                  [](const Record &x, const Record &y) { return x.from < y.from; });
        for (qsizetype k = 0; k < records.size(); ++k)
            records[k].to = k + 1 < records.size() ? records[k + 1].from - 1
                                                   : file.lastIndexOf("],\"savedAt\"");
        return records;
    };
    const QString brokenOff = QStringLiteral("The file of unsent edits is damaged part-way, so "
                                             "edits after the damage may be missing.");
    const auto unsent = [](const QString &named) {
        return QStringLiteral("An unsent edit of %1 could not be read, so it was not sent. Edits "
                              "after the damage may be missing too.")
            .arg(named);
    };
    const auto titled = [&](const Record &record) {
        return QStringLiteral("\u201c%1\u201d").arg(titles[record.note]);
    };
    const struct
    {
        const char *name;
        std::function<qsizetype(const QList<Record> &)> cut;
        Outcome outcomes[3]; // of the records in the order of the file
        std::function<QString(const QList<Record> &)> told;
    } cases[] = {
        { "inside the first record's base copy",
          [](const QList<Record> &r) { return r[0].baseFrom + 30; },
          { Outcome::bothKept, Outcome::theirs, Outcome::theirs },
          [&](const QList<Record> &) { return brokenOff; } },
        { "inside the second record's note, past its id",
          [](const QList<Record> &r) { return r[1].idEnd + 2; },
          { Outcome::merged, Outcome::theirs, Outcome::theirs },
          // The title comes from the notes file.
          [&](const QList<Record> &r) { return unsent(titled(r[1])); } },
        { "inside the second record, before its note's id",
          [](const QList<Record> &r) { return r[1].from + 20; },
          { Outcome::merged, Outcome::theirs, Outcome::theirs },
          [&](const QList<Record> &) { return unsent(QStringLiteral("a note")); } },
        { "just past the second record",
          [](const QList<Record> &r) { return r[1].to; },
          { Outcome::merged, Outcome::merged, Outcome::theirs },
          [&](const QList<Record> &) { return brokenOff; } },
        { "inside the last record's base copy",
          [](const QList<Record> &r) { return r[2].baseFrom + 30; },
          { Outcome::merged, Outcome::merged, Outcome::bothKept },
          [&](const QList<Record> &) { return brokenOff; } },
        { "inside the text typed into the last record",
          [](const QList<Record> &r) { return r[2].typedAt + 5; },
          { Outcome::merged, Outcome::merged, Outcome::theirs },
          [&](const QList<Record> &r) { return unsent(titled(r[2])); } },
        { "at its first byte",
          [](const QList<Record> &) { return qsizetype(0); },
          { Outcome::theirs, Outcome::theirs, Outcome::theirs },
          [&](const QList<Record> &) {
              return QStringLiteral("The file of unsent edits could not be read, so edits in it "
                                    "may be missing.");
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray whole = leaveEdits();
        const QList<Record> records = recordsOf(whole);
        ASSERT_TRUE(std::all_of(records.cbegin(), records.cend(), [](const Record &record) {
            return record.from >= 0 && record.from < record.idEnd && record.idEnd < record.typedAt
                && record.typedAt < record.baseFrom && record.baseFrom < record.to;
        })) << whole.toStdString();
        const QByteArray cut = whole.left(c.cut(records));
        replacePendingFile(cut);

        startAgain();

        for (qsizetype k = 0; k < records.size(); ++k)
            expectAtTheService(records[k].note, c.outcomes[k]);
        const QStringList aside = setAside();
        EXPECT_EQ(aside.size(), 1);
        const QString movedTo = aside.value(0);
        EXPECT_EQ(contentsOf(movedTo), cut) << "the damaged file as it was";
        EXPECT_EQ(notices(),
                  QStringList { c.told(records) + QStringLiteral(" The damaged file is kept at ")
                                + movedTo + u'.' });
        const int keptBoth
            = int(std::count(std::begin(c.outcomes), std::end(c.outcomes), Outcome::bothKept));
        EXPECT_EQ(toasts.count(kBothKept), keptBoth) << toasts.join(u'|').toStdString();
        EXPECT_TRUE(waitUntil([&] { return !QFile::exists(pendingPath); }))
            << "every edit read is sent, and the file of unsent edits empty";

        startOver();
    }
}

// An edit that came back without the copies it was made on, and could not be sent then, is still
// such an edit after the next quit: at the start after that it keeps both sides where they differ
// (the notes file's copy of the note is what the other device saved, no base of the edit), and the
// damaged file is not told of again.
TEST_F(DamagedPendingFileTest, AnEditBackWithoutItsCopiesStaysSoUntilItIsSent)
{
    const QByteArray whole = leaveEdits();
    int last = 0;
    for (int i = 1; i < 3; ++i) {
        if (whole.indexOf(("Call Bob about " + titles[i]).toUtf8())
            > whole.indexOf(("Call Bob about " + titles[last]).toUtf8()))
            last = i;
    }
    const qsizetype base
        = whole.indexOf(",\"base\":", whole.indexOf(("Call Bob about " + titles[last]).toUtf8()));
    ASSERT_GT(base, 0);
    replacePendingFile(whole.left(base + 30));

    service.setRefusingConnections(true);
    makeStore();
    watchToasts();
    run(store->start());
    EXPECT_EQ(notices().size(), 1) << toasts.join(u'|').toStdString();
    ASSERT_TRUE(waitUntil([&] { return pendingOnDisk().contains("\"copiesLost\":true"); }));
    store->teardown();
    store.reset();

    service.setRefusingConnections(false);
    startAgain();
    for (int i = 0; i < 3; ++i)
        expectAtTheService(i, i == last ? Outcome::bothKept : Outcome::merged);
    EXPECT_EQ(toasts.count(kBothKept), 1) << toasts.join(u'|').toStdString();
    EXPECT_EQ(notices().size(), 1) << "told once";
    EXPECT_EQ(setAside().size(), 1);
}
