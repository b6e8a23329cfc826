#include "platform/clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vesko::ManualClock;

TEST(ManualClockTest, FiresTimersInDeadlineOrderWithNowAtEachDeadline)
{
    ManualClock clock;
    const QDateTime start = clock.now();
    auto late = clock.createTimer();
    auto early = clock.createTimer();
    late->setSingleShot(true);
    early->setSingleShot(true);
    QStringList fired;
    QObject::connect(late.get(), &vesko::Timer::timeout,
                     [&] { fired << QStringLiteral("late@%1").arg(start.msecsTo(clock.now())); });
    QObject::connect(early.get(), &vesko::Timer::timeout,
                     [&] { fired << QStringLiteral("early@%1").arg(start.msecsTo(clock.now())); });

    late->start(2500ms);
    early->start(800ms);
    clock.advance(3s);

    EXPECT_EQ(fired, (QStringList { QStringLiteral("early@800"), QStringLiteral("late@2500") }));
    EXPECT_EQ(start.msecsTo(clock.now()), 3000);
    EXPECT_EQ(clock.activeTimerCount(), 0);
}

TEST(ManualClockTest, RepeatingTimerFiresOncePerIntervalAndStops)
{
    ManualClock clock;
    auto timer = clock.createTimer();
    int ticks = 0;
    QObject::connect(timer.get(), &vesko::Timer::timeout, [&] {
        if (++ticks == 3)
            timer->stop();
    });

    timer->start(1s);
    clock.advance(10s);

    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->isActive());
}

TEST(ManualClockTest, TimerDestroyedInItsOwnSlotIsSafe)
{
    ManualClock clock;
    auto timer = clock.createTimer();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &vesko::Timer::timeout, [&] { timer.reset(); });
    timer->start(1s);

    clock.advance(2s);

    EXPECT_EQ(timer, nullptr);
}
