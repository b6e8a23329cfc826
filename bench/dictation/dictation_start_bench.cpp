// The time from the start of a dictation to the provider's first audio frame, with a grant
// prefetched (prewarm before start) and without one (the start asks the service itself). The
// real microphone of the audio server (PULSE_SERVER / XDG_RUNTIME_DIR), the loopback fake
// service and the loopback fake provider; the system clock. Run by hand:
//
//     scripts/test-env build/bench/dictation/dictation_start_bench
//
// VESKO_BENCH_RUNS sets the runs of each kind (default 20). Prints the median and the slowest.
// The first frame needs 100 ms of audio; the test's sine source hands the first two seconds
// over at once, so the figures are the software's part, not the microphone's.
#include "dictation/dictation_controller.h"
#include "dictation/dictation_session_prefetch.h"
#include "platform/app_paths.h"
#include "platform/pulse_audio.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"
#include "support/fake_speech_provider.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vesko;
using namespace vesko::test;

namespace {

class Text : public QObject
{
public:
    QString value;
};

bool spinUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    }
    return true;
}

void spinFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
}

void report(const char *name, std::vector<double> times)
{
    if (times.empty()) {
        std::printf("%-28s no runs\n", name);
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-28s runs %zu  median %.1f ms  fastest %.1f ms  slowest %.1f ms\n", name,
                times.size(), times[times.size() / 2], times.front(), times.back());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!PulseAudio::shared().isAvailable()) {
        std::fprintf(stderr, "no audio server answers; run under scripts/test-env\n");
        return 1;
    }
    QTemporaryDir dir;
    AppPaths::setRootsForTesting(dir.filePath("support"), dir.filePath("tmp"));
    UserDefaults defaults(dir.filePath("defaults.ini"));
    FakeService service;
    FakeSpeechProvider provider;
    provider.script().words.clear();
    const QJsonObject grant {
        { "provider", "assemblyai" },
        { "wsUrl", provider.url(FakeSpeechProvider::Protocol::assemblyai).toString() }
    };
    service.on("POST", "/api/dictate/stream", FakeReply::json(200, grant));
    VeskoUser user;
    user.id = "bench";
    WorkspaceStore::Environment environment;
    environment.defaults = &defaults;
    WorkspaceStore store(user, QStringLiteral("token"), APIConfiguration { service.baseUrl() },
                         environment);

    const int runs = std::max(1, qEnvironmentVariableIntValue("VESKO_BENCH_RUNS") ?: 20);
    std::vector<double> cold;
    std::vector<double> prefetched;
    Text text;
    for (int run = 0; run < 2 * runs; ++run) {
        const bool prewarm = run % 2 == 1;
        DictationController controller;
        if (prewarm) {
            controller.prewarm(&store);
            // The pointer rests on the button a moment before the click.
            spinFor(300);
        }
        const int before = int(provider.connections().size());
        const qint64 startedAt = provider.elapsedMs();
        controller.start(DictationTextBinding { &text, "objectName" }, &store, nullptr);
        const bool arrived = spinUntil([&] {
            return provider.connections().size() > before
                && !provider.connections().last()->binaryFrames().isEmpty();
        });
        if (arrived) {
            const qint64 firstFrame = provider.connections().last()->frames.first().receivedAtMs;
            (prewarm ? prefetched : cold).push_back(double(firstFrame - startedAt));
        }
        controller.stop();
        spinFor(100);
    }
    report("start to first frame", cold);
    report("... with a prefetched grant", prefetched);
    return 0;
}
