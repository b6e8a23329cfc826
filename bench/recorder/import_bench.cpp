// How the new-note import copes with one-hour files: the time and the bytes read by
// audioDurationSeconds on an MP3 (with and without its Xing header) and a WAV, and the peak
// memory of the whole import (measuring, then the upload to a loopback sink) of the WAV.
//
// Run by hand: build/bench/recorder/import_bench [folder for the one-hour files]
// The files are made with the ffmpeg program on first use and kept for later runs.

#include "platform/app_paths.h"
#include "platform/audio_duration.h"
#include "platform/user_defaults.h"
#include "service/api_configuration.h"
#include "store/workspace_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <optional>

using namespace vesko;

namespace {

// One field of /proc/self/io or /proc/self/status, in its own unit (bytes or kB).
qint64 procField(const char *file, const QByteArray &name)
{
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : proc.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

bool makeFixture(const QString &path, const QStringList &encoding)
{
    if (QFileInfo::exists(path))
        return true;
    QStringList args { "-hide_banner", "-loglevel",
                       "error",        "-y",
                       "-f",           "lavfi",
                       "-i",           "sine=frequency=440:sample_rate=48000:duration=3600",
                       "-ac",          "1" };
    args << encoding << path;
    std::printf("making %s ...\n", qPrintable(QFileInfo(path).fileName()));
    std::fflush(stdout);
    return QProcess::execute(QStringLiteral("ffmpeg"), args) == 0 && QFileInfo::exists(path);
}

void measureDuration(const QString &label, const QString &path)
{
    constexpr int runs = 20;
    qint64 seconds = 0;
    qint64 bestNs = std::numeric_limits<qint64>::max();
    qint64 totalNs = 0;
    qint64 readBytes = 0;
    for (int i = 0; i < runs; ++i) {
        const qint64 before = procField("/proc/self/io", "rchar");
        QElapsedTimer timer;
        timer.start();
        seconds = readAudioDurationSeconds(path);
        const qint64 ns = timer.nsecsElapsed();
        readBytes = procField("/proc/self/io", "rchar") - before;
        bestNs = std::min(bestNs, ns);
        totalNs += ns;
    }
    std::printf("%-22s %8.1f MB  length %5lld s  best %7.3f ms  mean %7.3f ms  read %8lld bytes\n",
                qPrintable(label), QFileInfo(path).size() / 1e6, static_cast<long long>(seconds),
                bestNs / 1e6, totalNs / 1e6 / runs, static_cast<long long>(readBytes));
}

QCoro::Task<> importOnce(WorkspaceStore *store, QString path, std::optional<UploadOutcome> *done)
{
    QCoro::Task<qint64> measuring = audioDurationSeconds(path);
    const qint64 seconds = co_await measuring;
    store->uploadRecording(path, int(seconds), QStringLiteral("default-summary"),
                           QStringLiteral("Default Summary"), std::nullopt, std::nullopt, false,
                           [done](UploadOutcome outcome) { *done = outcome; });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::current().filePath(QStringLiteral("import-fixtures"));
    QDir().mkpath(folder);
    const QString wav = QDir(folder).filePath(QStringLiteral("one-hour.wav"));
    const QString mp3 = QDir(folder).filePath(QStringLiteral("one-hour.mp3"));
    const QString mp3Bare = QDir(folder).filePath(QStringLiteral("one-hour-no-xing.mp3"));
    if (!makeFixture(wav, { "-c:a", "pcm_s16le" })
        || !makeFixture(mp3, { "-c:a", "libmp3lame", "-b:a", "64k" })
        || !makeFixture(mp3Bare, { "-c:a", "libmp3lame", "-b:a", "64k", "-write_xing", "0" })) {
        std::fprintf(stderr, "could not make the one-hour files with ffmpeg\n");
        return 1;
    }

    std::printf("audioDurationSeconds, 20 runs each (bytes read: rchar of one run)\n");
    measureDuration(QStringLiteral("WAV 48 kHz mono s16"), wav);
    measureDuration(QStringLiteral("MP3 64k with Xing"), mp3);
    measureDuration(QStringLiteral("MP3 64k without Xing"), mp3Bare);

    // The upload goes to a sink in another process, so that its buffers do not count here.
    QProcess sink;
    sink.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sink.start(QStringLiteral("python3"), { QStringLiteral(IMPORT_BENCH_SINK) });
    if (!sink.waitForStarted() || !sink.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the upload sink did not start\n");
        return 1;
    }
    const int port = sink.readLine().trimmed().toInt();

    QTemporaryDir home;
    AppPaths::setRootsForTesting(home.filePath(QStringLiteral("support")),
                                 home.filePath(QStringLiteral("tmp")));
    VeskoUser user;
    user.id = QStringLiteral("u-1");
    user.email = QStringLiteral("bench@example.com");
    UserDefaults defaults(home.filePath(QStringLiteral("defaults.ini")));
    WorkspaceStore::Environment environment;
    environment.defaults = &defaults;
    QUrl base;
    base.setScheme(QStringLiteral("http"));
    base.setHost(QStringLiteral("127.0.0.1"));
    base.setPort(port);
    WorkspaceStore store(user, QStringLiteral("bench-token"), APIConfiguration { base },
                         environment);

    // Forget the peak so far (writing 5 to clear_refs resets VmHWM), then import.
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    const qint64 rssBefore = procField("/proc/self/status", "VmRSS");
    std::optional<UploadOutcome> outcome;
    QElapsedTimer timer;
    timer.start();
    importOnce(&store, wav, &outcome);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (outcome || timer.elapsed() > 600000)
            app.quit();
    });
    poll.start(20);
    app.exec();
    const qint64 peak = procField("/proc/self/status", "VmHWM");
    std::printf("\nimport of the one-hour WAV (%.1f MB): %s in %.2f s\n",
                QFileInfo(wav).size() / 1e6,
                outcome == UploadOutcome::succeeded ? "uploaded" : "NOT uploaded",
                timer.elapsed() / 1000.0);
    std::printf("resident before %lld kB, peak during the import %lld kB (+%lld kB)\n",
                static_cast<long long>(rssBefore), static_cast<long long>(peak),
                static_cast<long long>(peak - rssBefore));
    sink.kill();
    sink.waitForFinished();
    return outcome == UploadOutcome::succeeded ? 0 : 1;
}
