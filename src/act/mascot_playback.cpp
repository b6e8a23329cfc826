#include "act/mascot_playback.h"

namespace vesko {

MascotPlayback::MascotPlayback(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
{
}

MascotPlayback::~MascotPlayback() = default;

void MascotPlayback::setHasVideo(MascotState state, bool hasVideo)
{
    m_clips[index(state)].hasVideo = hasVideo;
    if (!hasVideo)
        m_clips[index(state)].playing = false;
}

void MascotPlayback::update(MascotState state, bool reduceMotion)
{
    if (m_tornDown)
        return;
    if (!m_configured) {
        m_configured = true;
        m_state = state;
        m_reduceMotion = reduceMotion;
        apply(false);
        return;
    }
    const MascotState previousState = m_state;
    const bool previousReduceMotion = m_reduceMotion;
    m_state = state;
    m_reduceMotion = reduceMotion;

    if (reduceMotion != previousReduceMotion) {
        if (reduceMotion) {
            for (MascotState each : allMascotStates)
                setPlaying(each, false);
        }
        if (state == previousState) {
            apply(!reduceMotion);
            return;
        }
    }
    if (state == previousState && reduceMotion == previousReduceMotion)
        return;
    // A thinking or working clip tells its story from the start; the idle one simply goes on.
    if (state != MascotState::idle && !reduceMotion && m_clips[index(state)].hasVideo) {
        ++m_clips[index(state)].restarts;
        Q_EMIT restartRequested(state);
    }
    apply(!reduceMotion);
}

void MascotPlayback::setVisibleForPlayback(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (m_configured && !m_tornDown)
        apply(false);
}

void MascotPlayback::apply(bool animated)
{
    m_fade = animated ? kFade : std::chrono::milliseconds(0);
    for (MascotState each : allMascotStates) {
        Clip &clip = m_clips[index(each)];
        clip.shown = each == m_state;
        cancelPause(each);
        if (!clip.hasVideo)
            continue;
        if (m_visible && clip.shown && !m_reduceMotion) {
            setPlaying(each, true);
        } else if (animated && !clip.shown && clip.playing) {
            // The old clip keeps moving while it fades out.
            auto timer = m_clock->createTimer();
            timer->setSingleShot(true);
            connect(timer.get(), &Timer::timeout, this, [this, each] {
                cancelPause(each);
                setPlaying(each, false);
                Q_EMIT changed();
            });
            timer->start(kPauseDelay);
            m_pauses[index(each)] = std::move(timer);
            clip.pausePending = true;
        } else {
            setPlaying(each, false);
        }
    }
    Q_EMIT changed();
}

void MascotPlayback::setPlaying(MascotState state, bool playing)
{
    m_clips[index(state)].playing = playing && m_clips[index(state)].hasVideo;
}

void MascotPlayback::cancelPause(MascotState state)
{
    if (auto &timer = m_pauses[index(state)]) {
        timer->stop();
        // It may be the one firing right now.
        timer.release()->deleteLater();
    }
    m_clips[index(state)].pausePending = false;
}

void MascotPlayback::teardown()
{
    m_tornDown = true;
    for (MascotState each : allMascotStates) {
        cancelPause(each);
        setPlaying(each, false);
    }
    Q_EMIT changed();
}

} // namespace vesko
