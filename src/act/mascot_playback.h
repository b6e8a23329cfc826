#pragma once

#include "model/act_message.h"
#include "platform/clock.h"

#include <QObject>

#include <array>
#include <chrono>
#include <memory>

namespace vesko {

// What the mascot's clips do: which one shows, which plays, when one starts over, and when one
// that faded out stops. The view holds one looping, silent clip per state over its poster and
// does what this says; nothing here draws or decodes.
//
// Only the shown clip plays, and only while the view can be seen and motion is allowed. A
// change of state cross-fades (0.4 s); the clip fading out keeps playing and is paused 0.5 s
// later. A thinking or working clip starts from its beginning each time it is shown; the idle
// clip goes on where it was. Visibility changes start and stop clips without a fade.
class MascotPlayback : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFade { 400 };
    static constexpr std::chrono::milliseconds kPauseDelay { 500 };

    struct Clip
    {
        bool hasVideo = true; // false: the clip's video is missing, its poster shows alone
        bool shown = false; // opacity 1, else 0
        bool playing = false;
        int restarts = 0; // each one seeks the clip to its start
        bool pausePending = false;
    };

    explicit MascotPlayback(Clock *clock = Clock::system(), QObject *parent = nullptr);
    ~MascotPlayback() override;

    // Which states have a video; called before the first update.
    void setHasVideo(MascotState state, bool hasVideo);

    // The only entry from the view: the state to show and the reduce-motion setting.
    void update(MascotState state, bool reduceMotion);
    // Whether the view can be seen: shown (with its ancestors), in a window that is neither
    // minimised nor hidden, and exposed.
    void setVisibleForPlayback(bool visible);
    // Stops everything for good: pending pauses dropped, clips paused.
    void teardown();

    bool isConfigured() const { return m_configured; }
    MascotState state() const { return m_state; }
    bool reduceMotion() const { return m_reduceMotion; }
    bool isVisibleForPlayback() const { return m_visible; }
    // Videos are hidden (their posters show) while motion is reduced.
    bool videosHidden() const { return m_reduceMotion; }
    // The duration of the last opacity change: the fade, or none.
    std::chrono::milliseconds fadeDuration() const { return m_fade; }
    const Clip &clip(MascotState state) const { return m_clips[index(state)]; }

Q_SIGNALS:
    // Something about the clips changed; read them again.
    void changed();
    // The clip of that state is to start from its beginning.
    void restartRequested(vesko::MascotState state);

private:
    static std::size_t index(MascotState state) { return std::size_t(state); }
    void apply(bool animated);
    void setPlaying(MascotState state, bool playing);
    void cancelPause(MascotState state);

    Clock *m_clock;
    std::array<Clip, 3> m_clips;
    std::array<std::unique_ptr<Timer>, 3> m_pauses;
    MascotState m_state = MascotState::idle;
    bool m_reduceMotion = false;
    bool m_configured = false;
    bool m_visible = false;
    bool m_tornDown = false;
    std::chrono::milliseconds m_fade { 0 };
};

} // namespace vesko
