#pragma once

#include "platform/streaming_audio.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesko::test {

// A media player that a test scripts: it reports only what the test tells it to, and records
// what the player under test asks of it. Seeks stay pending until the test finishes them.
class FakeMediaPlayer final : public MediaPlayer
{
    Q_OBJECT
public:
    struct Seek
    {
        double target;
        double toleranceBefore;
        double toleranceAfter;
        std::function<void(bool)> completion;
        bool done = false;
    };

    FakeMediaPlayer(StreamingPlayerItem item, Clock *clock)
        : MediaPlayer(clock)
        , item(std::move(item))
    {
    }

    ItemStatus itemStatus() const override { return m_status; }
    std::exception_ptr itemError() const override { return m_error; }
    TimeControlStatus timeControlStatus() const override { return m_timeControl; }
    std::optional<double> itemDuration() const override { return m_duration; }
    double currentTime() const override { return time; }
    void setAutomaticallyWaitsToMinimizeStalling(bool waits) override { waitsToMinimize = waits; }
    float defaultRate() const override { return m_defaultRate; }
    void setDefaultRate(float rate) override { m_defaultRate = rate; }
    float rate() const override { return m_rate; }
    void setRate(float rate) override
    {
        m_rate = rate;
        rates.append(rate);
        rateDidChange();
    }
    void seek(double seconds, double before, double after,
              std::function<void(bool)> completion) override
    {
        // Like a real player, the time reads as the target as soon as the seek is asked for.
        time = seconds;
        seeks.push_back(Seek { seconds, before, after, std::move(completion) });
        timeDidJump();
    }
    void cancelPendingSeeks() override
    {
        for (Seek &pending : seeks)
            if (!pending.done) {
                pending.done = true;
                pending.completion(false);
            }
    }

    // Script.
    void becomeReady(std::optional<double> duration)
    {
        m_duration = duration;
        m_status = ItemStatus::readyToPlay;
        Q_EMIT itemStatusChanged(m_status);
    }
    void fail(std::exception_ptr error)
    {
        m_status = ItemStatus::failed;
        m_error = std::move(error);
        Q_EMIT itemStatusChanged(m_status);
    }
    void setTimeControl(TimeControlStatus status)
    {
        m_timeControl = status;
        Q_EMIT timeControlStatusChanged(status);
    }
    void finishSeek(size_t index, bool finished = true)
    {
        Seek &pending = seeks.at(index);
        if (pending.done)
            return;
        pending.done = true;
        pending.completion(finished);
    }
    // The item ends: the rate drops to zero, as a real player's does.
    void playToEnd()
    {
        m_rate = 0;
        rateDidChange();
        Q_EMIT didPlayToEndTime();
    }
    bool isRunning() const { return m_rate > 0; }

    StreamingPlayerItem item;
    double time = 0;
    bool waitsToMinimize = true;
    QList<float> rates;
    std::vector<Seek> seeks;

private:
    ItemStatus m_status = ItemStatus::unknown;
    std::exception_ptr m_error;
    TimeControlStatus m_timeControl = TimeControlStatus::paused;
    std::optional<double> m_duration;
    float m_rate = 0;
    float m_defaultRate = 1;
};

class FakeMediaEngine final : public MediaEngine
{
public:
    std::unique_ptr<MediaPlayer> makePlayer(const StreamingPlayerItem &item,
                                            std::unique_ptr<MediaByteSource> source,
                                            Clock *clock) override
    {
        auto player = std::make_unique<FakeMediaPlayer>(item, clock);
        made.append(player.get());
        sources.push_back(std::move(source));
        return player;
    }

    // The players made so far; an entry turns null once its player is torn down.
    QList<QPointer<FakeMediaPlayer>> made;
    std::vector<std::unique_ptr<MediaByteSource>> sources;

    FakeMediaPlayer *last() const { return made.isEmpty() ? nullptr : made.last().data(); }
};

} // namespace vesko::test
