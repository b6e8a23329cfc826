// The editor page in the real web engine, on an X display: the page takes its Markdown, edits
// come back as Markdown to the note they belong to, nothing named in a note is fetched, a very
// long note draws at its full height, the wheel scrolls the note around the editor, and typing
// goes on while the store merges another device's lines in, with nothing of either lost.
#include "../store/versioned_notes.h"
#include "notes/editor_bridge.h"
#include "notes_test_support.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_NotesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TranscriptPlugin)

namespace {
// The engine must be set up before the application object, which the test main makes.
const bool webEngineReady = (vesko::EditorWebEngine::initialize(), true);
} // namespace

namespace vesko::test {
namespace {

class EditorWebTest : public StoreTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(webEngineReady);
        StoreTest::SetUp();
        watch.listen(QHostAddress::LocalHost);
        QObject::connect(&watch, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = watch.nextPendingConnection()) {
                ++hits;
                socket->close();
            }
        });
        storeWithNotes(QJsonArray { ownNote("n-1", "2026-03-04T10:00:00Z"),
                                    ownNote("n-2", "2026-03-03T10:00:00Z") });
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override
    {
        delete view;
        StoreTest::TearDown();
    }

    // A scroll view holding an editor of `markdown` at the top, and `extra` beside it.
    EditorBridge *open(const QString &markdown, const QByteArray &extra = {})
    {
        delete view;
        QQmlComponent component(&engine);
        component.setData(QByteArray(R"(
            import QtQuick
            import Vesko.Notes
            Flickable {
                id: flick
                required property var store
                required property string markdown
                property alias editor: editor
                contentHeight: editor.height + 400
                RichTextEditor {
                    id: editor
                    width: flick.width
                    store: flick.store
                    noteId: "n-1"
                    summaryId: ""
                    identity: "n-1|summary0"
                    markdown: flick.markdown
                    scrollView: flick
                    isEditable: true
                }
            )") + extra + "}",
                          QUrl("qrc:/editor_test.qml"));
        QObject *object = component.createWithInitialProperties(
            { { "store", QVariant::fromValue(store.get()) }, { "markdown", markdown } });
        EXPECT_TRUE(object) << component.errorString().toStdString();
        view = qobject_cast<QQuickItem *>(object);
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        auto *editor = view->property("editor").value<QQuickItem *>();
        auto *bridge = editor->property("bridge").value<EditorBridge *>();
        EXPECT_TRUE(waitUntil([&] { return bridge->isReady(); }, std::chrono::seconds(30)));
        return bridge;
    }

    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *view = nullptr;
    QTcpServer watch;
    int hits = 0;
};

TEST_F(EditorWebTest, DocumentsSurviveTheRoundTripThroughAnEdit)
{
    const QStringList documents {
        "## Action Items\n\n- [ ] Send the deck\n- [x] Book the room",
        "## Roadmap\n\n- Sync\n  - links\n  - sharing\n- Hiring",
        "### Steps\n\n1. First\n2. Second",
        "### Code\n\n```sh\nscripts/test\n```",
        "### Links\n\nSee [the plan](https://example.com/plan).",
        // What the page used to rewrite: a table, soft line breaks, strikethrough, entities.
        "## Feedback\n\n| Interview | Verdict |\n|---|---|\n| Coding | Hire |\n\nA typo below.",
        "## Notes\n\nOne line\nand the next, kept apart.",
        "## Scope\n\nNot ~~this~~ but that &amp; more.",
    };
    for (const QString &markdown : documents) {
        EditorBridge *bridge = open(markdown);
        QSignalSpy changed(bridge, &EditorBridge::changed);
        // Types a letter at the start of the first block, as the page's own input does.
        auto *web = view->findChild<QObject *>(QStringLiteral("editorWebView"));
        ASSERT_TRUE(web);
        QMetaObject::invokeMethod(
            web, "runJavaScript",
            Q_ARG(QString,
                  QStringLiteral(
                      "var e = document.querySelector('.ProseMirror'); e.focus();"
                      "var t = e.querySelector('h1,h2,h3,p,li p'); var r = document.createRange();"
                      "r.setStart(t.firstChild, 0); r.collapse(true);"
                      "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
                      "document.execCommand('insertText', false, 'Q');")),
            Q_ARG(QJSValue, QJSValue()));
        ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }, std::chrono::seconds(10)))
            << markdown.toStdString();
        QString text = changed.last().first().toString();
        text.remove(text.indexOf(u'Q'), 1);
        EXPECT_EQ(text, markdown);
        EXPECT_EQ(store->noteById("n-1")->content, changed.last().first().toString());
    }
}

// Types a letter at the start of the first block, as the page's own input does.
void typeAtTheStart(QObject *web, const QString &letter)
{
    QMetaObject::invokeMethod(
        web, "runJavaScript",
        Q_ARG(QString,
              QStringLiteral("var e = document.querySelector('.ProseMirror'); e.focus();"
                             "var t = e.querySelector('h1,h2,h3,p,li p'); var r = "
                             "document.createRange();"
                             "r.setStart(t.firstChild, 0); r.collapse(true);"
                             "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);"
                             "document.execCommand('insertText', false, '%1');")
                  .arg(letter)),
        Q_ARG(QJSValue, QJSValue()));
}

// The page stays and takes note after note; each note's edits reach that note only.
TEST_F(EditorWebTest, OnePageTakesNoteAfterNoteAndEditsStayWithTheirNote)
{
    EditorBridge *bridge = open(QStringLiteral("First note"));
    auto *editor = view->property("editor").value<QQuickItem *>();
    auto *web = view->findChild<QObject *>(QStringLiteral("editorWebView"));
    ASSERT_TRUE(web);
    ASSERT_TRUE(waitUntil([&] { return bridge->isShowingDocument(); }));
    QSignalSpy changed(bridge, &EditorBridge::changed);
    typeAtTheStart(web, "Q");
    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }, std::chrono::seconds(10)));

    QMetaObject::invokeMethod(editor, "show", Q_ARG(QVariant, "n-2"), Q_ARG(QVariant, ""),
                              Q_ARG(QVariant, "n-2|summary0"), Q_ARG(QVariant, "Second note"));
    EXPECT_EQ(bridge->noteId(), "n-2");
    ASSERT_TRUE(waitUntil([&] { return bridge->isShowingDocument(); }, std::chrono::seconds(10)));
    EXPECT_EQ(view->findChild<QObject *>(QStringLiteral("editorWebView")), web); // the same page
    EXPECT_EQ(store->noteById("n-1")->content, "QFirst note");
    EXPECT_EQ(store->noteById("n-2")->content, std::nullopt);

    changed.clear();
    typeAtTheStart(web, "R");
    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(store->noteById("n-2")->content, "RSecond note");
    EXPECT_EQ(store->noteById("n-1")->content, "QFirst note");
}

// Typing and switching to another note at once, as a quick user does: each note ends up with
// exactly its own text, the first with the letter typed into it.
TEST_F(EditorWebTest, TypingAndSwitchingAtOnceKeepsEachNotesText)
{
    const QString first = QStringLiteral("## First\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nEnd");
    EditorBridge *bridge = open(first);
    auto *editor = view->property("editor").value<QQuickItem *>();
    auto *web = view->findChild<QObject *>(QStringLiteral("editorWebView"));
    ASSERT_TRUE(web);
    ASSERT_TRUE(waitUntil([&] { return bridge->isShowingDocument(); }, std::chrono::seconds(10)));

    typeAtTheStart(web, "Q");
    QMetaObject::invokeMethod(editor, "show", Q_ARG(QVariant, "n-2"), Q_ARG(QVariant, ""),
                              Q_ARG(QVariant, "n-2|summary0"), Q_ARG(QVariant, "Second ~~note~~"));
    ASSERT_TRUE(waitUntil([&] { return bridge->isShowingDocument(); }, std::chrono::seconds(10)));
    ASSERT_TRUE(waitUntil([&] { return store->noteById("n-1")->content.has_value(); },
                          std::chrono::seconds(10)));

    EXPECT_EQ(store->noteById("n-1")->content, QString(first).replace("## First", "## QFirst"));
    EXPECT_EQ(store->noteById("n-2")->content, std::nullopt) << "nothing typed there yet";
    typeAtTheStart(web, "R");
    ASSERT_TRUE(waitUntil([&] { return store->noteById("n-2")->content.has_value(); },
                          std::chrono::seconds(10)));
    EXPECT_EQ(store->noteById("n-2")->content, QString("RSecond ~~note~~"));
    EXPECT_EQ(store->noteById("n-1")->content, QString(first).replace("## First", "## QFirst"));
}

// The note view goes (another tab opened) right after a letter was typed: the page hands its
// last edit over after the view and its QML context are gone, which must reach the note and
// must not call back into anything of the view. The editor is let go once the page answered.
TEST_F(EditorWebTest, AViewThatGoesWhileThePageAnswersKeepsTheEditAndTheApplication)
{
    delete view;
    view = nullptr;
    QQmlComponent component(&engine);
    component.setData(QByteArray(R"(
        import QtQuick
        import Vesko.Notes
        Flickable {
            id: flick
            required property var store
            contentHeight: host.height + 400
            NoteEditorHost {
                id: host
                objectName: "host"
                width: flick.width
                store: flick.store
                noteId: "n-1"
                summaryId: ""
                identity: "n-1|summary0"
                markdown: "Leaving soon"
                isEditable: true
                scrollView: flick
            }
        })"),
                      QUrl("qrc:/editor_leaving_test.qml"));
    // Its own context, as a tab's view has: it is destroyed with the view.
    auto *context = new QQmlContext(&engine);
    QObject *object = component.createWithInitialProperties(
        { { "store", QVariant::fromValue(store.get()) } }, context);
    ASSERT_TRUE(object) << component.errorString().toStdString();
    context->setParent(object);
    view = qobject_cast<QQuickItem *>(object);
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    auto *bridge = view->findChild<EditorBridge *>();
    ASSERT_TRUE(bridge);
    ASSERT_TRUE(waitUntil([&] { return bridge->isShowingDocument(); }, std::chrono::seconds(30)));
    auto *web = view->findChild<QObject *>(QStringLiteral("editorWebView"));
    ASSERT_TRUE(web);
    QPointer<QObject> page(web);

    typeAtTheStart(web, "Q");
    delete view;
    view = nullptr;
    ASSERT_TRUE(page) << "the page is kept until it has answered";
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }, std::chrono::seconds(10)));
    EXPECT_EQ(store->noteById("n-1")->content, "QLeaving soon");
    QTest::qWait(300); // anything still on its way from the page arrives to nothing
}

// The page's channel holds one object, and that object offers the page nothing of the store.
TEST_F(EditorWebTest, ThePageReachesNothingButItsEndpoint)
{
    open(QStringLiteral("Plain words"));
    auto *web = view->findChild<QObject *>(QStringLiteral("editorWebView"));
    ASSERT_TRUE(web);
    QMetaObject::invokeMethod(
        web, "runJavaScript",
        Q_ARG(QString,
              QStringLiteral("new QWebChannel(qt.webChannelTransport, function (c) {"
                             "  var names = Object.keys(c.objects);"
                             "  var members = Object.keys(c.objects.vesko || {});"
                             "  document.title = JSON.stringify([names, members]);"
                             "});")),
        Q_ARG(QJSValue, QJSValue()));
    ASSERT_TRUE(waitUntil([&] { return web->property("title").toString().startsWith('['); },
                          std::chrono::seconds(10)));
    const QString seen = web->property("title").toString();
    EXPECT_TRUE(seen.startsWith(R"([["vesko"],)")) << seen.toStdString();
    for (const char *hidden : { "store", "noteId", "showDocument", "acceptNavigation", "markdown" })
        EXPECT_FALSE(seen.contains(QLatin1String(hidden)))
            << hidden << " in " << seen.toStdString();
    EXPECT_TRUE(seen.contains(QLatin1String("post")));
}

// A page that does not come up in time leaves no blank box: the note's text shows, read-only,
// with a word on what happened, and the editor takes over once the page does come.
TEST_F(EditorWebTest, APageThatIsLateShowsTheTextReadOnlyMeanwhile)
{
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Vesko.Notes
        Flickable {
            id: flick
            required property var store
            property alias editor: editor
            contentHeight: editor.height
            RichTextEditor {
                id: editor
                width: flick.width
                store: flick.store
                noteId: "n-1"
                summaryId: ""
                identity: "n-1|summary0"
                markdown: "Text that must not look empty"
                scrollView: flick
                isEditable: true
                readyTimeout: 1
            }
        })",
                      QUrl("qrc:/editor_late_test.qml"));
    delete view;
    view = qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({ { "store", QVariant::fromValue(store.get()) } }));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    view->setParentItem(window.contentItem());
    view->setSize(window.size());
    auto *editor = view->property("editor").value<QQuickItem *>();
    auto *bridge = editor->property("bridge").value<EditorBridge *>();
    auto *fallback = view->findChild<QQuickItem *>(QStringLiteral("editorFallback"));
    auto *failure = view->findChild<QQuickItem *>(QStringLiteral("editorFailure"));
    ASSERT_TRUE(fallback && failure);

    ASSERT_TRUE(waitUntil([&] { return bridge->hasFailed(); }));
    EXPECT_TRUE(fallback->isVisible());
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(fallback->property("text").toString(), "Text that must not look empty");
    EXPECT_TRUE(fallback->property("readOnly").toBool());
    EXPECT_GE(editor->height(), 200);

    ASSERT_TRUE(waitUntil([&] { return bridge->isReady(); }, std::chrono::seconds(30)));
    EXPECT_FALSE(bridge->hasFailed());
    EXPECT_FALSE(fallback->isVisible());
    EXPECT_EQ(store->noteById("n-1")->content, std::nullopt);
}

TEST_F(EditorWebTest, NothingInANoteIsFetchedOrRun)
{
    const QString address = QStringLiteral("http://127.0.0.1:%1/x").arg(watch.serverPort());
    EditorBridge *bridge
        = open(QStringLiteral("<img src=\"%1\"> and <script>location='%1'</script>\n\n"
                              "![picture](%1)\n\n<%1>")
                   .arg(address));
    QTest::qWait(1500);
    EXPECT_EQ(hits, 0);
    EXPECT_TRUE(bridge->isReady());
}

TEST_F(EditorWebTest, ALongNoteGrowsTheEditorAndTheWheelScrollsTheNote)
{
    QString markdown;
    for (int i = 0; i < 900; ++i)
        markdown += QStringLiteral("Paragraph %1 of a very long note.\n\n").arg(i);
    EditorBridge *bridge = open(markdown);
    ASSERT_TRUE(
        waitUntil([&] { return bridge->contentHeight() > 30000; }, std::chrono::seconds(20)));
    QTest::qWait(300);
    const QImage shot = window.grabWindow();
    EXPECT_FALSE(shot.isNull());

    const double before = view->property("contentY").toDouble();
    QWheelEvent wheel(QPointF(300, 300), window.mapToGlobal(QPointF(300, 300)), QPoint(),
                      QPoint(0, -360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
    QTest::qWait(100);
    EXPECT_GT(view->property("contentY").toDouble(), before);
}

// Keys typed into the editor reach the page, and the window's shortcuts (the menu's, as the app
// declares them) still fire while the page has the keyboard, as they do anywhere else. Ctrl+K
// is also X11's "delete to the end of the line", which the engine used to take for the page.
TEST_F(EditorWebTest, WindowShortcutsFireWhileTheEditorHasTheKeyboard)
{
    EditorBridge *bridge = open(QStringLiteral("Plain words"), R"(
        property var fired: []
        Shortcut { sequence: "Ctrl+K"; onActivated: flick.fired = flick.fired.concat(["Ctrl+K"]) }
        Shortcut { sequence: "Ctrl+N"; onActivated: flick.fired = flick.fired.concat(["Ctrl+N"]) }
        Shortcut { sequence: "Ctrl+1"; onActivated: flick.fired = flick.fired.concat(["Ctrl+1"]) }
        Shortcut { sequence: "Ctrl+,"; onActivated: flick.fired = flick.fired.concat(["Ctrl+,"]) }
        Shortcut { sequence: "Ctrl+Alt+S"; onActivated: flick.fired = flick.fired.concat(["Ctrl+Alt+S"]) }
    )");
    auto *web = view->findChild<QQuickItem *>(QStringLiteral("editorWebView"));
    ASSERT_TRUE(web);
    QSignalSpy changed(bridge, &EditorBridge::changed);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(waitUntil([&] { return bridge->isShowingDocument(); }, std::chrono::seconds(10)));
    const QPointF inside = web->mapToScene(QPointF(40, 12));
    // The page has the keyboard: a typed letter becomes an edit. On a busy machine the page may
    // not yet take input when the first click lands: click and type until a letter lands.
    ASSERT_TRUE(waitUntil(
        [&] {
            QTest::mouseClick(&window, Qt::LeftButton, {}, inside.toPoint());
            if (!waitUntil([&] { return web->hasActiveFocus(); }, std::chrono::milliseconds(500)))
                return false;
            QTest::keyClick(&window, Qt::Key_Z);
            return waitUntil([&] { return !changed.isEmpty(); }, std::chrono::milliseconds(500));
        },
        std::chrono::seconds(15)));
    ASSERT_TRUE(changed.last().first().toString().contains(u'z'));

    struct Press
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *fired;
    };
    const Press presses[] = {
        { Qt::Key_K, Qt::ControlModifier, "Ctrl+K" },
        { Qt::Key_N, Qt::ControlModifier, "Ctrl+N" },
        { Qt::Key_1, Qt::ControlModifier, "Ctrl+1" },
        { Qt::Key_Comma, Qt::ControlModifier, "Ctrl+," },
        { Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, "Ctrl+Alt+S" },
    };
    QStringList expected;
    for (const Press &press : presses) {
        QTest::keyClick(&window, press.key, press.modifiers);
        expected.append(QString::fromLatin1(press.fired));
        EXPECT_TRUE(waitUntil([&] { return view->property("fired").toStringList() == expected; },
                              std::chrono::seconds(3)))
            << press.fired << " gave "
            << view->property("fired").toStringList().join(u' ').toStdString();
        EXPECT_TRUE(web->hasActiveFocus()) << press.fired; // the editor keeps the keyboard
    }
    // The shortcuts did not also type into the note: it holds its words and the letters typed.
    QTest::qWait(500);
    QString text = changed.last().first().toString();
    text.remove(u'z');
    EXPECT_EQ(text.toStdString(), "Plain words");
}

// The arrow down from the last line selects the block after it whole; a letter typed then goes
// into a new paragraph after the block, which stays: a link's definition or a rule is never
// replaced by typing.
TEST_F(EditorWebTest, TypingOverABlockSelectedWholeKeepsTheBlock)
{
    for (const QString block :
         { QStringLiteral("[plan]: https://example.com/plan"), QStringLiteral("---") }) {
        const QString markdown = QStringLiteral("Text\n\n") + block;
        EditorBridge *bridge = open(markdown);
        auto *web = view->findChild<QQuickItem *>(QStringLiteral("editorWebView"));
        ASSERT_TRUE(web);
        QSignalSpy changed(bridge, &EditorBridge::changed);
        window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(
            waitUntil([&] { return bridge->isShowingDocument(); }, std::chrono::seconds(10)));
        // On a busy machine the page may not yet take input when the first click lands.
        const QPointF inside = web->mapToScene(QPointF(40, 12));
        ASSERT_TRUE(waitUntil(
            [&] {
                QTest::mouseClick(&window, Qt::LeftButton, {}, inside.toPoint());
                return waitUntil([&] { return web->hasActiveFocus(); },
                                 std::chrono::milliseconds(500));
            },
            std::chrono::seconds(15)));
        QTest::qWait(200);

        QTest::keyClick(&window, Qt::Key_Down);
        QTest::qWait(200);
        QTest::keyClick(&window, Qt::Key_Z);

        ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }, std::chrono::seconds(10)))
            << block.toStdString();
        EXPECT_EQ(store->noteById("n-1")->content, markdown + QStringLiteral("\n\nz"))
            << block.toStdString();
    }
}

// Enter in the middle of a paragraph, through the page's own keys: both halves keep how they
// were written, entities and underscores included.
TEST_F(EditorWebTest, AParagraphBrokenInTwoKeepsHowItWasWritten)
{
    const QString markdown = QStringLiteral("Fish &amp; chips, _fried_, and more &amp; more.");
    EditorBridge *bridge = open(markdown);
    auto *web = view->findChild<QQuickItem *>(QStringLiteral("editorWebView"));
    ASSERT_TRUE(web);
    QSignalSpy changed(bridge, &EditorBridge::changed);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(waitUntil([&] { return bridge->isShowingDocument(); }, std::chrono::seconds(10)));
    const QPointF inside = web->mapToScene(QPointF(40, 12));
    ASSERT_TRUE(waitUntil(
        [&] {
            QTest::mouseClick(&window, Qt::LeftButton, {}, inside.toPoint());
            return waitUntil([&] { return web->hasActiveFocus(); }, std::chrono::milliseconds(500));
        },
        std::chrono::seconds(15)));
    // The caret to the start and then before "and" by the page's own keys, then Enter: keys reach
    // the page in order, where a selection set by script may be read after them.
    for (int step = 0; step < 60; ++step)
        QTest::keyClick(&window, Qt::Key_Left);
    const int before = int(QStringLiteral("Fish & chips, fried, ").size());
    for (int step = 0; step < before; ++step)
        QTest::keyClick(&window, Qt::Key_Right);
    QTest::keyClick(&window, Qt::Key_Return);

    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(store->noteById("n-1")->content.value_or(QString()).toStdString(),
              "Fish &amp; chips, _fried_, \n\nand more &amp; more.");
}

// What an expression of the page gives, as text.
QString pageValue(QJSEngine &engine, QObject *web, const QString &expression)
{
    QJSValue answer = engine.newObject();
    const QJSValue callback
        = engine
              .evaluate("(function (answer) { return function (result) {"
                        " answer.value = String(result); answer.done = true; }; })")
              .call({ answer });
    QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, expression),
                              Q_ARG(QJSValue, callback));
    if (!waitUntil([&] { return answer.property("done").toBool(); }, std::chrono::seconds(10)))
        return QStringLiteral("(no answer from the page)");
    return answer.property("value").toString();
}

// The user types fast at the end of the note while another device adds a line after another,
// each of which reaches the store as a conflict of its save and is merged in: every line of the
// other device stays, and every letter typed is there once, in order, in the store, on the
// service and on the page.
TEST_F(EditorWebTest, TypingFastWhileMergesLandLosesNoMergeAndNoLetter)
{
    const QString start
        = QStringLiteral("# Log\n\nFrom the other device:\n\nEnd of their lines.\n\nTyped:");
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    const auto lettersOf = [&](int count) {
        QString letters;
        for (int i = 0; i < count; ++i)
            letters += alphabet.at(i % alphabet.size());
        return letters;
    };
    for (const int interval : { 1, 20 }) {
        SCOPED_TRACE(testing::Message() << "a letter every " << interval << " ms");
        delete view;
        view = nullptr;
        VersionedNotes notes(service);
        notes.put(ownNote("n-1", "2026-03-04T10:00:00Z", "Log", { { "content", start } }));
        makeStore();
        run(store->sync());
        run(store->selectNote("n-1"));

        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Vesko.Notes
            Flickable {
                id: flick
                required property var store
                contentHeight: host.height + 400
                NoteDocumentModel { id: doc; store: flick.store; noteId: "n-1" }
                NoteEditorHost {
                    id: host
                    width: flick.width
                    store: flick.store
                    noteId: "n-1"
                    summaryId: doc.editorSummaryId
                    identity: doc.editorIdentity
                    markdown: doc.editorMarkdown
                    isEditable: doc.isEditable
                    scrollView: flick
                }
            })",
                          QUrl("qrc:/editor_merging_test.qml"));
        view = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { "store", QVariant::fromValue(store.get()) } }));
        ASSERT_TRUE(view) << component.errorString().toStdString();
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        EditorBridge *bridge = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                bridge = view->findChild<EditorBridge *>();
                return bridge && bridge->isShowingDocument();
            },
            std::chrono::seconds(30)));
        auto *web = view->findChild<QObject *>(QStringLiteral("editorWebView"));
        ASSERT_TRUE(web);

        // Types at the caret, at the end of the last paragraph, as the page's own input does: a
        // letter every `interval` ms, in the page, whatever the application is doing meanwhile.
        QMetaObject::invokeMethod(web, "runJavaScript",
                                  Q_ARG(QString,
                                        QStringLiteral(R"(
                (function () {
                  var e = document.querySelector('.ProseMirror'); e.focus();
                  var ps = e.querySelectorAll('p'); var r = document.createRange();
                  r.selectNodeContents(ps[ps.length - 1]); r.collapse(false);
                  var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);
                  window.errors = '';
                  window.onerror = function (m, s, l, c, err) { window.errors += (err && err.stack || m) + '\\n'; };
                  var letters = '%1', every = %2, start = performance.now();
                  window.typed = 0; window.typing = true;
                  // The letters due, a few at a time: between them the page answers the
                  // application and draws, as it does between keys.
                  var next = new MessageChannel();
                  function tick() {
                    if (!window.typing) return;
                    var due = Math.floor((performance.now() - start) / every) + 1;
                    for (var n = 0; n < 8 && window.typed < due; n++) {
                      document.execCommand('insertText', false, letters[window.typed % letters.length]);
                      window.typed++;
                    }
                    if (window.typed < due) next.port2.postMessage(0);
                    else setTimeout(tick, 1);
                  }
                  next.port1.onmessage = tick;
                  tick();
                })();)")
                                            .arg(alphabet)
                                            .arg(interval)),
                                  Q_ARG(QJSValue, QJSValue()));

        QStringList theirs;
        for (int round = 0; round < 20; ++round) {
            // Our next save meets the other device's line: a conflict, merged in.
            ASSERT_TRUE(waitUntil([&] { return store->pendingSave("n-1").has_value(); },
                                  std::chrono::seconds(10)))
                << "nothing typed reached the store before round " << round << "; the page typed "
                << pageValue(engine, web, "window.typed").toStdString()
                << "\nstore: " << store->noteById("n-1")->content.value_or("").toStdString();
            QJsonObject other = notes.note("n-1");
            const QString line = QStringLiteral("Line %1 of the other device.").arg(round);
            theirs.append(line);
            other.insert("content",
                         other.value("content").toString().replace("From the other device:\n\n",
                                                                   "From the other device:\n\n"
                                                                       + line + "\n\n"));
            notes.put(other);
            const int conflicts = notes.conflicts();
            run(store->flushPendingSave());
            EXPECT_GT(notes.conflicts(), conflicts) << "round " << round << " merged nothing";
            QTest::qWait(interval * 3);
        }

        const int typed = pageValue(engine, web, "(window.typing = false, window.typed)").toInt();
        ASSERT_GT(typed, 20);
        // The page hands over its last steps; then the store saves.
        QString onPage;
        const bool settled = waitUntil(
            [&] {
                onPage = pageValue(engine, web, "window.veskoEditor.markdown()");
                return onPage == store->noteById("n-1")->content;
            },
            std::chrono::seconds(20));
        EXPECT_TRUE(settled) << "the page holds " << onPage.toStdString() << "\nthe store "
                             << store->noteById("n-1")->content.value_or("").toStdString();
        EXPECT_TRUE(run(store->flushPendingSave()));

        const QString onService = notes.note("n-1").value("content").toString();
        const QString inStore = store->noteById("n-1")->content.value_or(QString());
        EXPECT_EQ(onService, inStore);
        const QString expectedEnd = QStringLiteral("\n\nTyped:") + lettersOf(typed);
        EXPECT_TRUE(onService.endsWith(expectedEnd))
            << "letters lost, doubled or out of order: " << onService.toStdString();
        for (const QString &line : std::as_const(theirs))
            EXPECT_EQ(onService.count(line), 1)
                << line.toStdString() << " in " << onService.toStdString();
        EXPECT_EQ(pageValue(engine, web, "window.errors").toStdString(), "") << "the page failed";
        EXPECT_TRUE(onService.startsWith("# Log\n\nFrom the other device:\n\n"));
        EXPECT_TRUE(onService.contains("\n\nEnd of their lines.\n\nTyped:"));
    }
}

// The application's new text deletes the paragraph the user is typing in before the letters
// typed reached it: the page does not drop them. It hands its text over, the application's merge
// keeps the user's line against the deletion, and the user is told so. The page's messages are
// held on their way until the new text is out, as on a busy machine.
TEST_F(EditorWebTest, LettersTypedIntoAParagraphANewTextDeletesAreKeptAndTold)
{
    const QString agreed = QStringLiteral("One\n\nTwo\n\nThree");
    store->updateNoteContent("n-1", agreed);
    EditorBridge *bridge = open(agreed);
    auto *web = view->findChild<QObject *>(QStringLiteral("editorWebView"));
    ASSERT_TRUE(web);
    ASSERT_TRUE(waitUntil([&] { return bridge->isShowingDocument(); }, std::chrono::seconds(10)));
    QStringList toasts;
    QObject::connect(store.get(), &WorkspaceStore::toastChanged, bridge, [&] {
        if (store->toast())
            toasts.append(store->toast()->text);
    });

    QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, QStringLiteral(R"(
        (function () {
          var transport = qt.webChannelTransport, send = transport.send;
          window.held = [];
          transport.send = function (message) { window.held.push(String(message)); };
          window.release = function () {
            transport.send = send;
            window.held.forEach(function (message) { send.call(transport, message); });
            window.held = [];
          };
          var e = document.querySelector('.ProseMirror'); e.focus();
          var r = document.createRange();
          r.selectNodeContents(e.querySelectorAll('p')[1]); r.collapse(false);
          var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);
          document.execCommand('insertText', false, ' more');
        })();)")),
                              Q_ARG(QJSValue, QJSValue()));
    const auto holds = [&](const char *what) {
        return waitUntil(
            [&] {
                return pageValue(engine, web,
                                 QStringLiteral("window.held && window.held.some(function (m) {"
                                                " return m.indexOf('%1') >= 0; })")
                                     .arg(QLatin1String(what)))
                    == "true";
            },
            std::chrono::seconds(10));
    };
    ASSERT_TRUE(holds(R"(\"type\":\"change\")")) << "the letters typed were not sent";

    const QString theirs = QStringLiteral("One\n\nThree");
    store->updateNoteContent("n-1", theirs);
    ASSERT_TRUE(holds(R"(\"final\":true)")) << "the page held nothing back for a merge";
    QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, "window.release()"),
                              Q_ARG(QJSValue, QJSValue()));

    QString onPage;
    const auto inStore = [&] { return store->noteById("n-1")->content.value_or(QString()); };
    EXPECT_TRUE(waitUntil(
        [&] {
            onPage = pageValue(engine, web, "window.veskoEditor.markdown()");
            return inStore() != theirs && onPage == inStore();
        },
        std::chrono::seconds(20)))
        << "the page holds " << onPage.toStdString() << "\nthe store " << inStore().toStdString();
    const QStringList lines = inStore().split(u'\n');
    EXPECT_TRUE(lines.contains("Two more")) << inStore().toStdString();
    EXPECT_TRUE(lines.contains("One") && lines.contains("Three")) << inStore().toStdString();
    EXPECT_EQ(toasts,
              QStringList { "This note changed while you were editing it. Where you both changed "
                            "the same lines, your version was kept: the text (1 line they "
                            "deleted is back)." });
}

} // namespace
} // namespace vesko::test
