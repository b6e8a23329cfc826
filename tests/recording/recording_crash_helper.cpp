// Starts a recording into the given root and keeps it running until the process is killed;
// the fault test kills it with SIGKILL at chosen moments.
//
//     recording_crash_helper <root> <user id>
#include "recording/meeting_recorder.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace vesko;

namespace {

QCoro::Task<> startRecording(MeetingRecorder *recorder, QString userId)
{
    try {
        co_await recorder->start(userId, QStringLiteral("default-summary"),
                                 QStringLiteral("Default Summary"), std::nullopt);
    } catch (const MeetingRecorder::RecorderError &error) {
        std::fprintf(stdout, "FAILED %s\n", qPrintable(error.description()));
        std::fflush(stdout);
        QCoreApplication::exit(2);
        co_return;
    }
    std::fprintf(stdout, "STARTED %s\n", qPrintable(recorder->manifest()->id));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: recording_crash_helper <root> <user id>\n");
        return 1;
    }
    MeetingRecorder recorder(std::make_shared<RecordingStore>(QString::fromLocal8Bit(argv[1])));
    QTimer::singleShot(0, &app,
                       [&] { startRecording(&recorder, QString::fromLocal8Bit(argv[2])); });
    return app.exec();
}
