// First frames of the application's two main screens against a bare window that imports the same
// modules, each made from a fresh QML engine. The sign-in screen uses the real authentication
// store after its restore found no session; the workspace holds the development fixture's notes.
#include "app/vesko_app.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(Vesko_ActionItemsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_UpdatePlugin)

namespace {

const QByteArray kImports = "import QtQuick\nimport QtQuick.Controls\nimport Vesko.App\n"
                            "import Vesko.Design\nimport Vesko.SignIn\nimport Vesko.Store\n";

// Loads `qml` (an ApplicationWindow) with `store` as its initial property and waits for the first
// frame on screen; returns the seconds it took.
double firstFrame(const QByteArray &qml, QObject *store)
{
    QElapsedTimer timer;
    timer.start();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    if (store)
        engine.setInitialProperties({ { QStringLiteral("store"), QVariant::fromValue(store) } });
    engine.loadData(kImports + qml);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        qFatal("the bench window did not load");
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    window->close();
    return seconds;
}

void BM_BareWindow(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(
            firstFrame("ApplicationWindow { width: 1320; height: 840; visible: true; "
                       "Rectangle { anchors.fill: parent; color: Theme.windowBackground } }",
                       nullptr));
}
BENCHMARK(BM_BareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SignInScreen(benchmark::State &state)
{
    auto *authentication = vesko::VeskoApp::instance()->authentication();
    authentication->startRestoreSession();
    while (authentication->phase().kind == vesko::AuthenticationStore::Phase::Kind::restoring)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    for (auto _ : state)
        state.SetIterationTime(firstFrame(
            "ApplicationWindow { width: 1320; height: 840; visible: true; "
            "LoginView { anchors.fill: parent; authentication: VeskoApp.authentication } }",
            nullptr));
}
BENCHMARK(BM_SignInScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WorkspaceWithFixtureNotes(benchmark::State &state)
{
    QFile file(QStringLiteral(VESKO_SEED_FIXTURE));
    file.open(QIODevice::ReadOnly);
    const QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
    QList<vesko::Note> notes;
    for (const QJsonValue &value : seed.value(QStringLiteral("notes")).toArray()) {
        if (const auto note = vesko::Note::fromJson(value))
            notes.append(*note);
    }
    vesko::VeskoUser user;
    user.id = QStringLiteral("bench-user");
    user.email = QStringLiteral("dev@vesko.local");
    user.displayName = QStringLiteral("Alex Morgan");
    vesko::WorkspaceStore store(
        user, std::nullopt, vesko::APIConfiguration { QUrl(QStringLiteral("http://127.0.0.1:9")) });
    store.merge(notes, {}, true);
    state.counters["notes"] = double(store.notes().size());
    for (auto _ : state)
        state.SetIterationTime(
            firstFrame("ApplicationWindow { id: w; required property WorkspaceStore store; width: "
                       "1320; height: 840; "
                       "visible: true; WorkspaceView { anchors.fill: parent; store: w.store } }",
                       &store));
}
BENCHMARK(BM_WorkspaceWithFixtureNotes)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTemporaryDir dir;
    vesko::AppPaths::setRootsForTesting(dir.filePath(QStringLiteral("support")),
                                        dir.filePath(QStringLiteral("tmp")));
    vesko::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    vesko::VeskoApp app(&defaults);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
