// The yardstick of startup_memory.py: a bare Qt Quick Controls window showing a list, with no
// code of the application. It prints the monotonic clock at its first frame on screen.
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls

ApplicationWindow {
    title: "Bare list"
    width: 1320
    height: 840
    visible: true

    ListView {
        anchors.fill: parent
        model: 40
        delegate: ItemDelegate {
            required property int index
            width: ListView.view.width
            text: "Row " + index
        }
        ScrollBar.vertical: ScrollBar {}
    }
}
)");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    static std::atomic<bool> reported = false;
    // Direct: the render thread (where there is one) swaps; printing is safe from there.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            if (reported.exchange(true))
                return;
            std::printf("first frame at %lld\n",
                        static_cast<long long>(QDeadlineTimer::current().deadlineNSecs()));
            std::fflush(stdout);
        },
        Qt::DirectConnection);
    return QGuiApplication::exec();
}
