// CPU of the process while the mascot plays its clip in a window, and with that window
// minimised and hidden, where nothing should play. Needs an X display; run by hand:
//
//     scripts/test-env build/bench/act/mascot_cpu_bench
//
// Prints CPU seconds per wall second (1.0 = one core) for each case over VESKO_BENCH_SECONDS
// (default 10) of real time, and whether the shown clip played.
#include <QEventLoop>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)

namespace {

const char *const kScene = R"(
import QtQuick
import QtQuick.Window
import Vesko.Act

Window {
    width: 240
    height: 160
    visible: true
    property alias mascot: mascot

    VeskoMascotView {
        id: mascot
        anchors.centerIn: parent
        size: 64
        mascotState: "thinking"
    }
}
)";

// A repeater's items are children of its parent item, not of the repeater's own object tree.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void spin(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

void measure(const char *look, double seconds, QMediaPlayer *player)
{
    const double before = cpuSeconds();
    spin(seconds);
    const double share = (cpuSeconds() - before) / seconds;
    std::printf("%-24s %.3f CPU s per s   clip %s\n", look, share,
                player->playbackState() == QMediaPlayer::PlayingState ? "playing" : "paused");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const double seconds = qEnvironmentVariableIsSet("VESKO_BENCH_SECONDS")
        ? qEnvironmentVariable("VESKO_BENCH_SECONDS").toDouble()
        : 10.0;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    auto *mascot = window->property("mascot").value<QQuickItem *>();
    auto *player = findItem(mascot, QStringLiteral("clip-thinking"))
                       ->findChild<QMediaPlayer *>(QStringLiteral("media"));

    spin(2); // the pipeline starts
    measure("playing", seconds, player);
    window->showMinimized();
    spin(1);
    measure("minimised", seconds, player);
    window->showNormal();
    spin(1);
    measure("shown again", seconds, player);
    window->hide();
    spin(1);
    measure("hidden", seconds, player);
    return 0;
}
