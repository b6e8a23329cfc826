// The yardsticks of idle_cpu_memory.py: a bare Qt Quick window of the application's size with no
// code of the application, showing either one turning spinner the size of the processing
// placeholder's spinning parts, or a focused text field whose cursor blinks.
//
//   bare_idle_window spinner|cursor
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

constexpr auto spinner = R"(
import QtQuick

Window {
    title: "Bare idle window"
    width: 1320
    height: 840
    visible: true
    color: "white"

    Item {
        anchors.centerIn: parent
        width: 36
        height: 36
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "transparent"
            border.width: 3
            border.color: "#E5E7EB"
        }
        Rectangle {
            width: 12
            height: 3
            x: 24
            y: 16.5
            color: "#6366F1"
        }
        NumberAnimation on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
)";

constexpr auto cursor = R"(
import QtQuick

Window {
    title: "Bare idle window"
    width: 1320
    height: 840
    visible: true
    color: "white"

    TextInput {
        anchors.centerIn: parent
        width: 300
        font.pixelSize: 15
        focus: true
    }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const bool wantsCursor = argc > 1 && std::strcmp(argv[1], "cursor") == 0;
    QQmlApplicationEngine engine;
    engine.loadData(wantsCursor ? cursor : spinner);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            static std::atomic<bool> reported = false;
            if (reported.exchange(true))
                return;
            std::printf("first frame\n");
            std::fflush(stdout);
        },
        Qt::DirectConnection);
    return QGuiApplication::exec();
}
