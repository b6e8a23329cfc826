/*
 * Checks that SerialQueue runs work in order on another thread, that a delayed item can be
 * cancelled, and that a coroutine awaiting run() resumes on its own thread with the result or the
 * exception.
 */
#include "platform/serial_queue.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vesko::SerialQueue;

TEST(SerialQueueTest, RunsItemsInOrderOffTheCallingThread)
{
    std::vector<int> order;
    std::thread::id worker;
    {
        SerialQueue queue(QStringLiteral("ai.tarnwick.app.test"));
        for (int i = 0; i < 100; ++i)
            queue.async([&, i] {
                // No lock guards these variables: items run one at a time, and the test reads them
                // after the queue's destructor has returned.
                order.push_back(i);
                worker = std::this_thread::get_id();
            });
    } // the destructor drains what was queued

    ASSERT_EQ(order.size(), 100u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(SerialQueueTest, DelayedItemRunsAfterItsDelayUnlessCancelled)
{
    SerialQueue queue(QStringLiteral("delayed"));
    std::atomic_int ran { 0 };
    auto kept = queue.asyncAfter(30ms, [&] { ran += 1; });
    auto dropped = queue.asyncAfter(30ms, [&] { ran += 10; });
    dropped.cancel();

    std::this_thread::sleep_for(100ms);
    // An empty item as a barrier: work already running on the queue is finished before the counter
    // is read.
    queue.sync([] {});

    // The increments differ so that the sum tells which items ran: 1 is the kept one alone, 11
    // would be both.
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(dropped.isCancelled());
}

TEST(SerialQueueTest, RunResumesOnTheCallerWithResultOrException)
{
    SerialQueue queue(QStringLiteral("run"));
    QThread *caller = QThread::currentThread();

    const int value = QCoro::waitFor([&]() -> QCoro::Task<int> {
        const int result = co_await queue.run([] { return 42; });
        EXPECT_EQ(QThread::currentThread(), caller);
        co_return result;
    }());
    EXPECT_EQ(value, 42);

    const bool threw = QCoro::waitFor([&]() -> QCoro::Task<bool> {
        try {
            // The lambda never returns, so its result type has to be spelled out; it would
            // otherwise be void.
            co_await queue.run([]() -> int { throw std::runtime_error("disk full"); });
        } catch (const std::runtime_error &) {
            co_return true;
        }
        co_return false;
    }());
    EXPECT_TRUE(threw);
}
