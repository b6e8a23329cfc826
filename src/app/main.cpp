/*
 * Builds the application in dependency order: the QApplication, the VeskoApp, then the engine that
 * loads Main.qml from the resources. The root window is handed to VeskoApp before meeting
 * detection starts, and the event loop runs last.
 */
#include "app/vesko_app.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vesko_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

int main(int argc, char *argv[])
{
    // The tray icon needs the widgets application; everything on screen is Qt Quick.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vesko"));
    QApplication::setOrganizationDomain(QStringLiteral("ai.tarnwick.app"));
    QApplication::setDesktopFileName(QStringLiteral("ai.tarnwick.app"));

    vesko::VeskoApp app(nullptr);

    // Declared after app, so on return the engine and its QML objects are destroyed while app
    // still exists.
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &application,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Vesko/App/Main.qml")));
    // The queued exit needs a running event loop, so a failed load is also caught here, before
    // exec().
    if (engine.rootObjects().isEmpty())
        return 1;
    app.attachWindow(qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()));
    app.startMeetingDetection();
    return QApplication::exec();
}
