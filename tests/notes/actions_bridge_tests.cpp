#include "notes/editor_bridge.h"
#include "notes/note_document_model.h"
#include "notes/notes_top_bar_model.h"
#include "notes_test_support.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace vesko::test {
namespace {

class TopBarTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        storeWithNotes(QJsonArray {
            ownNote("n-1", "2026-03-04T10:00:00Z", "Team Sync",
                    { { "content", "## Agenda\n\n- [ ] Ship it" },
                      { "audioUrl", "/api/notes/n-1/audio" } }),
            ownNote("n-2", "2026-03-03T10:00:00Z", "Retro"),
        });
        bar.setStore(store.get());
    }

    QString readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    NotesTopBarModel bar;
};

TEST_F(TopBarTest, CopiesTheNoteAsMarkdownAndAsText)
{
    bar.copyMarkdown();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "# Team Sync\n\n## Agenda\n\n- [ ] Ship it");
    EXPECT_EQ(store->toast()->text, "Note copied in Markdown format");
    EXPECT_FALSE(store->toast()->markedError);
    bar.copySummaryText();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Team Sync\n\n"));
    EXPECT_EQ(store->toast()->text, "Summary copied as plain text");
}

TEST_F(TopBarTest, ExportsMarkdownAtomicallyAndKeepsTheOldFileOnFailure)
{
    EXPECT_EQ(bar.exportFileName(), NoteContent::exportFileName(QString("Team Sync")));
    const auto exportTo = [&](const QUrl &url) {
        bar.beginMarkdownExport();
        bar.exportMarkdown(url);
    };
    exportTo(QUrl::fromLocalFile(path("note.md")));
    EXPECT_EQ(readFile("note.md"), "# Team Sync\n\n## Agenda\n\n- [ ] Ship it");
    EXPECT_EQ(store->toast()->text, "Markdown exported");

    exportTo(QUrl::fromLocalFile(path("missing-folder/note.md")));
    EXPECT_EQ(store->toast()->text, "Failed to export Markdown");

    // The save panel Qt Quick draws hands back a bare path, not a file URL.
    exportTo(QUrl(path("bare.md")));
    EXPECT_EQ(readFile("bare.md"), "# Team Sync\n\n## Agenda\n\n- [ ] Ship it");
    EXPECT_EQ(store->toast()->text, "Markdown exported");
    // Anything that is not a local file is an error, not silence.
    exportTo(QUrl("https://example.invalid/note.md"));
    EXPECT_EQ(store->toast()->text, "Failed to export Markdown");
}

// The file is named after the note that was clicked, and holds that note, whatever the store
// selects or drops while the save panel is open.
TEST_F(TopBarTest, MarkdownExportWritesTheNoteOfTheClick)
{
    bar.beginMarkdownExport(); // on "Team Sync"
    run(store->selectNote("n-2")); // a sync or a click on another note meanwhile
    bar.exportMarkdown(QUrl::fromLocalFile(path("team.md")));
    EXPECT_EQ(readFile("team.md"), "# Team Sync\n\n## Agenda\n\n- [ ] Ship it");
    EXPECT_EQ(store->toast()->text, "Markdown exported");

    bar.beginMarkdownExport(); // on "Retro"
    store->merge({}, { "n-2" }, false); // deleted on another device meanwhile
    bar.exportMarkdown(QUrl::fromLocalFile(path("retro.md")));
    EXPECT_FALSE(QFile::exists(path("retro.md")));
    EXPECT_EQ(store->toast()->text, "The note was deleted, so it was not exported");
    EXPECT_TRUE(bar.replacesFile(QUrl::fromLocalFile(path("team.md"))));
    EXPECT_FALSE(bar.replacesFile(QUrl::fromLocalFile(path("retro.md"))));
}

TEST(TopBarFiles, LocalPathsFromSavePanels)
{
    EXPECT_EQ(NotesTopBarModel::localPathOf(QUrl::fromLocalFile("/home/u/a b.md")),
              "/home/u/a b.md");
    EXPECT_EQ(NotesTopBarModel::localPathOf(QUrl("/home/u/x/../n.md")), "/home/u/n.md");
    EXPECT_EQ(NotesTopBarModel::localPathOf(QUrl("relative/n.md")), "");
    EXPECT_EQ(NotesTopBarModel::localPathOf(QUrl("https://host/n.md")), "");
    EXPECT_EQ(NotesTopBarModel::localPathOf(QUrl("//host/share/n.md")), "");
    EXPECT_EQ(NotesTopBarModel::localPathOf(QUrl()), "");
}

TEST(TopBarFiles, SafeNamesAndAtomicReplacement)
{
    EXPECT_EQ(NotesTopBarModel::safeFileName(QString("../../etc/passwd"), "f"), "passwd");
    EXPECT_EQ(NotesTopBarModel::safeFileName(QString(".."), "f"), "f");
    EXPECT_EQ(NotesTopBarModel::safeFileName(QString("a\\b.m4a"), "f"), "b.m4a");
    EXPECT_EQ(NotesTopBarModel::safeFileName(std::nullopt, "audio-n.m4a"), "audio-n.m4a");
    // A downloaded recording's name never hides, never carries control or reserved characters,
    // and always ends as audio.
    const struct
    {
        const char *offered;
        const char *offers;
    } audioNames[] = {
        { ".bashrc", "bashrc.m4a" },
        { "..hidden.mp3", "hidden.mp3" },
        { "a/b/.profile", "profile.m4a" },
        { "rec\x07ord:ing?.wav", "recording.wav" },
        { "notes.txt", "notes.txt.m4a" },
        { "Meeting.M4A", "Meeting.M4A" },
        { "...", "audio-n.m4a" },
        { "  \t ", "audio-n.m4a" },
        { "call <2026>|\"final\".ogg ", "call 2026final.ogg" },
    };
    for (const auto &name : audioNames) {
        EXPECT_EQ(NotesTopBarModel::safeAudioFileName(QString::fromUtf8(name.offered),
                                                      "audio-n.m4a", "m4a"),
                  QString::fromUtf8(name.offers))
            << name.offered;
    }
    EXPECT_EQ(NotesTopBarModel::safeAudioFileName(QString(300, u'a') + ".mp3", "f", "m4a")
                  .toUtf8()
                  .size(),
              255);

    QTemporaryDir dir;
    const QString target = dir.filePath("audio.m4a");
    QFile existing(target);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    // A source that cannot be read leaves the old file as it was.
    EXPECT_FALSE(NotesTopBarModel::replaceFileAtomically(target, dir.filePath("gone")));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "old");
    existing.close();
    QFile source(dir.filePath("download"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("new audio");
    source.close();
    EXPECT_TRUE(NotesTopBarModel::replaceFileAtomically(target, source.fileName()));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "new audio");
}

TEST_F(TopBarTest, DownloadsAudioAndSavesItOverAnExistingFile)
{
    service.on("GET", "/api/notes/n-1/audio", FakeReply::text(200, "RIFFdata", "audio/mp4"));
    QSignalSpy ready(&bar, &NotesTopBarModel::audioReady);
    bar.downloadAudio();
    EXPECT_EQ(store->toast()->text, "Downloading audio source...");
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(ready.first().first().toString(), "audio-n-1.m4a");

    QFile old(path("saved.m4a"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    bar.saveDownloadedAudio(QUrl::fromLocalFile(path("saved.m4a")));
    EXPECT_EQ(readFile("saved.m4a"), "RIFFdata");

    // Cancelling leaves no downloaded file behind.
    bar.downloadAudio();
    ASSERT_TRUE(ready.wait(5000));
    const QStringList before = QDir(path("tmp")).entryList(QDir::Files, QDir::Name);
    bar.discardDownloadedAudio();
    QStringList leftovers;
    QDirIterator files(path("tmp"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        if (QFileInfo(files.next()).fileName().startsWith("vesko-audio-"))
            leftovers.append(files.filePath());
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(", ").toStdString();
}

TEST_F(TopBarTest, DownloadFailureAndNoAudio)
{
    run(store->selectNote("n-2"));
    bar.downloadAudio(); // no audio: nothing at all
    EXPECT_FALSE(store->toast());
    run(store->selectNote("n-1"));
    service.on("GET", "/api/notes/n-1/audio",
               FakeReply::json(404, QJsonObject { { "error", "gone" } }));
    bar.downloadAudio();
    ASSERT_TRUE(waitUntil(
        [&] { return store->toast() && store->toast()->text == "Failed to download audio"; }));
}

TEST_F(TopBarTest, ShareOpensOnlyForTheNoteClicked)
{
    FakeReply slow = FakeReply::json(
        200,
        QJsonObject { { "success", true },
                      { "note", ownNote("n-1", "2026-03-04T10:00:00Z", "Renamed") } });
    slow.chunks.first().delay = std::chrono::milliseconds(200);
    service.on("POST", "/api/notes", slow);
    store->updateNoteTitle("n-1", "Renamed");
    bar.share(); // waits for the save of the edit
    store->requestSelectNote("n-2"); // another note is chosen meanwhile
    ASSERT_TRUE(waitUntil([&] { return store->selectedNote()->id == "n-2"; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(store->isShareOpen());

    bar.share();
    ASSERT_TRUE(waitUntil([&] { return store->isShareOpen(); }));
}

// ---- Editor bridge ----

QJsonObject message(std::initializer_list<std::pair<QString, QJsonValue>> members)
{
    QJsonObject object;
    for (const auto &[key, value] : members)
        object.insert(key, value);
    return object;
}

TEST(EditorBridgeMessages, MalformedMessagesAreIgnored)
{
    using Kind = EditorBridge::MessageKind;
    const struct
    {
        QJsonValue body;
        Kind kind;
    } cases[] = {
        { QJsonValue("ready"), Kind::ignored },
        { QJsonObject {}, Kind::ignored },
        { message({ { "type", 3 } }), Kind::ignored },
        { message({ { "type", "scroll" } }), Kind::ignored },
        { message({ { "type", "ready" } }), Kind::ready },
        { message({ { "type", "change" } }), Kind::ignored },
        { message({ { "type", "change" }, { "markdown", 5 } }), Kind::ignored },
        { message({ { "type", "change" }, { "markdown", "x" } }), Kind::change },
        { message({ { "type", "height" }, { "height", "12" } }), Kind::ignored },
        { message({ { "type", "height" }, { "height", 640 } }), Kind::height },
        { message({ { "type", "caret" }, { "top", 4 } }), Kind::ignored },
        { message({ { "type", "caret" }, { "top", 4 }, { "bottom", 20.5 } }), Kind::caret },
        { message({ { "type", "openLink" }, { "url", 1 } }), Kind::ignored },
        { message({ { "type", "openLink" }, { "url", "https://x" } }), Kind::openLink },
    };
    for (const auto &c : cases)
        EXPECT_EQ(EditorBridge::parseMessage(c.body).kind, c.kind)
            << QJsonDocument(c.body.isObject() ? c.body.toObject() : QJsonObject())
                   .toJson()
                   .constData();
}

TEST(EditorBridgeLinks, OnlyFourSchemesOpenAndThePageStaysOnItself)
{
    for (const char *url :
         { "https://example.com", "HTTPS://EXAMPLE.COM", "http://a", "mailto:a@b.c", "tel:+1" })
        EXPECT_TRUE(EditorBridge::isOpenableLink(QUrl(url))) << url;
    for (const char *url :
         { "file:///etc/passwd", "ftp://a", "data:text/html,x", "javascript:alert(1)", "" })
        EXPECT_FALSE(EditorBridge::isOpenableLink(QUrl(url))) << url;

    QList<QUrl> opened;
    EditorBridge::setLinkOpener([&](const QUrl &url) { opened.append(url); });
    EditorBridge bridge;
    EXPECT_TRUE(bridge.acceptNavigation(EditorBridge::pageUrl(), false));
    EXPECT_TRUE(bridge.acceptNavigation(QUrl("qrc:/vesko/editor/editor.html#top"), false));
    EXPECT_FALSE(bridge.acceptNavigation(QUrl("qrc:/vesko/editor/other.html"), false));
    EXPECT_FALSE(bridge.acceptNavigation(QUrl("https://example.com/a"), false)); // by script
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(bridge.acceptNavigation(QUrl("https://example.com/a"), true)); // a click
    EXPECT_FALSE(bridge.acceptNavigation(QUrl("file:///etc/passwd"), true));
    EXPECT_EQ(opened, (QList<QUrl> { QUrl("https://example.com/a") }));

    bridge.post(message({ { "type", "openLink" }, { "url", "HTTPS://example.com/b" } }));
    bridge.post(message({ { "type", "openLink" }, { "url", "ftp://example.com" } }));
    EXPECT_EQ(opened.size(), 2);
    EditorBridge::setLinkOpener([](const QUrl &) {});
}

// The page sees one object: its messages go in, its content and the call to flush come out,
// and nothing more of the application (no store to sign out of, no note to pick, no navigation)
// reaches it.
TEST(EditorPageEndpoint, ThePageSeesOnlyItsMessagesAndItsContent)
{
    EditorBridge bridge;
    QObject *endpoint = bridge.pageEndpoint();
    ASSERT_TRUE(endpoint);
    const QMetaObject *meta = endpoint->metaObject();
    EXPECT_EQ(meta->superClass(), &QObject::staticMetaObject);
    QStringList members;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        members.append(QString::fromLatin1(meta->method(i).name()));
    members.sort();
    EXPECT_EQ(members,
              (QStringList { "deliverAccepted", "deliverContent", "deliverDark", "deliverEditable",
                             "deliverRejected", "deliverUpdate", "flushRequested", "post" }));
    EXPECT_EQ(meta->propertyCount(), meta->propertyOffset()) << "no property of its own";

    QSignalSpy delivered(endpoint, SIGNAL(deliverContent(QString, bool, int)));
    bridge.setMarkdown("Text");
    QMetaObject::invokeMethod(endpoint, "post",
                              Q_ARG(QJsonValue, message({ { "type", "ready" } })));
    EXPECT_TRUE(bridge.isReady());
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first().first().toString(), "Text");
}

// A page that never says it is ready is reported, and the text shows read-only meanwhile; a
// page that comes late still takes over.
TEST(EditorBridgeReady, APageThatNeverReportsReadyFailsAfterItsTimeOut)
{
    EditorBridge bridge;
    bridge.setReadyTimeout(0); // the next turn of the event loop is too late already
    QSignalSpy failed(&bridge, &EditorBridge::hasFailedChanged);
    bridge.pageLoading();
    EXPECT_FALSE(bridge.hasFailed());
    ASSERT_TRUE(waitUntil([&] { return bridge.hasFailed(); }));

    bridge.post(message({ { "type", "ready" } }));
    EXPECT_FALSE(bridge.hasFailed());
    EXPECT_TRUE(bridge.isReady());
    EXPECT_EQ(failed.size(), 2);
    bridge.pageLoading(); // a ready page waits for nothing
    QCoreApplication::processEvents();
    EXPECT_FALSE(bridge.hasFailed());
}

class EditorBridgeTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        storeWithNotes(
            QJsonArray { ownNote("n-1", "2026-03-04T10:00:00Z", "Standup",
                                 { { "summaries",
                                     QJsonArray { QJsonObject { { "id", "s9" },
                                                                { "templateName", "Minutes" },
                                                                { "content", "# Minutes" } } } } }),
                         ownNote("n-2", "2026-03-03T10:00:00Z", "Retro") });
        bridge.setStore(store.get());
        bridge.setNoteId("n-1");
        bridge.setMarkdown("Summary of n-1");
    }
    EditorBridge bridge;
};

TEST_F(EditorBridgeTest, ReadyDeliversTheLatestEditabilityAndTextOnce)
{
    QSignalSpy content(&bridge, &EditorBridge::deliverContent);
    QSignalSpy editable(&bridge, &EditorBridge::deliverEditable);
    bridge.setEditable(true); // before ready: stored, not sent
    EXPECT_EQ(editable.count(), 0);
    bridge.setMarkdown("another text"); // taken once only
    bridge.post(message({ { "type", "ready" } }));
    ASSERT_EQ(content.count(), 1);
    EXPECT_EQ(content.first().at(0).toString(), "Summary of n-1");
    EXPECT_TRUE(content.first().at(1).toBool());
    bridge.setEditable(true);
    EXPECT_EQ(editable.count(), 0);
    bridge.setEditable(false);
    EXPECT_EQ(editable.count(), 1);

    bridge.post(message({ { "type", "height" }, { "height", 120 } }));
    EXPECT_EQ(bridge.contentHeight(), 200);
    bridge.post(message({ { "type", "height" }, { "height", 640 } }));
    EXPECT_EQ(bridge.contentHeight(), 640);
}

// An edit of the page as it sends one: made on revision `revision` of document `document`,
// holding `steps` of its steps.
QJsonObject edit(int document, int revision, const QString &markdown, int steps = 1)
{
    return message({ { "type", "change" },
                     { "doc", document },
                     { "rev", revision },
                     { "steps", steps },
                     { "markdown", markdown } });
}

// The page's last word on a document: it will not send these steps again.
QJsonObject finalEdit(int document, int revision, const QString &markdown, bool unanswered = false)
{
    QJsonObject object = edit(document, revision, markdown);
    object.insert("final", true);
    object.insert("unanswered", unanswered);
    return object;
}

TEST_F(EditorBridgeTest, EditsReachTheirOwnNoteAndTabWhateverIsSelected)
{
    run(store->selectNote("n-2"));
    bridge.post(edit(0, 0, "Edited **text**"));
    EXPECT_EQ(store->noteById("n-1")->content, "Edited **text**");
    EXPECT_EQ(store->noteById("n-2")->content, std::nullopt);

    EditorBridge further;
    further.setStore(store.get());
    further.setNoteId("n-1");
    further.setSummaryId("s9");
    further.post(edit(0, 0, "# Minutes, edited"));
    EXPECT_EQ(store->noteById("n-1")->summaries.first().content, "# Minutes, edited");
    EXPECT_EQ(store->noteById("n-1")->content, "Edited **text**");
}

TEST_F(EditorBridgeTest, FlushAndCrashKeepTheLastEdit)
{
    QSignalSpy content(&bridge, &EditorBridge::deliverContent);
    bridge.post(message({ { "type", "ready" } }));
    bridge.post(edit(0, 0, "typed"));
    EXPECT_EQ(store->noteById("n-1")->content, "typed");

    // A flush is asked of the page over the channel, and answered there: its last edit, then
    // "flushed". Before the page is ready there is nothing to wait for.
    QSignalSpy asked(&bridge, &EditorBridge::flushRequested);
    QSignalSpy answered(&bridge, &EditorBridge::pageFlushed);
    bridge.requestFlush();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(answered.count(), 0);
    bridge.post(finalEdit(0, 1, "typed more"));
    bridge.post(message({ { "type", "flushed" } }));
    EXPECT_EQ(answered.count(), 1);
    EXPECT_EQ(store->noteById("n-1")->content, "typed more");

    bridge.pageTerminated();
    EXPECT_FALSE(bridge.isReady());
    bridge.requestFlush();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(answered.count(), 2);
    bridge.post(message({ { "type", "ready" } }));
    EXPECT_EQ(content.last().at(0).toString(), "typed more");
}

// One page serves note after note: what the page reports carries the number of the document it
// held, and reaches that document's note and tab, also after the next document went in.
TEST_F(EditorBridgeTest, OnePageKeepsEachDocumentsEditsWithItsOwnNoteAndTab)
{
    QSignalSpy content(&bridge, &EditorBridge::deliverContent);
    bridge.post(message({ { "type", "ready" } }));
    ASSERT_EQ(content.count(), 1);
    const int first = content.last().at(2).toInt();
    bridge.post(message({ { "type", "height" }, { "height", 300 }, { "doc", first } }));
    EXPECT_TRUE(bridge.isShowingDocument());

    bridge.showDocument("n-1", "s9", "# Minutes");
    ASSERT_EQ(content.count(), 2);
    EXPECT_EQ(content.last().at(0).toString(), "# Minutes");
    const int second = content.last().at(2).toInt();
    EXPECT_GT(second, first);
    EXPECT_FALSE(bridge.isShowingDocument()); // until the page reports on it
    // Before taking the new text the page reports the last edit of the one it leaves, and its
    // height then is the old document's.
    bridge.post(finalEdit(first, 0, "Left behind"));
    bridge.post(message({ { "type", "height" }, { "height", 900 }, { "doc", first } }));
    EXPECT_EQ(store->noteById("n-1")->content, "Left behind");
    EXPECT_EQ(store->noteById("n-1")->summaries.first().content, "# Minutes");
    EXPECT_EQ(bridge.contentHeight(), 300);
    EXPECT_FALSE(bridge.isShowingDocument());

    bridge.post(message({ { "type", "height" }, { "height", 250 }, { "doc", second } }));
    EXPECT_TRUE(bridge.isShowingDocument());
    EXPECT_EQ(bridge.contentHeight(), 250);
    bridge.post(edit(second, 0, "# Minutes, edited"));
    EXPECT_EQ(store->noteById("n-1")->summaries.first().content, "# Minutes, edited");
    EXPECT_EQ(store->noteById("n-1")->content, "Left behind");
    // Once the page has reported on the new document, the old one is done: a stray report of
    // it, or of a document never given, changes nothing.
    bridge.post(finalEdit(first, 0, "stray"));
    bridge.post(finalEdit(second + 5, 0, "stray"));
    EXPECT_EQ(store->noteById("n-1")->content, "Left behind");
    EXPECT_EQ(store->noteById("n-1")->summaries.first().content, "# Minutes, edited");

    // Two notes in quick succession: the flush answer of the first still goes to the first.
    bridge.showDocument("n-2", "", "Retro text");
    const int third = content.last().at(2).toInt();
    bridge.showDocument("n-1", "", "Left behind");
    bridge.post(finalEdit(second, 1, "# Minutes, flushed"));
    bridge.post(finalEdit(third, 0, "Retro, typed"));
    EXPECT_EQ(store->noteById("n-1")->summaries.first().content, "# Minutes, flushed");
    EXPECT_EQ(store->noteById("n-2")->content, "Retro, typed");
    EXPECT_EQ(store->noteById("n-1")->content, "Left behind");

    // A page that ends reports nothing more; the reloaded one gets the document given last.
    bridge.pageTerminated();
    bridge.post(finalEdit(third, 0, "late"));
    EXPECT_EQ(store->noteById("n-2")->content, "Retro, typed");
    bridge.post(message({ { "type", "ready" } }));
    EXPECT_EQ(content.last().at(0).toString(), "Left behind");
    EXPECT_EQ(content.last().at(2).toInt(), bridge.document());
}

// The store's text of the open note moves while the user types (another device's lines merged
// in, a box ticked in the hub): the page gets the new text at once, straight from the store, and
// a keystroke made on the text before never writes over it; what the page can no longer send
// again is merged into the new text from the text it was made on.
class EditorBridgeMergeTest : public StoreTest
{
protected:
    static QJsonObject standup(const QString &text, int version)
    {
        return ownNote("n-1", "2026-03-04T10:00:00Z", "Standup",
                       { { "content", text },
                         { "version", version },
                         { "actionItems",
                           QJsonArray { QJsonObject {
                               { "id", "a1" }, { "text", "Send deck" }, { "done", false } } } },
                         { "summaries",
                           QJsonArray { QJsonObject { { "id", "s9" },
                                                      { "templateName", "Minutes" },
                                                      { "content", "# Minutes" } } } } });
    }

    void SetUp() override
    {
        StoreTest::SetUp();
        storeWithNotes({ standup(kText, 1) });
        run(store->selectNote("n-1"));
        bridge.setStore(store.get());
        bridge.setEditable(true);
        bridge.showDocument("n-1", "", kText);
        bridge.post(message({ { "type", "ready" } }));
        document = content.last().at(2).toInt();
    }

    static inline const QString kText = QStringLiteral("Agenda\n\n- [ ] Send deck\n\nHiring");
    EditorBridge bridge;
    QSignalSpy content { &bridge, &EditorBridge::deliverContent };
    QSignalSpy updates { &bridge, &EditorBridge::deliverUpdate };
    QSignalSpy accepted { &bridge, &EditorBridge::deliverAccepted };
    QSignalSpy rejected { &bridge, &EditorBridge::deliverRejected };
    int document = -1;
};

// How the bridge answers each change, the store's text moving or not in between. Each case
// starts from the text agreed on at revision 0.
TEST_F(EditorBridgeMergeTest, EachChangeIsTakenOnlyOnTheStoresTextAsItStands)
{
    // Accepted on the text agreed on: written, and the page's steps confirmed.
    bridge.post(edit(document, 0, kText + "!", 3));
    EXPECT_EQ(store->noteById("n-1")->content, kText + "!");
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(accepted.last(), (QVariantList { document, 0, 3, 1 }));

    // A box ticked in the hub moves the store's text: the page hears of it at once, from the
    // store, before any view shows it.
    store->setActionItemDone("n-1", "a1", true, std::nullopt, std::nullopt);
    const QString ticked = "Agenda\n\n- [x] Send deck\n\nHiring!";
    ASSERT_EQ(store->noteById("n-1")->content, ticked);
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.last(), (QVariantList { document, 2, ticked, false }));

    // A keystroke made before the page had the new text is refused: the tick stays.
    bridge.post(edit(document, 1, "Agenda\n\n- [ ] Send deck\n\nHiring!?"));
    EXPECT_EQ(store->noteById("n-1")->content, ticked);
    ASSERT_EQ(rejected.count(), 1);
    EXPECT_EQ(rejected.last(), (QVariantList { document, 1 }));
    // The page laid it onto the new text and sends it again.
    bridge.post(edit(document, 2, ticked + "?"));
    EXPECT_EQ(store->noteById("n-1")->content, ticked + "?");
    EXPECT_EQ(accepted.last(), (QVariantList { document, 2, 1, 3 }));

    // The view shows the same note and tab again for the store's new revision: no new document
    // for the page, whose typing goes on, and nothing new to hand over.
    bridge.showDocument("n-1", "", ticked);
    EXPECT_EQ(content.count(), 1);
    EXPECT_EQ(updates.count(), 1);
    bridge.post(edit(document, 3, ticked + "?!"));
    EXPECT_EQ(store->noteById("n-1")->content, ticked + "?!");
}

// The conflict merge of the store lands while a keystroke is on its way.
TEST_F(EditorBridgeMergeTest, AKeystrokeOnItsWayWhenTheStoreMergesDoesNotWriteOverTheMerge)
{
    int served = 0;
    service.on("POST", "/api/notes", [&](const RecordedRequest &request) {
        if (++served == 1)
            return FakeReply::json(409,
                                   QJsonObject { { "success", false },
                                                 { "code", "version_conflict" },
                                                 { "note",
                                                   standup("Agenda, moved to Tuesday\n\n- [ ] Send "
                                                           "deck\n\nHiring",
                                                           5) } });
        QJsonObject note = request.json();
        note.insert("version", 6);
        return FakeReply::json(200, QJsonObject { { "note", note } });
    });
    const QString typed = "Agenda\n\n- [ ] Send deck\n\nHiring, approved";
    bridge.post(edit(document, 0, typed));
    EXPECT_TRUE(run(store->flushPendingSave()));
    const QString merged = "Agenda, moved to Tuesday\n\n- [ ] Send deck\n\nHiring, approved";
    ASSERT_EQ(store->noteById("n-1")->content, merged);
    ASSERT_EQ(updates.count(), 1);
    EXPECT_EQ(updates.last().at(2).toString(), merged);
    const int revision = updates.last().at(1).toInt();

    // Sent before the page had the merge: refused, and the merge stays.
    bridge.post(edit(document, 1, typed + "!"));
    EXPECT_EQ(store->noteById("n-1")->content, merged);
    EXPECT_FALSE(store->pendingSave("n-1").has_value());
    EXPECT_EQ(rejected.count(), 1);
    // Laid onto the merge by the page and sent again.
    bridge.post(edit(document, revision, merged + "!"));
    EXPECT_EQ(store->noteById("n-1")->content, merged + "!");
    EXPECT_EQ(content.count(), 1) << "the page keeps its document";
}

// What the page cannot send again (its last word on a document it leaves, or before it goes)
// is merged into the store's text from the text it was made on: neither side's lines are lost,
// and a change it holds that was already written is not written twice.
TEST_F(EditorBridgeMergeTest, ALastWordIsMergedFromTheTextItWasMadeOn)
{
    struct Step
    {
        QString storeBefore; // the store's text is replaced by this first, unless empty
        QJsonObject change; // its document is the one the page holds
    };
    const QString budget = "Agenda\n\nBudget\n\n- [ ] Send deck\n\nHiring";
    const struct
    {
        const char *name;
        QList<Step> steps;
        QString expected;
    } cases[] = {
        { "a final change made before the store moved",
          { { "Agenda\n\nOther device\n\n- [ ] Send deck\n\nHiring",
              finalEdit(0, 0, "Agenda\n\n- [ ] Send deck\n\nHiring, typed") } },
          "Agenda\n\nOther device\n\n- [ ] Send deck\n\nHiring, typed" },
        // The line the page added and the store took is edited on the other device: it is no
        // line both sides added.
        { "a final change holding one already written",
          { { "", edit(0, 0, budget) },
            { "Agenda\n\nBudget approved\n\n- [ ] Send deck\n\nHiring",
              finalEdit(0, 0, budget + ", typed", true) } },
          "Agenda\n\nBudget approved\n\n- [ ] Send deck\n\nHiring, typed" },
        { "a final change holding one refused",
          { { "Agenda\n\n- [ ] Send deck\n\nHiring\n\nOther device", edit(0, 0, budget) },
            { "", finalEdit(0, 0, budget + ", typed", true) } },
          "Agenda\n\nBudget\n\n- [ ] Send deck\n\nHiring, typed\n\nOther device" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        store->updateNoteContent("n-1", kText);
        bridge.showDocument("n-1", "s9", "# Minutes");
        bridge.showDocument("n-1", "", kText); // a new document of the note's text
        const int held = bridge.document();
        updates.clear();
        for (const Step &step : c.steps) {
            if (!step.storeBefore.isEmpty())
                store->updateNoteContent("n-1", step.storeBefore);
            QJsonObject change = step.change;
            change.insert("doc", held);
            bridge.post(change);
        }
        EXPECT_EQ(store->noteById("n-1")->content, c.expected);
        // The page holds this document and lays what it typed since onto the merged text.
        ASSERT_FALSE(updates.isEmpty());
        EXPECT_EQ(updates.last().at(2).toString(), c.expected);
        EXPECT_TRUE(updates.last().at(3).toBool()) << "answers the final change";
    }

    // The page left the document before the store moved, and reports on it after: the
    // other device's line and the letters typed are both kept, and the page, which holds the
    // same note and tab again, gets the merged text as an update.
    store->updateNoteContent("n-1", kText);
    bridge.showDocument("n-1", "s9", "# Minutes");
    bridge.showDocument("n-1", "", kText);
    const int left = bridge.document();
    bridge.showDocument("n-1", "s9", "# Minutes");
    bridge.showDocument("n-1", "", kText);
    const int held = bridge.document();
    store->updateNoteContent("n-1", "Agenda\n\nOther device\n\n- [ ] Send deck\n\nHiring");
    updates.clear();
    bridge.post(finalEdit(left, 0, kText + ", typed"));
    const QString both = "Agenda\n\nOther device\n\n- [ ] Send deck\n\nHiring, typed";
    EXPECT_EQ(store->noteById("n-1")->content, both);
    ASSERT_FALSE(updates.isEmpty());
    EXPECT_EQ(updates.last(), (QVariantList { held, updates.last().at(1), both, false }));
}
} // namespace
} // namespace vesko::test
