// What meeting detection costs while no audio server runs: the application's coordinator,
// activated as at launch, over a stretch of real time with PULSE_SERVER pointing at a socket
// that does not exist. Run by hand:
//
//     build/bench/recording/audio_outage_bench [seconds]
//
// Prints the CPU seconds per wall second of the process (1.0 = one core) and the log lines the
// outage produced.
#include "platform/user_defaults.h"
#include "recording/meeting_coordinator.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

using namespace vesko;

namespace {

int g_audioLines = 0;

void countAudioLines(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "ai.tarnwick.app.Audio") {
        ++g_audioLines;
        std::fprintf(stderr, "  log: %s\n", qPrintable(message));
    }
}

double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("PULSE_SERVER", "unix:" + dir.filePath("no-server-here").toLocal8Bit());
    QGuiApplication application(argc, argv);
    const int stretch = argc > 1 ? std::atoi(argv[1]) : 60;
    qInstallMessageHandler(&countAudioLines);

    UserDefaults defaults(dir.filePath("defaults.ini"));
    MeetingCoordinator::Environment environment;
    environment.defaults = &defaults;
    MeetingCoordinator coordinator(
        new MeetingRecorder(std::make_shared<RecordingStore>(dir.filePath("Recordings"))),
        environment);
    coordinator.activate();

    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    QEventLoop loop;
    QTimer::singleShot(stretch * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    const double cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime)
        - seconds(before.ru_stime);
    std::printf("no audio server, detection on, %d s: %.4f CPU s (%.3f %% of a core), "
                "%d audio log lines\n",
                stretch, cpu, 100 * cpu / stretch, g_audioLines);
    return 0;
}
