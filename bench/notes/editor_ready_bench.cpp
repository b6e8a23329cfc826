// Selecting a note until its editor is ready: a note with 20 KB of Markdown is selected in the
// notes workspace, and the time runs until its editor page has taken the text (the page is ready
// and has reported on the note's document). Runs on a real display (xvfb-run) with the web engine:
//     xvfb-run -a build/bench/notes/editor_ready_bench [runs]
#include "model/note_record.h"
#include "notes/editor_bridge.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

// Fills a store on temporary folders with generated notes, loads the notes workspace view into a
// window, and then requests the notes one after another. Everything runs on the main thread: the
// waits pump Qt's event loop and poll the view's editor bridges until one fits the store's current
// selection. An untimed wait for the first editor precedes the timed loop, whose figures are
// sorted for the printed summary.
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_NotesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TranscriptPlugin)

using namespace vesko;

namespace {

// Appends whole sections until the size is reached, so the text ends up to one section over it.
// The text is all ASCII, so QString's count of characters equals bytes in UTF-8. Both %1 marks of
// a section take the same number.
QString markdownOf(int bytes)
{
    QString text = QStringLiteral("# Quarterly review\n\n");
    int n = 0;
    while (text.size() < bytes) {
        text += QStringLiteral("## Section %1\n\nWe agreed on the **roadmap** and the launch date; "
                               "the [plan](https://example.com/%1) is shared.\n\n"
                               "- [ ] Follow up with the team\n- [x] Send the notes\n\n")
                    .arg(++n);
    }
    return text;
}

// Polls without sleeping, since processEvents returns once nothing is pending. The last call to
// done() counts a condition met in the final pass, even if the time ran out during it.
template<typename Predicate> bool spin(Predicate done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, as Qt's web engine needs its set-up done first.
    EditorWebEngine::initialize();
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which becomes one run; without an argument there
    // are five.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    AppPaths::setRootsForTesting(dir.filePath("support"), dir.filePath("tmp"));
    UserDefaults defaults(dir.filePath("d.ini"));
    VeskoUser user;
    user.id = "u-1";
    user.email = "ada@example.com";
    WorkspaceStore::Environment environment;
    environment.defaults = &defaults;
    WorkspaceStore store(user, std::nullopt, APIConfiguration { QUrl("http://127.0.0.1:9") },
                         environment);
    QList<Note> notes;
    // The timed loop asks for n-1 up to n-runs, so five runs need six notes, n-0 included.
    for (int i = 0; i < runs + 1; ++i) {
        Note note;
        note.id = QStringLiteral("n-%1").arg(i);
        note.userId = "u-1";
        note.title = QStringLiteral("Review %1").arg(i);
        note.createdAt
            = QStringLiteral("2026-03-04T10:%1:00Z").arg(10 + i, 2, 10, QLatin1Char('0'));
        note.content = markdownOf(20 * 1024);
        notes.append(note);
    }
    store.merge(notes, {}, true);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(1200, 800);
    window.show();
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Vesko.Notes\nNotesWorkspaceView { anchors.fill: parent }",
        QUrl("qrc:/bench.qml"));
    // The store is handed over at creation, so the view's first bindings already see it.
    QObject *object
        = component.createWithInitialProperties({ { "store", QVariant::fromValue(&store) } });
    if (!object) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto *root = qobject_cast<QQuickItem *>(object);
    root->setParentItem(window.contentItem());
    root->setSize(window.size());

    // Searches afresh at each poll. Comparing note ids keeps an editor still showing the previous
    // note from ending the wait early.
    auto readyBridge = [&]() -> EditorBridge * {
        const auto bridges = root->findChildren<EditorBridge *>();
        for (EditorBridge *bridge : bridges) {
            if (bridge->isShowingDocument() && bridge->noteId() == store.selectedNote()->id
                && bridge->contentHeight() > 200)
                return bridge;
        }
        return nullptr;
    };
    spin([&] { return readyBridge() != nullptr; }, 20000); // the first page warms the engine up

    QList<double> times;
    for (int i = 1; i <= runs; ++i) {
        QElapsedTimer timer;
        // Started before the request, so the selection's own work is counted.
        timer.start();
        store.requestSelectNote(QStringLiteral("n-%1").arg(i));
        if (!spin([&] { return readyBridge() != nullptr; }, 20000)) {
            std::fprintf(stderr, "the editor of n-%d did not get ready\n", i);
            return 1;
        }
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    // The median, minimum and maximum are read by position: of five times the median is index 2,
    // of four the upper middle one.
    std::sort(times.begin(), times.end());
    std::printf("select a note with 20 KB of Markdown until its editor is ready: median %.1f ms, "
                "min %.1f ms, max %.1f ms over %d runs\n",
                times.at(times.size() / 2), times.first(), times.last(), int(times.size()));
    // setParentItem sets only the visual parent, so the window does not delete the view; it goes
    // here while the store and engine still live.
    delete object;
    return 0;
}
