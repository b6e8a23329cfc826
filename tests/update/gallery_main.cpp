/*
 * Renders pictures of QML scenes for looking at, with no comparison against earlier ones. One
 * window loads the gallery, whose root object lists its scenes; for each appearance the loop
 * selects a scene by property, lets the event loop run and saves a grab of the window. The exit
 * code is 1 if the QML does not load or a picture cannot be written.
 */
#include "update_fixtures.h"

#include "design/theme_preference.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_UpdatePlugin)

using namespace vesko;

// Draws each scene of UpdateGallery.qml (the About page in every state, the sidebar's card and
// strip button, the update window in every phase) in light and in dark appearance, as
// <scene>-<appearance>.png in the folder given as the first argument.
int main(int argc, char **argv)
{
    // Makes animations follow a timer instead of the display's refresh; it must be set before Qt
    // Quick starts rendering.
    qputenv("QSG_USE_SIMPLE_ANIMATION_DRIVER", "1");
    QGuiApplication app(argc, argv);
    // Keeps settings and data away from the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(outDir);

    // The gallery imports these types, so they have to be registered before setSource loads it.
    qmlRegisterType<test::UpdaterFixture>("UpdateTestFixture", 1, 0, "UpdaterFixture");
    qmlRegisterType<test::UpdateWindowFixture>("UpdateTestFixture", 1, 0, "UpdateWindowFixture");

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(GALLERY_QML)));
    if (view.status() != QQuickView::Ready) {
        for (const QQmlError &error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.show();
    // The picture is dropped; the call just makes the window render once before the first scene.
    view.grabWindow();

    const QStringList scenes = view.rootObject()->property("scenes").toStringList();
    int failures = 0;
    for (const ThemePreference preference : { ThemePreference::Light, ThemePreference::Dark }) {
        applyThemePreference(preference);
        for (const QString &scene : scenes) {
            view.rootObject()->setProperty("scene", scene);
            QEventLoop wait;
            // Gives the new scene 600 ms of running event loop, so that bindings, layout and
            // transitions can proceed before the grab.
            QTimer::singleShot(600, &wait, &QEventLoop::quit);
            wait.exec();
            const QImage image = view.grabWindow();
            const QString path = QDir(outDir).filePath(
                QStringLiteral("%1-%2.png").arg(scene, rawValue(preference)));
            if (image.isNull() || !image.save(path)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(path));
                // One failed picture does not stop the rest; it only changes the exit code.
                ++failures;
            } else {
                std::printf("wrote %s\n", qPrintable(path));
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
