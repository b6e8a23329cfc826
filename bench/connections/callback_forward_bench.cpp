// How long a sign-in's callback takes to reach the waiting connect: from starting `vesko-callback
// ai.tarnwick.app:/integrations/callback?…` (what the scheme's desktop entry runs) to the running
// process handing the address to the waiting sheet. The forwarder builds no GUI and loads only Qt
// Core and Qt Network, so this should stay well under a second. `program:1` measures the same hand-
// over through `vesko` itself, which maps the whole application's libraries before its main() can
// forward. The bench process plays the running application.
#include "connections/web_auth_sheet.h"
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace vesko;

// Stands in for the browser: the sign-in page "opens" without a process.
class Browser : public QObject
{
    Q_OBJECT
public:
    Browser() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
public Q_SLOTS:
    void open(const QUrl &) { }
};

void callbackReachesTheWaitingConnect(benchmark::State &state)
{
    const QString program
        = state.range(0) == 0 ? QStringLiteral(VESKO_FORWARDER) : QStringLiteral(VESKO_BINARY);
    Browser browser;
    for (auto _ : state) {
        bool received = false;
        const auto waiter = [](bool &received) -> QCoro::Task<> {
            auto run = WebAuthSheet::run(QUrl(QStringLiteral("https://auth.example.com/c")),
                                         QStringLiteral("ai.tarnwick.app"));
            const std::optional<QUrl> callback = co_await std::move(run);
            received = callback.has_value();
        };
        waiter(received);

        QElapsedTimer timer;
        timer.start();
        QProcess forwarder;
        forwarder.start(program,
                        { QStringLiteral("ai.tarnwick.app:/integrations/callback?result=bench") });
        const QDeadlineTimer deadline(10000);
        while (!received && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            5);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!received) {
            state.SkipWithError("the callback never arrived");
            break;
        }
        forwarder.waitForFinished(5000);
        if (forwarder.exitStatus() != QProcess::NormalExit || forwarder.exitCode() != 0) {
            state.SkipWithError("the forwarder did not exit cleanly");
            break;
        }
    }
}
BENCHMARK(callbackReachesTheWaitingConnect)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("program")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    if (SingleInstance::start(arguments) != SingleInstance::Role::Primary) {
        std::fputs(
            "callback_forward_bench: Vesko is running; run the bench inside scripts/test-env\n",
            stderr);
        return 2;
    }
    QGuiApplication application(argc, argv);
    SingleInstance instance;
    QObject::connect(
        &instance, &SingleInstance::argumentsReceived,
        [](const QStringList &received) { WebAuthSheet::offerLaunchArguments(received); });
    if (!instance.listen())
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "callback_forward_bench.moc"
