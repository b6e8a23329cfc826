#include "fault_injection_run.h"
#include "model/note_cache.h"
#include "platform/network_reachability.h"
#include "store_fixture.h"
#include "versioned_notes.h"

#include <QFile>
#include <QTcpServer>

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
    // A pass whose page was read before the save answered.
    const QJsonObject stale = notes->note("a");
    store->updateNoteContent("a", "Saved");
    ASSERT_TRUE(run(store->flushPendingSave()));
    service.on("GET", "/api/notes/changes", changesPage({ stale }, {}, "9", false));

    run(store->sync());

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
    EXPECT_FALSE(QFile::exists(pendingPath));
    EXPECT_TRUE(run(cache->loadPending()).isEmpty());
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
