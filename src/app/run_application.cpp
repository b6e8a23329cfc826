#include "app/run_application.h"

#include "app/startup_trace.h"
#include "app/vesko_app.h"
#include "connections/web_auth_sheet.h"
#include "notes/editor_bridge.h"
#include "platform/display_platform.h"
#include "platform/single_instance.h"
#include "platform/update_installer.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vesko_ActionItemsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_AskPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_Ask_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_ConnectionsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_NotesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_RecorderPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SharingPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TemplatesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TranscriptPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_UpdatePlugin)

namespace {

// From the application object to the end of its event loop. When it returns every object of the
// run is gone, the single instance's socket too: a build started afterwards is the only one.
int runWindow(int argc, char *argv[])
{
    // Qt Quick's atlas for small images is as large as the screen's next power of two by default
    // (2048 by 1024 for our window: 8 MiB held from the first icon on); the icons, marks and
    // avatars it holds fit in a fraction of that, and larger images get textures of their own.
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH")
        && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
    // Everything on screen is 2D and no clip is rotated, so nothing needs a depth or stencil
    // buffer: without them each window and layer is a buffer smaller, and a frame drawn without a
    // GPU (a blinking cursor redraws the whole window) neither clears nor tests depth for every
    // pixel. A rotated item that clips would need the stencil buffer back.
    if (!qEnvironmentVariableIsSet("QSG_NO_DEPTH_BUFFER"))
        qputenv("QSG_NO_DEPTH_BUFFER", "1");
    // The meeting card's place and its staying on top hold on X11 only: on a Wayland session
    // the application is an XWayland client wherever the session offers one.
    vesko::choosePreferredDisplayPlatform();
    // The note editor's web engine must be set up before the application object.
    vesko::EditorWebEngine::initialize();
    // The tray icon needs the widgets application; everything on screen is Qt Quick.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vesko"));
    QApplication::setOrganizationDomain(QStringLiteral("ai.tarnwick.app"));
    QApplication::setDesktopFileName(QStringLiteral("ai.tarnwick.app"));

    vesko::SingleInstance instance;
    instance.listen();

    vesko::VeskoApp app(nullptr);
    QObject::connect(&instance, &vesko::SingleInstance::argumentsReceived, &app,
                     [&app](const QStringList &arguments) {
                         // A sign-in's callback goes to the connect that waits for it, and
                         // nowhere else; the user is back from the browser either way. (A
                         // callback given to the first launch finds nothing waiting: dropped.)
                         vesko::WebAuthSheet::offerLaunchArguments(arguments);
                         app.showMainWindow();
                     });
    // The long-lived objects in their order: the authentication store, then the updater (whose
    // first scheduled check comes soon after start); the meeting coordinator follows the window.
    app.authentication();
    app.updater();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &application,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Vesko/App/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    app.attachWindow(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()));
    vesko::traceStartupFrames(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()),
                              app.authentication());
    app.startMeetingDetection();
    return QApplication::exec();
}

} // namespace

int vesko::runApplication(int argc, char *argv[])
{
    // A later launch (a second click, the login item, a link with our scheme) hands over to the
    // running process before anything of the GUI exists: two processes would run two meeting
    // coordinators over one set of recordings.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    switch (vesko::SingleInstance::start(arguments)) {
    case vesko::SingleInstance::Role::Forwarded:
        return 0;
    case vesko::SingleInstance::Role::Unresponsive:
        std::fprintf(stderr, "Vesko is already running but does not respond.\n");
        return 1;
    case vesko::SingleInstance::Role::Primary:
        break;
    }
    const int status = runWindow(argc, argv);
    // After the normal quit path (pending edits written, a recording ended): the update that
    // waits for the quit is installed, and the new build started when the user asked for that.
    vesko::UpdateInstaller::finishPendingInstall();
    return status;
}
