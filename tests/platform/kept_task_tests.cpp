/*
 * Exercises KeptTask, cancellation tokens and sleep(), mostly on a ManualClock whose time moves
 * when a test calls advance(). Model's coroutine counts one-second ticks until its sleep returns
 * false, then records its end in the model and in a shared counter that outlives it. Tests start,
 * replace, cancel or destroy the task and read those counters. The last two wait in real time, for
 * the system clock and for a network reply.
 */
#include "platform/kept_task.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace vesko;

namespace {

class Model : public QObject
{
public:
    explicit Model(Clock *clock)
        : m_clock(clock)
    {
    }

    void startCounting()
    {
        // The body reaches the model through `this`, so it checks alive() after each sleep before
        // touching a member, m_clock in the loop condition included. `ended` is a copy of the
        // shared pointer, which keeps the counter valid when the model is gone.
        m_task.start([this, guard = QPointer(this),
                      ended = m_ended](CancellationToken token) -> QCoro::Task<> {
            while (co_await sleep(*m_clock, 1s, token)) {
                if (!alive(guard, token))
                    break;
                ++ticks;
            }
            ++*ended;
            if (guard)
                ++stoppedEarly;
        });
    }

    KeptTask m_task;
    Clock *m_clock;
    int ticks = 0;
    int stoppedEarly = 0;
    // Outlives the model: how many bodies have run to their end.
    std::shared_ptr<int> m_ended = std::make_shared<int>(0);
};

} // namespace

TEST(KeptTaskTest, SleepsOnTheInjectedClock)
{
    ManualClock clock;
    Model model(&clock);

    model.startCounting();
    // Sleeps end at 1, 2 and 3 s; the fourth is due at 4 s, so 3.5 s gives three ticks and a task
    // still waiting.
    clock.advance(3500ms);

    EXPECT_EQ(model.ticks, 3);
    EXPECT_TRUE(model.m_task.isRunning());
}

TEST(KeptTaskTest, SuccessorCancelsThePredecessorAtOnce)
{
    ManualClock clock;
    Model model(&clock);
    model.startCounting();
    clock.advance(1s);

    model.startCounting();

    // Read before the clock moves again, so the first body must have ended inside the second
    // startCounting() call.
    EXPECT_EQ(model.stoppedEarly, 1);
    clock.advance(1s);
    // One tick came from the first body at 1 s and one from the successor at 2 s; two live bodies
    // would have made it 3.
    EXPECT_EQ(model.ticks, 2) << "only the successor ticks";
    EXPECT_TRUE(model.m_task.isRunning());
}

TEST(KeptTaskTest, CancelStopsTheTaskAndLeavesNoTimerRunning)
{
    ManualClock clock;
    Model model(&clock);
    model.startCounting();

    model.m_task.cancel();

    EXPECT_FALSE(model.m_task.isRunning());
    EXPECT_EQ(model.stoppedEarly, 1);
    // No event loop runs in this test, so objects passed to deleteLater() are destroyed by this
    // flush; timers are counted after it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(KeptTaskTest, DestroyedModelEndsItsTaskWithoutTouchingIt)
{
    ManualClock clock;
    auto model = std::make_unique<Model>(&clock);
    model->startCounting();
    clock.advance(1s);
    ASSERT_EQ(model->ticks, 1);
    const std::shared_ptr<int> ended = model->m_ended;

    // A body that touched the model after this would be a use after free (the sanitizer build
    // of the tests reports it).
    model.reset();
    clock.advance(5s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(*ended, 1) << "the body saw the cancellation and came to its end";
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(KeptTaskTest, TaskThatEndsByItselfIsNoLongerRunning)
{
    ManualClock clock;
    KeptTask task;
    task.start([&](CancellationToken token) -> QCoro::Task<> { co_await sleep(clock, 1s, token); });

    clock.advance(1s);

    EXPECT_FALSE(task.isRunning());
}

TEST(KeptTaskTest, SleepOnAlreadyCancelledTokenReturnsFalseAtOnce)
{
    ManualClock clock;
    CancellationSource source;
    // Nobody advances this clock, so a sleep that ignored the earlier cancellation would leave
    // waitFor() blocked.
    source.cancel();

    const bool slept = QCoro::waitFor(
        [&]() -> QCoro::Task<bool> { co_return co_await sleep(clock, 10s, source.token()); }());

    EXPECT_FALSE(slept);
}

TEST(KeptTaskTest, RealClockSleepWaits)
{
    const auto before = Clock::system()->monotonic();

    const bool slept = QCoro::waitFor(
        [&]() -> QCoro::Task<bool> { co_return co_await sleep(*Clock::system(), 50ms); }());

    EXPECT_TRUE(slept);
    // The 5 ms of slack allow for a timer that fires slightly early.
    EXPECT_GE(Clock::system()->monotonic() - before, 45ms);
}

TEST(KeptTaskTest, CancellingAbortsTheNetworkReply)
{
    // A server that accepts and never answers: the reply can only end by being aborted.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(
        QUrl(QStringLiteral("http://127.0.0.1:%1/stall").arg(server.serverPort()))));
    KeptTask task;
    bool finished = false;
    task.start([&](CancellationToken token) -> QCoro::Task<> {
        co_await awaitReply(reply, token);
        finished = true;
    });
    QTimer::singleShot(100ms, [&] { task.cancel(); });

    QElapsedTimer elapsed;
    elapsed.start();
    // Both the timer that cancels and the aborted reply need the event loop pumped here. The 5 s
    // limit turns a reply that is never aborted into a failure instead of a hang.
    while (!finished && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    EXPECT_TRUE(finished);
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    reply->deleteLater();
}
