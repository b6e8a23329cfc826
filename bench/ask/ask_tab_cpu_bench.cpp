// The Ask tab's chat at the end of a 200-turn conversation, rendered in a window: CPU while it
// stands settled (nothing should tick) and while one answer thinks, and the main thread's time per
// streamed piece, from the piece leaving the service to the frame that shows it. Run by hand:
//
//     QT_QPA_PLATFORM=offscreen build/bench/ask/ask_tab_cpu_bench
//
// VESKO_BENCH_SECONDS (default 5) sets each CPU measurement's length.
#include "ask/ask_vesko_tab_model.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(Vesko_ActPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_AskPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_Ask_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DictationPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

using namespace vesko;
using vesko::test::FakeReply;
using vesko::test::FakeService;
using vesko::test::LiveBody;
using vesko::test::RecordedRequest;

namespace {

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QByteArray textEvent(const QString &text)
{
    return "data: " + QJsonDocument(QJsonObject { { "text", text } }).toJson(QJsonDocument::Compact)
        + "\n\n";
}

// CPU seconds per wall second while the event loop runs for `seconds`.
double cpuOver(double seconds)
{
    // An event loop, not QTest::qWait, which polls and would be counted.
    const double before = processCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (processCpuSeconds() - before) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const double seconds = qEnvironmentVariableIsSet("VESKO_BENCH_SECONDS")
        ? qEnvironmentVariable("VESKO_BENCH_SECONDS").toDouble()
        : 5.0;
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    FakeService service;
    std::shared_ptr<LiveBody> live;
    service.on("GET", "/api/user/settings", FakeReply::json(200, QJsonObject()));
    service.otherwise([&](const RecordedRequest &request) {
        if (!request.path.endsWith("/chat"))
            return FakeReply::json(200, QJsonObject());
        if (live)
            return FakeReply::liveEvents(live);
        const QString answer = QStringLiteral(
            "## Summary\nThe team agreed on **three** things:\n- ship the beta\n- hire a designer\n"
            "- move the offsite\n\nEverything else waits for next week's review.");
        return FakeReply::events({ textEvent(answer), "data: [DONE]\n\n" });
    });

    VeskoUser user;
    user.id = QStringLiteral("u-1");
    user.email = QStringLiteral("ada@example.com");
    WorkspaceStore::Environment environment;
    environment.defaults = &defaults;
    WorkspaceStore store(user, QStringLiteral("token"), APIConfiguration { service.baseUrl() },
                         environment);
    AskVeskoTabModel model(&defaults, Clock::system());
    model.setMode(AskVeskoTabModel::Mode::ask, true);

    for (int turn = 0; turn < 200; ++turn) {
        model.sendText(QStringLiteral("Question %1 about the meetings?").arg(turn), &store);
        if (!QTest::qWaitFor([&] { return !model.isStreaming(); }, 10000)) {
            std::fprintf(stderr, "turn %d never settled\n", turn);
            return 1;
        }
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Vesko.Ask\nAskVeskoChatWorkspace {}",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    QQmlComponent toggle(&engine);
    toggle.setData("import QtQuick\nItem { width: 120; height: 28 }",
                   QUrl(QStringLiteral("qrc:/toggle.qml")));
    std::unique_ptr<QObject> made(component.createWithInitialProperties(
        { { QStringLiteral("store"), QVariant::fromValue(&store) },
          { QStringLiteral("model"), QVariant::fromValue(&model) },
          { QStringLiteral("compact"), false },
          { QStringLiteral("toggle"), QVariant::fromValue(&toggle) } }));
    if (!made) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1000, 760);
    auto *workspace = qobject_cast<QQuickItem *>(made.get());
    workspace->setParentItem(window.contentItem());
    workspace->setSize(window.size());
    window.show();
    QTest::qWaitForWindowExposed(&window);
    QTest::qWait(1500); // the scroll to the end and the first frames

    std::printf("messages on screen: %d\n", int(model.messages().size()));
    // Calibration: the same window with nothing of the chat in it.
    if (qEnvironmentVariableIsSet("VESKO_BENCH_EMPTY"))
        workspace->setVisible(false);
    int idleFrames = 0;
    const auto counting
        = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++idleFrames; });
    std::printf("settled, CPU s/s: %.4f\n", cpuOver(seconds));
    std::printf("settled, frames drawn: %d\n", idleFrames);
    if (qEnvironmentVariableIsSet("VESKO_BENCH_WHO_TICKS")) {
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            const QByteArray type = item->metaObject()->className();
            if (type.contains("Waveform") || type.contains("Spinner") || type.contains("Thinking")
                || type.contains("Cursor"))
                std::printf("  item %s visible %d\n", type.constData(), int(item->isVisible()));
            for (QObject *child : item->children()) {
                const QByteArray childType = child->metaObject()->className();
                if ((childType.contains("Animation") || childType.contains("Timer"))
                    && child->property("running").toBool())
                    std::printf("  running: %s in %s\n", childType.constData(), type.constData());
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window.contentItem());
        for (QObject *object : made->findChildren<QObject *>()) {
            const QByteArray type = object->metaObject()->className();
            if ((type.contains("Animation") || type.contains("Timer"))
                && object->property("running").toBool()) {
                QObject *owner = object->parent();
                std::printf("  running: %s in %s (%s)\n", type.constData(),
                            owner ? owner->metaObject()->className() : "-",
                            owner ? qPrintable(owner->objectName()) : "");
            }
        }
    }
    QObject::disconnect(counting);

    live = std::make_shared<LiveBody>();
    model.sendText(QStringLiteral("And the last one?"), &store);
    QTest::qWait(500);
    std::printf("thinking, CPU s/s: %.4f\n", cpuOver(seconds));

    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    QList<double> perChunk;
    QString text;
    for (int piece = 0; piece < 200; ++piece) {
        const QString words = QStringLiteral("word%1 and more words, ").arg(piece);
        text += words;
        const int framesBefore = frames;
        const double start = threadCpuSeconds();
        live->write(textEvent(words));
        QTest::qWaitFor(
            [&] {
                return model.messages().last().text.size() >= text.size() && frames > framesBefore;
            },
            1000);
        perChunk.append((threadCpuSeconds() - start) * 1000.0);
    }
    live->write("data: [DONE]\n\n");
    live->end();
    std::sort(perChunk.begin(), perChunk.end());
    double sum = 0;
    for (double value : perChunk)
        sum += value;
    std::printf("streamed piece, main-thread ms: mean %.2f, median %.2f, p95 %.2f, max %.2f\n",
                sum / double(perChunk.size()), perChunk.at(perChunk.size() / 2),
                perChunk.at(int(perChunk.size() * 0.95)), perChunk.last());
    return 0;
}
