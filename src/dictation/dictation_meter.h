#pragma once

#include "platform/clock.h"

#include <QList>
#include <QObject>
#include <qqmlintegration.h>

namespace vesko {

// The input level shown while dictating: the latest level, a smoothed level and a history of
// about 22 samples a second (at most 64). Not observable on purpose: the waveform and glow views
// read it on their own animation timeline. Lives on the main thread; push() may be called from
// any thread.
class DictationMeter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each dictation controller owns its meter")
    Q_PROPERTY(float level READ level)
    Q_PROPERTY(float latest READ latest)
    Q_PROPERTY(double voice READ voice WRITE setVoice)
    Q_PROPERTY(QList<float> history READ history)
    Q_PROPERTY(double lastTick READ lastTick)

public:
    static constexpr double kTick = 0.045;
    static constexpr int kHistoryLimit = 64;
    static constexpr int kMaxStepsPerUpdate = 8;

    explicit DictationMeter(Clock *clock = Clock::system(), QObject *parent = nullptr);

    float level() const { return m_level; }
    float latest() const { return m_latest; }
    // The waveform view keeps its own smoothed value here; the meter only resets it.
    double voice() const { return m_voice; }
    void setVoice(double voice) { m_voice = voice; }
    const QList<float> &history() const { return m_history; }
    // Seconds since 2001-01-01 of the last history sample; 0 when none.
    double lastTick() const { return m_lastTick; }

    void reset();
    // From any thread: the update runs later on the main thread, stamped when it runs.
    void push(float level);
    // Main thread only. `time` is in seconds since 2001-01-01.
    void update(float level, double time);
    // The clock's now in seconds since 2001-01-01.
    double now() const;

private:
    Clock *m_clock;
    float m_level = 0;
    float m_latest = 0;
    double m_voice = 0;
    QList<float> m_history;
    double m_lastTick = 0;
};

} // namespace vesko
