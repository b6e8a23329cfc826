#include "design/theme_preference.h"
#include "design/theme_state.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)

using namespace vesko;

// Draws every component of the design system in light and then in dark appearance and writes
// design-light.png and design-dark.png into the folder given as the first argument.
int main(int argc, char **argv)
{
    // Animations follow the clock rather than the frame count, so slow software rendering still
    // settles the entrances before the pictures are taken.
    qputenv("QSG_USE_SIMPLE_ANIMATION_DRIVER", "1");
    QGuiApplication app(argc, argv);
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(outDir);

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

    // The first picture of a fresh OpenGL window misses layered effects; take one to throw away.
    view.grabWindow();

    int failures = 0;
    for (const ThemePreference preference : { ThemePreference::Light, ThemePreference::Dark }) {
        applyThemePreference(preference);
        // Let entrances settle and the shimmer and spinner reach a telling phase.
        QEventLoop wait;
        QTimer::singleShot(2000, &wait, &QEventLoop::quit);
        wait.exec();
        const QImage image = view.grabWindow();
        const QString path
            = QDir(outDir).filePath(QStringLiteral("design-%1.png").arg(rawValue(preference)));
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("wrote %s (%dx%d)\n", qPrintable(path), image.width(), image.height());
        }
    }
    return failures == 0 ? 0 : 1;
}
