#include "model/note_cache.h"
#include "store_fixture.h"
#include "versioned_notes.h"

#include <QFile>

using namespace vesko;
using namespace vesko::test;

namespace {

using Fault = VersionedNotes::Fault;

const QString kMerged
    = QStringLiteral("This note was also edited on another device. Changes merged.");

// The summaries the user can ask for while editing the note, as the notes reader asks for them.
enum class Request { generate, addTab, rewriteTab };
// What the user changes while the summary is being written.
enum class Edit { title, text, tick };
// What happens between the save of that edit and the summary's answer.
enum class Meanwhile { nothing, feedRead, anotherEditWaits };

const char *nameOf(Request request)
{
    switch (request) {
    case Request::generate:
        return "summary generated";
    case Request::addTab:
        return "tab added";
    case Request::rewriteTab:
        return "tab rewritten";
    }
    return "?";
}

const char *nameOf(Edit edit)
{
    switch (edit) {
    case Edit::title:
        return "renamed";
    case Edit::text:
        return "a line typed";
    case Edit::tick:
        return "an item ticked";
    }
    return "?";
}

const char *nameOf(Meanwhile meanwhile)
{
    switch (meanwhile) {
    case Meanwhile::nothing:
        return "answer right after the save";
    case Meanwhile::feedRead:
        return "change feed read before the answer";
    case Meanwhile::anotherEditWaits:
        return "another edit waiting when the answer comes";
    }
    return "?";
}

const NoteSummary *tabOf(const Note &note, const QString &id)
{
    for (const NoteSummary &tab : note.summaries) {
        if (tab.id == id)
            return &tab;
    }
    return nullptr;
}

// The service writes a summary while this computer edits the same note, and its answer reaches
// this computer only after newer copies did: the save of the edit, merged onto the summary, and
// perhaps a read of the change feed.
class AnsweredCopiesTest : public StoreTest
{
protected:
    void TearDown() override
    {
        if (store)
            store->teardown();
        StoreTest::TearDown();
    }

    // A fresh service holding note "a" at version 1, with a tab, an action item and a
    // transcript, and a store that read it.
    void startOver()
    {
        if (store) {
            run(store->cache()->clear());
            store->teardown();
            store.reset();
        }
        service.setRefusingConnections(false);
        toasts.clear();
        notes = std::make_unique<VersionedNotes>(service);
        notes->writesSummaries(service, "a");
        notes->put(
            noteJson("a", "2026-03-01T10:00:00Z", "Plan",
                     { { "content", "Agenda" },
                       { "summaries",
                         QJsonArray { QJsonObject { { "id", "s-0" },
                                                    { "templateId", "notes" },
                                                    { "templateName", "Notes" },
                                                    { "content", "Notes so far" } } } },
                       { "actionItems",
                         QJsonArray { QJsonObject {
                             { "id", "i-1" }, { "text", "Send the deck" }, { "done", false } } } },
                       { "transcript",
                         QJsonArray { QJsonObject {
                             { "speakerId", "s1" }, { "text", "Hello" }, { "start", 0 } } } } }));
        makeStore();
        watchToasts();
        run(store->sync());
    }

    void watchToasts()
    {
        QObject::connect(store.get(), &WorkspaceStore::toastChanged, [this] {
            if (store->toast())
                toasts.append(store->toast()->text);
        });
    }

    // Asks for the summary; its answer is held back until `releaseHeld()`.
    QCoro::Task<> ask(Request request)
    {
        notes->fault = [](const RecordedRequest &sent) {
            return sent.path.endsWith("/regenerate") ? Fault::heldAnswer : Fault::none;
        };
        if (request == Request::generate)
            return store->generateDefaultSummary(*store->noteById("a"));
        store->setTemplateGalleryIntent(
            request == Request::addTab
                ? TemplateGalleryIntent { TemplateGalleryIntent::Kind::append, std::nullopt,
                                          QStringLiteral("a") }
                : TemplateGalleryIntent { TemplateGalleryIntent::Kind::replace,
                                          QStringLiteral("s-0"), QStringLiteral("a") });
        return store->regenerateSummary("brief", "Brief");
    }

    static QString toastOf(Request request)
    {
        switch (request) {
        case Request::generate:
            return QStringLiteral("Summary generated");
        case Request::addTab:
            return QStringLiteral("Added a Brief tab");
        case Request::rewriteTab:
            return QStringLiteral("Summary rewritten as Brief");
        }
        return {};
    }

    // A typed line goes into a document the summary does not write: while the main summary is
    // rewritten, into the tab (a line typed into the note's text rewrites the main summary's
    // preview).
    void edit(Edit what, Request request)
    {
        switch (what) {
        case Edit::title:
            store->updateNoteTitle("a", "Plan for Friday");
            break;
        case Edit::text:
            if (request == Request::generate)
                store->updateSummaryContent("a", "s-0", "Notes so far\nTyped meanwhile");
            else
                store->updateNoteContent("a", "Agenda\nTyped meanwhile");
            break;
        case Edit::tick:
            store->setActionItemDone("a", "i-1", true, std::nullopt, std::nullopt);
            break;
        }
    }

    // What the note holds of the edits and of the summary, as text for a readable failure.
    static QStringList missing(const Note &note, Request request, Edit what, bool renamedAgain)
    {
        QStringList lacks;
        const QString title = renamedAgain ? QStringLiteral("Plan, moved to Monday")
            : what == Edit::title          ? QStringLiteral("Plan for Friday")
                                           : QStringLiteral("Plan");
        if (note.title != title)
            lacks.append("title " + title + " (holds " + note.title + ")");
        if (what == Edit::text) {
            const bool typed = request == Request::generate
                ? tabOf(note, "s-0")
                    && tabOf(note, "s-0")->content == "Notes so far\nTyped meanwhile"
                : note.content == QString("Agenda\nTyped meanwhile");
            if (!typed)
                lacks.append("the typed line");
        }
        if (what == Edit::tick && (note.actionItems.isEmpty() || !note.actionItems.first().done))
            lacks.append("the tick");
        switch (request) {
        case Request::generate:
            if (note.summary != "Summary from default-summary")
                lacks.append("the generated summary (holds " + note.summary + ")");
            break;
        case Request::addTab:
            if (note.summaries.size() != 2 || note.summaries.last().content != "Summary from brief")
                lacks.append("the added tab");
            break;
        case Request::rewriteTab:
            if (!tabOf(note, "s-0") || tabOf(note, "s-0")->content != "Summary from brief")
                lacks.append("the rewritten tab");
            break;
        }
        return lacks;
    }

    Note serviceCopy() const { return *Note::fromJson(notes->note("a")); }
    qint64 serviceVersion() const { return notes->note("a").value("version").toInt(); }

    // Once the cache holds what shows of note `id`, the app quits and starts again without the
    // service.
    void restartFromDisk(const QString &id = QStringLiteral("a"))
    {
        clock.advance(std::chrono::milliseconds(800));
        NoteCache reader(user().id);
        const std::optional<qint64> shown = store->noteById(id)->version;
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto snapshot = run(reader.load());
                if (!snapshot || snapshot->cursor != store->cursor())
                    return false;
                for (const CachedNote &cached : snapshot->notes) {
                    if (cached.restoredNote().id == id)
                        return cached.restoredNote().version == shown;
                }
                return false;
            },
            std::chrono::seconds(10)))
            << "the cache never caught up with what shows";
        store->teardown();
        store.reset();
        service.setRefusingConnections(true);
        makeStore();
        watchToasts();
        run(store->start());
        service.setRefusingConnections(false);
    }

    QStringList anotherDeviceToasts() const
    {
        QStringList named;
        for (const QString &toast : toasts) {
            if (toast.contains("another device"))
                named.append(toast);
        }
        return named;
    }

    std::unique_ptr<VersionedNotes> notes;
    QStringList toasts;
};

} // namespace

// Whatever the summary and whatever the edit, the summary's answer, older than the save merged
// onto it, takes nothing back: the note shows the edit and the summary at the service's version
// after the answer, after the next sync and after a restart from disk; the service holds both;
// the next edit goes out on that version; and no toast speaks of another device, since only
// this computer wrote.
TEST_F(AnsweredCopiesTest, ASummaryAnsweredAfterANewerSaveTakesNothingBack)
{
    for (const Request request : { Request::generate, Request::addTab, Request::rewriteTab }) {
        for (const Edit what : { Edit::title, Edit::text, Edit::tick }) {
            for (const Meanwhile meanwhile :
                 { Meanwhile::nothing, Meanwhile::feedRead, Meanwhile::anotherEditWaits }) {
                SCOPED_TRACE(std::string(nameOf(request)) + ", " + nameOf(what) + ", "
                             + nameOf(meanwhile));
                startOver();
                QCoro::Task<> asking = ask(request);
                ASSERT_TRUE(waitUntil([&] { return notes->isHolding(); }));
                ASSERT_EQ(serviceVersion(), 2) << "the summary is written";

                edit(what, request);
                ASSERT_TRUE(run(store->flushPendingSave()));
                ASSERT_EQ(serviceVersion(), 3) << "the edit is merged onto the summary";
                const int conflicts = notes->conflicts();
                const bool renamedAgain = meanwhile == Meanwhile::anotherEditWaits;
                if (meanwhile == Meanwhile::feedRead)
                    run(store->sync());
                if (renamedAgain)
                    store->updateNoteTitle("a", "Plan, moved to Monday");

                notes->releaseHeld();
                ASSERT_TRUE(waitUntil([&] { return !store->regenerating(); }));
                const Note answered = *store->noteById("a");
                EXPECT_EQ(missing(answered, request, what, renamedAgain), QStringList());
                EXPECT_EQ(answered.version, serviceVersion());
                EXPECT_EQ(store->serverBase().value("a").version, serviceVersion());
                ASSERT_FALSE(toasts.isEmpty());
                EXPECT_EQ(toasts.last(), toastOf(request)) << "nothing was dropped";

                if (renamedAgain) {
                    ASSERT_TRUE(run(store->flushPendingSave()));
                }
                run(store->sync());
                EXPECT_EQ(missing(*store->noteById("a"), request, what, renamedAgain),
                          QStringList())
                    << "after the next sync";
                EXPECT_EQ(missing(serviceCopy(), request, what, renamedAgain), QStringList())
                    << "at the service";

                restartFromDisk();
                ASSERT_TRUE(store->noteById("a"));
                EXPECT_EQ(missing(*store->noteById("a"), request, what, renamedAgain),
                          QStringList())
                    << "after a restart";
                EXPECT_EQ(store->noteById("a")->version, serviceVersion());

                store->updateNoteTitle("a", "Plan B");
                EXPECT_TRUE(run(store->flushPendingSave()));
                EXPECT_EQ(notes->conflicts(), conflicts) << "the next edit went on a stale base";
                EXPECT_EQ(notes->note("a").value("title").toString(), "Plan B");
                EXPECT_EQ(anotherDeviceToasts(), QStringList());
                run(std::move(asking));
            }
        }
    }
}

// Another device that edits while our summary is written is still named, also where it only
// changed what the summary wrote: the service counts one write more than ours.
TEST_F(AnsweredCopiesTest, AnotherDeviceEditingWhileASummaryIsWrittenIsStillNamed)
{
    const struct
    {
        const char *name;
        Request request;
        std::function<void(QJsonObject &)> theirEdit;
    } cases[] = {
        { "they rename it while a tab is added", Request::addTab,
          [](QJsonObject &note) { note.insert("title", "Their plan"); } },
        { "they edit the tab being rewritten, after it was", Request::rewriteTab,
          [](QJsonObject &note) {
              QJsonArray tabs = note.value("summaries").toArray();
              QJsonObject tab = tabs.at(0).toObject();
              tab.insert("content", "Summary from brief\nTheir line");
              tabs.replace(0, tab);
              note.insert("summaries", tabs);
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        QCoro::Task<> asking = ask(c.request);
        ASSERT_TRUE(waitUntil([&] { return notes->isHolding(); }));
        QJsonObject theirs = notes->note("a");
        c.theirEdit(theirs);
        notes->put(theirs);

        edit(Edit::tick, c.request);
        ASSERT_TRUE(run(store->flushPendingSave()));

        EXPECT_EQ(toasts, QStringList { kMerged });
        notes->releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return !store->regenerating(); }));
        const Note shown = *store->noteById("a");
        EXPECT_EQ(shown.version, serviceVersion());
        EXPECT_TRUE(shown.actionItems.first().done);
        EXPECT_EQ(shown.summaries, serviceCopy().summaries);
        EXPECT_EQ(shown.title, serviceCopy().title);
        run(std::move(asking));
    }
}

// The summary's answer comes while a rename made on the version before it waits, and after the
// change feed read a newer copy of another device: the added tab goes into the rename, and the
// newer copy stays what the cache holds beside a cursor that has passed it, until the rename is
// merged with it.
TEST_F(AnsweredCopiesTest, AnAnswerOlderThanACopyHeldApartGoesIntoTheEditAlone)
{
    startOver();
    QCoro::Task<> asking = ask(Request::addTab);
    ASSERT_TRUE(waitUntil([&] { return notes->isHolding(); }));
    store->updateNoteTitle("a", "Plan for Friday");
    QJsonObject theirs = notes->note("a");
    QJsonArray items = theirs.value("actionItems").toArray();
    QJsonObject item = items.at(0).toObject();
    item.insert("done", true);
    items.replace(0, item);
    theirs.insert("actionItems", items);
    notes->put(theirs);
    run(store->sync());

    notes->releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !store->regenerating(); }));
    const Note shown = *store->noteById("a");
    EXPECT_EQ(shown.title, "Plan for Friday");
    ASSERT_EQ(shown.summaries.size(), 2);
    EXPECT_FALSE(shown.actionItems.first().done) << "their copy waits for the rename's merge";
    EXPECT_EQ(toasts, QStringList { "Added a Brief tab" });
    clock.advance(std::chrono::milliseconds(800));
    NoteCache reader(user().id);
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto snapshot = run(reader.load());
            if (!snapshot || snapshot->cursor != store->cursor())
                return false;
            for (const CachedNote &cached : snapshot->notes) {
                if (cached.restoredNote().id == "a")
                    return cached.restoredNote().version == 3;
            }
            return false;
        },
        std::chrono::seconds(5)))
        << "the cache went back behind the copy its cursor passed";

    ASSERT_TRUE(run(store->flushPendingSave()));
    EXPECT_EQ(toasts.last(), kMerged) << "their tick is another device's";
    const Note saved = serviceCopy();
    EXPECT_EQ(saved.title, "Plan for Friday");
    EXPECT_EQ(saved.summaries.size(), 2);
    EXPECT_TRUE(saved.actionItems.first().done);
    EXPECT_EQ(store->noteById("a")->actionItems, saved.actionItems);
    run(std::move(asking));
}

// A summary whose answer was lost after the service wrote it is still this computer's own: the
// save that meets it names no other device. Once a copy of the service settled the note's base,
// a tab another device adds is theirs again.
TEST_F(AnsweredCopiesTest, ASummaryWhoseAnswerWasLostIsStillOurOwn)
{
    startOver();
    notes->fault = [](const RecordedRequest &sent) {
        return sent.path.endsWith("/regenerate") ? Fault::dropAfterApply : Fault::none;
    };
    store->setTemplateGalleryIntent(TemplateGalleryIntent { TemplateGalleryIntent::Kind::append,
                                                            std::nullopt, QStringLiteral("a") });
    run(store->regenerateSummary("brief", "Brief"));
    ASSERT_EQ(serviceVersion(), 2) << "the service wrote the tab";
    toasts.clear();

    store->updateNoteTitle("a", "Plan for Friday");
    ASSERT_TRUE(run(store->flushPendingSave()));
    EXPECT_EQ(toasts, QStringList());
    EXPECT_EQ(missing(*store->noteById("a"), Request::addTab, Edit::title, false), QStringList());
    EXPECT_EQ(missing(serviceCopy(), Request::addTab, Edit::title, false), QStringList());

    QJsonObject theirs = notes->note("a");
    QJsonArray tabs = theirs.value("summaries").toArray();
    tabs.append(QJsonObject { { "id", "s-theirs" },
                              { "templateId", "minutes" },
                              { "templateName", "Minutes" },
                              { "content", "Their minutes" } });
    theirs.insert("summaries", tabs);
    notes->put(theirs);
    edit(Edit::tick, Request::addTab);
    ASSERT_TRUE(run(store->flushPendingSave()));
    EXPECT_EQ(toasts, QStringList { kMerged });
    EXPECT_EQ(store->noteById("a")->summaries.size(), 3);
}

// A processed recording answered after the sync showed the note and the user renamed it: the
// answer, older than the rename, takes nothing back, and goes into a rename still waiting.
TEST_F(AnsweredCopiesTest, AProcessedRecordingAnsweredLateKeepsTheRename)
{
    const QString recording = path("meeting.m4a");
    {
        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really audio");
    }
    for (const Meanwhile meanwhile :
         { Meanwhile::nothing, Meanwhile::feedRead, Meanwhile::anotherEditWaits }) {
        SCOPED_TRACE(nameOf(meanwhile));
        startOver();
        notes->processesRecordings(service, [](const QString &id) {
            return noteJson(id, "2026-03-04T09:00:00Z", "Design review",
                            { { "content", "Minutes" } });
        });
        notes->fault = [](const RecordedRequest &sent) {
            return sent.path == "/api/notes/process" ? Fault::heldAnswer : Fault::none;
        };
        std::optional<UploadOutcome> outcome;
        store->uploadRecording(recording, 60, "tmpl-1", "Zoom", std::nullopt, std::nullopt, false,
                               [&](UploadOutcome value) { outcome = value; });
        const QString id = store->notes().first().id;
        ASSERT_TRUE(waitUntil([&] { return notes->isHolding(); }));
        run(store->sync());
        ASSERT_EQ(store->noteById(id)->status, Note::Status::ready);

        store->updateNoteTitle(id, "Design review, final");
        if (meanwhile != Meanwhile::anotherEditWaits) {
            ASSERT_TRUE(run(store->flushPendingSave()));
            ASSERT_EQ(notes->note(id).value("version").toInt(), 2);
        }
        if (meanwhile == Meanwhile::feedRead)
            run(store->sync());

        notes->releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(outcome, UploadOutcome::succeeded);
        EXPECT_EQ(store->noteById(id)->title, "Design review, final");
        EXPECT_EQ(store->noteById(id)->content, QString("Minutes"));
        ASSERT_TRUE(store->readyAlert());
        EXPECT_EQ(store->readyAlert()->title, "Design review, final") << "as the note shows";

        ASSERT_TRUE(run(store->flushPendingSave()));
        run(store->sync());
        EXPECT_EQ(store->noteById(id)->title, "Design review, final");
        EXPECT_EQ(notes->note(id).value("title").toString(), "Design review, final");
        EXPECT_EQ(store->noteById(id)->version, notes->note(id).value("version").toInt());
        restartFromDisk(id);
        ASSERT_TRUE(store->noteById(id));
        EXPECT_EQ(store->noteById(id)->title, "Design review, final");
        EXPECT_EQ(anotherDeviceToasts(), QStringList());
    }
}
