// Note audio playback, measured against the loopback fake service and the real audio server.
// Run by hand in a Release build:
//
//     scripts/test-env build/bench/transcript/playback_bench
//
// BM_FirstAudio: the time from play() until the first audio reaches the device, and the bytes
// fetched from the service until then, for a recording of 1 or 60 minutes, from the start and
// after a seek to 45:00 (0:45 for the short one, the same share of it being pointless). Neither
// should grow with the length.
//
// BM_RangeIgnoringHostMemory: the growth of the peak resident memory while a host that ignores
// Range sends a 600 MB file, against the 20 s of decoded audio kept ahead.
//
// BM_PlayingCpu: CPU seconds per wall second of the process (1.0 = one core) while the
// recording plays at 1x or 2x with the transcript view shown, and for comparison without any
// view (VESKO_BENCH_SECONDS, default 20).
#include "platform/aac_file_writer.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "service/api_configuration.h"
#include "service/workspace_api.h"
#include "store/note_audio_players.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"
#include "support/generated_host.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QQmlEngine>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>

#include <sys/resource.h>

Q_IMPORT_QML_PLUGIN(Vesko_NotesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TranscriptPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)

using namespace vesko;
using namespace std::chrono_literals;
using vesko::test::FakeReply;
using vesko::test::FakeService;
using vesko::test::GeneratedHost;
using vesko::test::RecordedRequest;

namespace {

constexpr int kRate = 24000;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// The transcript view as the notes reader shows it: with the note's tab bar and title field.
QString transcriptHost()
{
    const QString path = scratch().filePath(QStringLiteral("TranscriptHost.qml"));
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) {
        file.write(R"(import QtQuick
import Vesko.Notes
import Vesko.Transcript
TranscriptView {
    id: view
    tabsBar: NoteTabsBar { store: view.store; noteId: view.noteId }
    titleField: NoteTitleField { store: view.store; noteId: view.noteId; maxLines: 2 }
}
)");
    }
    return path;
}

// A recording of `minutes`: a quiet tone, mono AAC as the recorder writes it. Made once.
const QByteArray &recording(int minutes)
{
    static QHash<int, QByteArray> made;
    if (!made.contains(minutes)) {
        const QString path = scratch().filePath(QStringLiteral("r%1.m4a").arg(minutes));
        AacFileWriter writer;
        writer.open(path, kRate);
        std::vector<float> second(kRate);
        for (int s = 0; s < minutes * 60; ++s) {
            for (int i = 0; i < kRate; ++i)
                second[size_t(i)]
                    = 0.2f * float(std::sin(2 * M_PI * 220 * (s * kRate + i) / kRate));
            writer.write(second.data(), kRate);
        }
        writer.finish();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        made.insert(minutes, file.readAll());
    }
    return made[minutes];
}

// Serves `body` with byte ranges and counts what it sent.
void serve(FakeService &service, const QByteArray &body, qint64 *sent)
{
    service.on("GET", "/api/notes/n1/audio", [body, sent](const RecordedRequest &request) {
        static const QRegularExpression range(QStringLiteral(R"(bytes=(\d+)-(\d*))"));
        const auto match = range.match(QString::fromLatin1(request.header("Range")));
        const qint64 first = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        qint64 last = match.hasMatch() && !match.captured(2).isEmpty()
            ? match.captured(2).toLongLong()
            : body.size() - 1;
        last = std::min<qint64>(last, body.size() - 1);
        const QByteArray slice = body.mid(first, last - first + 1);
        *sent += slice.size();
        return FakeReply::text(206, slice, "audio/mp4")
            .withHeader("Content-Range",
                        "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                            + QByteArray::number(body.size()));
    });
}

// Runs the event loop, looking at `condition` every millisecond, without spinning the CPU (the
// CPU figures would otherwise measure the waiting).
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

void runFor(std::chrono::milliseconds stretch)
{
    QEventLoop loop;
    QTimer::singleShot(stretch, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_FirstAudio(benchmark::State &state)
{
    const int minutes = int(state.range(0));
    const bool seekFirst = state.range(1) != 0;
    const QByteArray &audio = recording(minutes);
    FakeService service;
    qint64 sent = 0;
    serve(service, audio, &sent);
    WorkspaceAPI api(APIConfiguration { service.baseUrl() }, QStringLiteral("tok"));
    qint64 bytes = 0;
    for (auto _ : state) {
        sent = 0;
        NoteAudioPlayer player(QStringLiteral("n1"), QStringLiteral("/api/notes/n1/audio"),
                               minutes * 60.0);
        player.api = &api;
        if (seekFirst)
            player.seek(minutes == 60 ? 45 * 60 : 45, false);
        QElapsedTimer timer;
        timer.start();
        player.play();
        const bool started = waitUntil(
            [&] {
                return player.mediaPlayer()
                    && player.mediaPlayer()->timeControlStatus()
                    == MediaPlayer::TimeControlStatus::playing;
            },
            30s);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!started) {
            state.SkipWithError("no audio played");
            return;
        }
        bytes = sent;
        player.pause();
    }
    state.counters["bytes_before_audio"] = double(bytes);
    state.counters["file_bytes"] = double(audio.size());
}
BENCHMARK(BM_FirstAudio)
    ->ArgsProduct({ { 1, 60 }, { 0, 1 } })
    ->ArgNames({ "minutes", "seek" })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Peak resident memory of the process so far, and the way to start counting it afresh.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A host that ignores Range and answers with the whole of a 600 MB WAV file: playback from the
// start, a seek to the middle (300 MB on) and playback there. The growth of the peak resident
// memory of the process is set against the 20 s of decoded audio the engine keeps ahead; the
// host writes only as fast as it is read, so the figure is the client's.
void BM_RangeIgnoringHostMemory(benchmark::State &state)
{
    constexpr int kToneRate = 24000;
    const double seconds = 600.0 * 1024 * 1024 / (2.0 * kToneRate);
    GeneratedHost host(GeneratedHost::toneLength(seconds, kToneRate),
                       GeneratedHost::tone(seconds, kToneRate));
    WorkspaceAPI api(APIConfiguration { QUrl(QStringLiteral("http://127.0.0.1:9")) },
                     QStringLiteral("tok"));
    qint64 growth = 0;
    double position = 0;
    for (auto _ : state) {
        NoteAudioPlayer player(QStringLiteral("n1"), host.url().toString(), seconds);
        player.api = &api;
        runFor(200ms);
        resetPeakResident();
        const qint64 base = peakResidentBytes();
        player.play();
        if (!waitUntil([&] { return player.isPlaying() && !player.isBuffering(); }, 30s)) {
            state.SkipWithError("no audio played");
            return;
        }
        runFor(4s);
        player.seek(seconds / 2, true);
        waitUntil([&] { return !player.progress()->isSeeking() && !player.isBuffering(); }, 60s);
        runFor(3s);
        position = player.progress()->time();
        growth = peakResidentBytes() - base;
        player.pause();
    }
    state.counters["peak_growth_mib"] = double(growth) / (1024 * 1024);
    state.counters["decoded_20s_mib"] = 20.0 * kToneRate * 4 / (1024 * 1024);
    state.counters["host_written_mib"] = double(host.bytesWritten()) / (1024 * 1024);
    state.counters["position_s"] = position;
}
BENCHMARK(BM_RangeIgnoringHostMemory)->Iterations(1)->Unit(benchmark::kSecond);

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6
        + double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

void BM_PlayingCpu(benchmark::State &state)
{
    const double speed = double(state.range(0)) / 100;
    const bool withView = state.range(1) != 0;
    const int stretch = std::max(1, qEnvironmentVariableIntValue("VESKO_BENCH_SECONDS"));
    const int seconds = qEnvironmentVariableIsSet("VESKO_BENCH_SECONDS") ? stretch : 20;
    const QByteArray &audio = recording(60);
    FakeService service;
    qint64 sent = 0;
    serve(service, audio, &sent);

    AppPaths::setRootsForTesting(scratch().filePath(QStringLiteral("support")),
                                 scratch().filePath(QStringLiteral("tmp")));
    UserDefaults defaults(scratch().filePath(QStringLiteral("defaults.ini")));
    VeskoUser user;
    user.id = QStringLiteral("u-1");
    WorkspaceStore::Environment environment;
    environment.defaults = &defaults;
    WorkspaceStore store(user, QStringLiteral("tok"), APIConfiguration { service.baseUrl() },
                         environment);
    Note note;
    note.id = QStringLiteral("n1");
    note.title = QStringLiteral("An hour of talk");
    note.durationSeconds = 3600;
    note.audioUrl = QStringLiteral("/api/notes/n1/audio");
    note.speakers = { Speaker { QStringLiteral("a"), QStringLiteral("Ada"), std::nullopt },
                      Speaker { QStringLiteral("b"), QStringLiteral("Ben"), std::nullopt } };
    for (int i = 0; i < 600; ++i)
        note.transcript.append(TranscriptSegment {
            i % 2 ? QStringLiteral("a") : QStringLiteral("b"), i * 6.0, i * 6.0 + 5.5,
            QStringLiteral("Turn %1: a sentence or two of what was said at this point.").arg(i) });
    store.merge({ note }, {}, true);
    NoteAudioPlayer *player = store.audioPlayers()->player(note.id, note.audioUrl, 3600);

    std::unique_ptr<QQuickView> view;
    if (withView) {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setInitialProperties({ { QStringLiteral("store"), QVariant::fromValue(&store) },
                                     { QStringLiteral("noteId"), note.id },
                                     { QStringLiteral("player"), QVariant::fromValue(player) } });
        view->setSource(QUrl::fromLocalFile(transcriptHost()));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1100, 800);
        view->show();
    } else {
        player->api = store.api();
        player->prepare(0);
    }
    player->setSpeed(speed);
    player->play();
    if (!waitUntil([&] { return player->isPlaying() && !player->isBuffering(); }, 30s)) {
        state.SkipWithError("no audio played");
        return;
    }
    double fraction = 0;
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runFor(std::chrono::seconds(seconds));
        fraction = (cpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
    }
    state.counters["cpu_per_wall_second"] = fraction;
    state.counters["media_seconds_played"] = player->progress()->time();
    player->pause();
}
BENCHMARK(BM_PlayingCpu)
    ->ArgsProduct({ { 100, 200 }, { 1, 0 } })
    ->ArgNames({ "speed_percent", "transcript_shown" })
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
