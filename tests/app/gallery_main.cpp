/*
 * Opens each scene in a window of its own and photographs it in both themes. A scene gets a fresh
 * workspace and sign-in fixture, its state is set through them before the QML loads, and the
 * loaded root may then name one item to click. Preferences live in a temporary folder, so earlier
 * runs do not influence the pictures. A missing click target or an unwritten picture is counted
 * and turns the exit code to 1 at the end, while a QML load error stops the run at once.
 */
#include "app/vesko_app.h"
#include "design/theme_preference.h"
#include "fixtures/workspace_fixture.h"
#include "platform/user_defaults.h"
#include "quick/sign_in_testbed.h"

#include <QApplication>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// Static QML plugins need an explicit reference, or the linker may drop them and the imports fail
// when the QML loads. The macro has to stand at file scope, outside any namespace.
Q_IMPORT_QML_PLUGIN(Vesko_ActionItemsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_AppPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_AskPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_Ask_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_UpdatePlugin)

using namespace vesko;

namespace {

// Runs an event loop for the given time, so that timers, animations and drawing go on. A plain
// sleep would block them.
void settle(int milliseconds)
{
    QEventLoop wait;
    QTimer::singleShot(milliseconds, &wait, &QEventLoop::quit);
    wait.exec();
}

// Searches the whole tree below root by object name and returns null if nothing matches, which the
// caller has to check.
QQuickItem *findItem(QObject *root, const QString &name)
{
    return root->findChild<QQuickItem *>(name);
}

// The seeded account of the screens: a handful of notes on fixed days.
QVariantList seededNotes()
{
    auto note = [](const char *id, const char *title, const char *createdAt, const char *status) {
        return QVariantMap {
            { "id", id }, { "title", title }, { "createdAt", createdAt }, { "status", status }
        };
    };
    // The notes cover the ready, processing and failed states. The overlays scene names n-3 and
    // its title in its alert, so the two must be changed together.
    return { note("n-1", "Weekly product sync", "2026-03-04T10:00:00Z", "ready"),
             note("n-2", "Design review: onboarding", "2026-03-04T08:30:00Z", "ready"),
             note("n-3", "Interview with Grace", "2026-03-03T16:00:00Z", "processing"),
             note("n-4", "Quarterly planning", "2026-03-02T09:00:00Z", "ready"),
             note("n-5", "1:1 with Ada", "2026-02-26T11:00:00Z", "failed") };
}

} // namespace

// Draws the application's screens (sign-in, code step, workspace with its sidebar in both forms,
// popups, overlays, About) in light and in dark appearance, and writes <scene>-<theme>.png into
// the folder given as the first argument. Comparing two runs shows what a change did to the look.
int main(int argc, char **argv)
{
    // Animations follow the clock rather than the frame count, so slow software rendering still
    // settles the entrances before the pictures are taken.
    qputenv("QSG_USE_SIMPLE_ANIMATION_DRIVER", "1");
    QApplication app(argc, argv);
    // Sends the standard locations to test folders, so that a run leaves the user's own files
    // alone. It comes before the application object, which might look them up.
    QStandardPaths::setTestModeEnabled(true);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // Arguments after the folder name the scenes to draw, and none means all. Passing verify and
    // about gives four pictures, two for each scene.
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    QDir().mkpath(outDir);

    // Declared before the defaults and the application so that it is destroyed after them, and the
    // folder outlives everything that uses its file.
    QTemporaryDir home;
    UserDefaults defaults(home.filePath(QStringLiteral("app-defaults.ini")));
    VeskoApp veskoApp(&defaults);

    const QStringList scenes
        = { "sign-in",       "sign-in-message", "verify",   "workspace",   "collapsed",
            "account-popup", "collapsed-popup", "overlays", "placeholder", "about" };
    int failures = 0;
    for (const QString &scene : scenes) {
        if (!only.isEmpty() && !only.contains(scene))
            continue;
        // The fixtures are declared before the view and therefore destroyed after it. The QML
        // holds plain pointers to them, so they must outlive it.
        test::WorkspaceFixture workspace;
        test::SignInTestbed signIn;
        workspace.build();
        if (scene != "sign-in" && scene != "sign-in-message" && scene != "verify")
            workspace.seedNotes(seededNotes());
        if (scene == "verify")
            signIn.arriveAtCodeStep(QStringLiteral("ada.lovelace@example.com"));
        WorkspaceStore *store = workspace.store();
        if (scene == "collapsed" || scene == "collapsed-popup") {
            store->setSidebarCollapsed(true);
            store->setProperty("workspaceTab", QStringLiteral("actions"));
        }
        if (scene == "overlays") {
            store->showToast(QStringLiteral("Failed to delete note"), true, false);
            workspace.showReadyAlert(QStringLiteral("n-3"), QStringLiteral("Interview with Grace"));
            store->setDeleteConfirmOpen(true);
        }
        if (scene == "placeholder")
            store->setSettingsOpen(true);

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        // These values are applied while the root object is being created, so they have to be set
        // before setSource.
        view.setInitialProperties({ { "scene", scene },
                                    { "workspace", QVariant::fromValue<QObject *>(&workspace) },
                                    { "signIn", QVariant::fromValue<QObject *>(&signIn) } });
        view.setSource(QUrl::fromLocalFile(QStringLiteral(GALLERY_QML)));
        // A local file loads within setSource, so the status is final here. All scenes share this
        // one QML file, so an error would most likely repeat for each of them.
        if (view.status() != QQuickView::Ready) {
            for (const QQmlError &error : view.errors())
                std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
            return 1;
        }
        view.show();
        // The first picture of a fresh OpenGL window misses layered effects; take one to throw
        // away.
        view.grabWindow();
        settle(500);
        // The root names the item to click for its scene, for example to open a popup. An empty
        // name means no click. If the item is missing, the failure is counted but the pictures are
        // still taken.
        const QString target = view.rootObject()->property("clickTarget").toString();
        if (!target.isEmpty()) {
            QQuickItem *item = findItem(view.rootObject(), target);
            if (!item) {
                std::fprintf(stderr, "%s: no %s to click\n", qPrintable(scene), qPrintable(target));
                ++failures;
            } else {
                // The centre is converted from the item's own coordinates to those of the window.
                // An item of 40 by 20 is clicked at (20, 10) from its own corner, wherever it
                // lies.
                const QPointF centre
                    = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
                QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
                // Away from the control again, so that no hover look is drawn.
                QTest::mouseMove(&view, QPoint(view.width() - 2, view.height() - 2));
            }
        }
        for (const ThemePreference preference : { ThemePreference::Light, ThemePreference::Dark }) {
            applyThemePreference(preference);
            // Leaves time for the change of theme and for running entrances to finish. With the
            // 500 ms above, a scene takes at least 3.5 seconds and all ten about 35.
            settle(1500);
            const QImage image = view.grabWindow();
            const QString path = QDir(outDir).filePath(
                QStringLiteral("%1-%2.png").arg(scene, rawValue(preference)));
            if (image.isNull() || !image.save(path)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(path));
                ++failures;
            } else {
                std::printf("wrote %s\n", qPrintable(path));
            }
        }
        // The theme applies to the whole application and would carry over, so it is set back for
        // the next scene to load and be clicked in light.
        applyThemePreference(ThemePreference::Light);
    }
    return failures == 0 ? 0 : 1;
}
