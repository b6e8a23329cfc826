#include "transcript/audio_wave_player_model.h"

#include "platform/streaming_audio.h"
#include "store/note_audio_players.h"
#include "transcript/player_timeline.h"

#include <cmath>

namespace vesko {

const QList<double> &playbackSpeeds()
{
    static const QList<double> speeds { 0.75, 1, 1.25, 1.5, 1.75, 2 };
    return speeds;
}

QString speedLabel(double speed)
{
    return QString::asprintf("%g", speed) + QLatin1Char('x');
}

QString skipLabel(double seconds)
{
    const auto whole = qint64(std::floor(std::abs(seconds)));
    return (seconds < 0 ? QStringLiteral("Back ") : QStringLiteral("Forward "))
        + QString::number(whole) + QStringLiteral(" seconds");
}

QString playButtonAccessibleName(bool isPlaying, bool isBuffering)
{
    if (isBuffering)
        return QStringLiteral("Loading recording");
    return isPlaying ? QStringLiteral("Pause recording") : QStringLiteral("Play recording");
}

AudioWavePlayerModel::AudioWavePlayerModel(QObject *parent)
    : QObject(parent)
{
}

void AudioWavePlayerModel::setPlayer(NoteAudioPlayer *player)
{
    if (m_player == player)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_player = player;
    if (player) {
        // The bar redraws with the player's state, never with its position.
        const auto changed = [this] { Q_EMIT stateChanged(); };
        m_connections = {
            connect(player, &NoteAudioPlayer::isPlayingChanged, this, changed),
            connect(player, &NoteAudioPlayer::isBufferingChanged, this, changed),
            connect(player, &NoteAudioPlayer::speedChanged, this, changed),
        };
    }
    Q_EMIT playerChanged();
    Q_EMIT stateChanged();
}

void AudioWavePlayerModel::setWaveform(const QList<double> &waveform)
{
    if (m_waveform == waveform)
        return;
    m_waveform = waveform;
    Q_EMIT waveformChanged();
}

void AudioWavePlayerModel::setWaveformValue(const QVariant &waveform)
{
    setWaveform(numberList(waveform));
}

QList<double> AudioWavePlayerModel::bars() const
{
    return waveformBars(m_waveform);
}

void AudioWavePlayerModel::setSpeedMenuOpen(bool open)
{
    if (m_isSpeedMenuOpen == open)
        return;
    m_isSpeedMenuOpen = open;
    Q_EMIT isSpeedMenuOpenChanged();
}

double AudioWavePlayerModel::speed() const
{
    return m_player ? m_player->speed() : 1.0;
}

bool AudioWavePlayerModel::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

bool AudioWavePlayerModel::isBuffering() const
{
    return m_player && m_player->isPlaying() && m_player->isBuffering();
}

QString AudioWavePlayerModel::playAccessibleName() const
{
    return playButtonAccessibleName(isPlaying(), isBuffering());
}

QString AudioWavePlayerModel::playToolTip() const
{
    return isPlaying() ? QStringLiteral("Pause (Space)") : QStringLiteral("Play (Space)");
}

QString AudioWavePlayerModel::speedToolTip() const
{
    return QStringLiteral("Playback speed: ") + speedText();
}

void AudioWavePlayerModel::togglePlayback()
{
    if (m_player)
        m_player->togglePlayback();
}

void AudioWavePlayerModel::skip(double seconds)
{
    if (m_player)
        m_player->seek(m_player->progress()->time() + seconds, false);
}

void AudioWavePlayerModel::toggleSpeedMenu()
{
    setSpeedMenuOpen(!m_isSpeedMenuOpen);
}

void AudioWavePlayerModel::selectSpeed(double rate)
{
    if (m_player)
        m_player->setSpeed(rate);
    setSpeedMenuOpen(false);
}

} // namespace vesko
