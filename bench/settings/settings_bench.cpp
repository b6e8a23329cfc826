// How long the settings take from being asked for to their first frame, for each page, with the
// software renderer; and the CPU the voice card's recorder takes while it records, alone and with
// the card on screen. Run by hand:
//
//     scripts/test-env build/bench/settings/settings_bench
//
// Prints the median and the slowest of VESKO_BENCH_ROUNDS (default 15) openings per page (the
// very first opening, which loads the module's types and fonts, separately), then CPU seconds per
// wall second (1.0 = one core) over VESKO_BENCH_SECONDS (default 10) of recording.
#include "platform/app_paths.h"
#include "settings/voice_profile_card_model.h"
#include "store/workspace_store.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

using namespace vesko;

namespace {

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

// Milliseconds from creating the modal on `tab` to the first frame that shows it.
double openOnce(QQmlEngine &engine, QQuickWindow &window, WorkspaceStore &store, const QString &tab,
                const QByteArray &source)
{
    store.setSettingsTab(*WorkspaceStore::settingsTabFromRawValue(tab));
    QQmlComponent component(&engine);
    component.setData(source, QUrl::fromLocalFile(QStringLiteral("/bench/SettingsBench.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    QElapsedTimer timer;
    QEventLoop loop;
    const auto shown
        = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    timer.start();
    auto *modal = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        { { QStringLiteral("store"), QVariant::fromValue(&store) } }));
    if (!modal) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    modal->setParentItem(window.contentItem());
    modal->setSize(window.size());
    window.update();
    loop.exec();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(shown);
    delete modal;
    spin(0.05);
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    const int rounds = qEnvironmentVariableIsSet("VESKO_BENCH_ROUNDS")
        ? qEnvironmentVariable("VESKO_BENCH_ROUNDS").toInt()
        : 15;
    const double seconds = qEnvironmentVariableIsSet("VESKO_BENCH_SECONDS")
        ? qEnvironmentVariable("VESKO_BENCH_SECONDS").toDouble()
        : 10.0;

    QTemporaryDir dir;
    AppPaths::setRootsForTesting(dir.filePath(QStringLiteral("support")),
                                 dir.filePath(QStringLiteral("tmp")));
    VeskoUser user;
    user.id = QStringLiteral("bench");
    user.email = QStringLiteral("bench@example.com");
    user.displayName = QStringLiteral("Bench");
    // Nothing listens there: the pages show what the store holds, as before the settings load.
    WorkspaceStore store(user, QStringLiteral("token"),
                         APIConfiguration { QUrl(QStringLiteral("http://127.0.0.1:9")) });

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(1320, 840);
    window.show();
    spin(0.5);

    const QByteArray source = "import QtQuick\nimport Vesko.Settings\n"
                              "SettingsModal { }\n";
    std::printf("first frame of the settings, software renderer, %s, %d rounds\n",
                qPrintable(QGuiApplication::platformName()), rounds);
    const QStringList tabs { "account", "preferences",   "personalization",
                             "voice",   "notifications", "connectors",
                             "about" };
    std::printf("%-16s %7.1f ms (first opening of all)\n", "account",
                openOnce(engine, window, store, "account", source));
    for (const QString &tab : tabs) {
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i)
            times.push_back(openOnce(engine, window, store, tab, source));
        std::sort(times.begin(), times.end());
        std::printf("%-16s %7.1f ms median, %7.1f ms slowest\n", qPrintable(tab),
                    times[times.size() / 2], times.back());
    }

    // The recorder alone, then with the card on screen showing its meter.
    VoiceProfileCardModel card;
    card.setStore(&store);
    card.goTo(VoiceProfileCardModel::Phase::Ready);
    card.startSampleRecording();
    for (int i = 0; i < 100 && card.phase() != VoiceProfileCardModel::Phase::Recording; ++i)
        spin(0.05);
    if (card.phase() != VoiceProfileCardModel::Phase::Recording) {
        std::fprintf(stderr, "the recording did not start (is the audio server there?): %s\n",
                     qPrintable(card.error()));
        return 1;
    }
    spin(1);
    double before = cpuSeconds();
    spin(seconds);
    std::printf("%-28s %.3f CPU s per s\n", "voice recorder alone",
                (cpuSeconds() - before) / seconds);
    card.cancelSampleRecording();

    store.setSettingsTab(WorkspaceStore::SettingsTab::voice);
    QQmlComponent component(&engine);
    component.setData(source, QUrl::fromLocalFile(QStringLiteral("/bench/SettingsBench.qml")));
    auto *modal = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        { { QStringLiteral("store"), QVariant::fromValue(&store) } }));
    modal->setParentItem(window.contentItem());
    modal->setSize(window.size());
    spin(1);
    auto *shown = modal->findChild<QObject *>(QStringLiteral("voiceProfileCard"));
    auto *shownCard = shown ? shown->property("model").value<VoiceProfileCardModel *>() : nullptr;
    if (!shownCard) {
        std::fprintf(stderr, "no voice card on the page\n");
        return 1;
    }
    shownCard->goTo(VoiceProfileCardModel::Phase::Ready);
    shownCard->startSampleRecording();
    for (int i = 0; i < 100 && shownCard->phase() != VoiceProfileCardModel::Phase::Recording; ++i)
        spin(0.05);
    spin(1);
    before = cpuSeconds();
    spin(seconds);
    std::printf("%-28s %.3f CPU s per s\n", "recording with the card",
                (cpuSeconds() - before) / seconds);
    shownCard->cancelSampleRecording();
    delete modal;
    return 0;
}
