// CPU of the process while a meeting records, with the floating card hidden, folded into the
// pill (whose live dot redraws every frame) and shown in full. Needs the audio server and an X
// display; run by hand:
//
//     scripts/test-env build/bench/recorder/card_cpu_bench
//
// Prints CPU seconds per wall second (1.0 = one core) for each look over VESKO_BENCH_SECONDS
// (default 10) of real time. The hidden figure is the recorder's own cost; the others add the
// card's.
#include "platform/user_defaults.h"
#include "recorder/meeting_card_model.h"
#include "recorder/meeting_card_window.h"
#include "recording/meeting_coordinator.h"
#include "recording/recording_store.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>
#include <cstdio>

#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_RecorderPlugin)

using namespace vesko;
using Action = MeetingCoordinator::MeetingCardAction;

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

double measure(const char *look, double seconds)
{
    const double before = cpuSeconds();
    spin(seconds);
    const double share = (cpuSeconds() - before) / seconds;
    std::printf("%-28s %.3f CPU s per s\n", look, share);
    return share;
}

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    const double seconds = qEnvironmentVariableIsSet("VESKO_BENCH_SECONDS")
        ? qEnvironmentVariable("VESKO_BENCH_SECONDS").toDouble()
        : 10.0;

    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    MeetingRecorder recorder(std::make_shared<RecordingStore>(dir.filePath("Recordings")));
    MeetingCoordinator::Environment environment;
    environment.defaults = &defaults;
    environment.snapshot = [] { return AudioProcessSnapshot(); };
    MeetingCoordinator coordinator(&recorder, environment);
    MeetingCardWindow::install(nullptr);

    coordinator.setSignedInUserId(QStringLiteral("bench"));
    coordinator.meetingStarted({ "zoom", "Zoom", MeetingApp::Kind::App });
    coordinator.perform(Action::start);
    for (int i = 0; i < 100 && recorder.phase() != MeetingRecorder::Phase::Recording; ++i)
        spin(0.05);
    if (recorder.phase() != MeetingRecorder::Phase::Recording) {
        std::fprintf(stderr, "the recording did not start (is the audio server there?)\n");
        return 1;
    }
    spin(1);
    std::printf("recording, %g s per look, %s\n", seconds,
                qPrintable(QGuiApplication::platformName()));

    measure("card hidden", seconds);

    auto *card = static_cast<MeetingCardWindow *>(coordinator.window().panel());
    coordinator.perform(Action::show);
    spin(3); // it folds into the pill 2.5 s after it shows
    if (!card || !card->model()->isCompact())
        std::fprintf(stderr, "warning: the card is not the pill\n");
    measure("card as the pill", seconds);

    card->model()->pillClicked();
    spin(0.5);
    measure("card in full", seconds);

    coordinator.perform(Action::hide);
    spin(0.5);
    measure("card hidden again", seconds);

    coordinator.perform(Action::stop);
    for (int i = 0; i < 200 && recorder.phase() != MeetingRecorder::Phase::Idle; ++i)
        spin(0.05);
    return 0;
}
