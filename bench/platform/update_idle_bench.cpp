// The update engine between its checks: started against a feed on loopback (HTTPS, an authority
// made for the run), it checks once soon after start, then waits a day. This measures the CPU
// time the process spends and the times it wakes up (voluntary context switches) during the wait
// that follows the first check. Run by hand:
//
//     build/bench/platform/update_idle_bench [seconds to watch, default 30]
#include "platform/clock.h"
#include "platform/update_engine.h"
#include "platform/user_defaults.h"
#include "support/update_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

using namespace vesko;
using namespace std::chrono_literals;

namespace {

class Silent final : public UpdaterDelegate
{
public:
    int checks = 0;
    bool supportsGentleReminders() override { return true; }
    bool shouldShowScheduledUpdateInWindow(const AppcastItem &) override { return false; }
    void willShowUpdate(bool, const AppcastItem &, UpdateStage) override { }
    void userAttendedToUpdate(const AppcastItem &) override { }
    void foundUpdate(const AppcastItem &) override { ++checks; }
    void foundNoUpdate() override { ++checks; }
    void aborted(const UpdateError &) override { }
    bool willInstallOnQuit(const AppcastItem &, std::function<void()>) override { return true; }
    void installFailed(const UpdateError &) override { }
};

double cpuSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

long wakeUps()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int watch = argc > 1 ? QByteArray(argv[1]).toInt() : 30;
    QTemporaryDir folder;
    const test::TestAuthority authority = test::TestAuthority::make();
    const test::TestSigningKey key = test::TestSigningKey::make();
    test::LoopbackHttpsServer server(authority);
    server.listen();
    server.setBody(QStringLiteral("/appcast.xml"), test::feedDocument({}));

    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    UpdateEngine::Configuration configuration;
    configuration.feedUrl = server.url(QStringLiteral("/appcast.xml"));
    configuration.publicKey = key.publicKey();
    configuration.currentVersion = QStringLiteral("1.0");
    configuration.executablePath = QCoreApplication::applicationFilePath();
    configuration.extraCaCertificates = { authority.authority() };
    configuration.temporaryFolder = folder.filePath(QStringLiteral("tmp"));
    configuration.firstCheckDelay = 1s;
    Silent delegate;
    UpdateEngine engine(configuration, &delegate, &defaults, Clock::system());
    engine.startUpdater();

    QElapsedTimer waited;
    waited.start();
    while (delegate.checks == 0 && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (delegate.checks == 0) {
        std::fprintf(stderr, "the first check did not end\n");
        return 1;
    }
    // Let the finished check's connection close, then watch.
    QEventLoop settle;
    QTimer::singleShot(2000, &settle, &QEventLoop::quit);
    settle.exec();

    const double cpuBefore = cpuSeconds();
    const long wakeUpsBefore = wakeUps();
    QEventLoop idle;
    QTimer::singleShot(watch * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    // The watch's own timer wakes the loop once at its end.
    const double cpu = cpuSeconds() - cpuBefore;
    const long woke = wakeUps() - wakeUpsBefore;
    std::printf("after the first check, over %d s: CPU %.3f ms, %ld wake-ups (1 is the watch's own "
                "timer); checks so far %d, next check in a day\n",
                watch, cpu * 1000, woke, delegate.checks);
    return 0;
}
