#pragma once

#include "store/note_audio_players.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The speeds the bar offers, in menu order.
const QList<double> &playbackSpeeds();
// "0.75x", "1x", "1.25x": the rate in "%g" and an "x".
QString speedLabel(double speed);
// "Back 15 seconds", "Forward 15 seconds".
QString skipLabel(double seconds);
// What the play/pause button announces.
QString playButtonAccessibleName(bool isPlaying, bool isBuffering);

// The logic of the waveform player bar: its buttons, its speed control and the speed menu's
// open state. Everything it shows comes from the player's own properties; the position only
// reaches the timeline.
class AudioWavePlayerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesko::NoteAudioPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    // A list of numbers: from C++ or a JavaScript array.
    Q_PROPERTY(QVariant waveform READ waveformValue WRITE setWaveformValue NOTIFY waveformChanged)

    Q_PROPERTY(QList<double> bars READ bars NOTIFY waveformChanged)
    Q_PROPERTY(bool isSpeedMenuOpen READ isSpeedMenuOpen WRITE setSpeedMenuOpen NOTIFY
                   isSpeedMenuOpenChanged)
    Q_PROPERTY(QList<double> speeds READ speeds CONSTANT)
    // The skip buttons' labels, back then forward.
    Q_PROPERTY(QStringList skipLabels READ skipLabels CONSTANT)
    Q_PROPERTY(QString speedText READ speedText NOTIFY stateChanged)
    Q_PROPERTY(bool isSpeedChanged READ isSpeedChanged NOTIFY stateChanged)
    Q_PROPERTY(double speed READ speed NOTIFY stateChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)
    // Playback wanted while no audio runs yet: the ring turns.
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY stateChanged)
    Q_PROPERTY(QString playAccessibleName READ playAccessibleName NOTIFY stateChanged)
    Q_PROPERTY(QString playToolTip READ playToolTip NOTIFY stateChanged)
    Q_PROPERTY(QString speedToolTip READ speedToolTip NOTIFY stateChanged)

public:
    static constexpr double kSkipSeconds = 15;

    explicit AudioWavePlayerModel(QObject *parent = nullptr);

    NoteAudioPlayer *player() const { return m_player; }
    void setPlayer(NoteAudioPlayer *player);
    const QList<double> &waveform() const { return m_waveform; }
    void setWaveform(const QList<double> &waveform);
    QVariant waveformValue() const { return QVariant::fromValue(m_waveform); }
    void setWaveformValue(const QVariant &waveform);

    QList<double> bars() const;
    bool isSpeedMenuOpen() const { return m_isSpeedMenuOpen; }
    void setSpeedMenuOpen(bool open);
    QList<double> speeds() const { return playbackSpeeds(); }
    QStringList skipLabels() const { return { skipLabel(-kSkipSeconds), skipLabel(kSkipSeconds) }; }
    double speed() const;
    QString speedText() const { return speedLabel(speed()); }
    bool isSpeedChanged() const { return speed() != 1.0; }
    bool isPlaying() const;
    bool isBuffering() const;
    QString playAccessibleName() const;
    QString playToolTip() const;
    QString speedToolTip() const;

    // The label of a speed in the menu.
    Q_INVOKABLE QString labelFor(double rate) const { return speedLabel(rate); }
    Q_INVOKABLE void togglePlayback();
    // Skips by `seconds` (negative: back) from the clock's time, without starting playback.
    Q_INVOKABLE void skip(double seconds);
    Q_INVOKABLE void toggleSpeedMenu();
    // Sets the player's speed and closes the menu.
    Q_INVOKABLE void selectSpeed(double rate);

Q_SIGNALS:
    void playerChanged();
    void waveformChanged();
    void isSpeedMenuOpenChanged();
    void stateChanged();

private:
    QPointer<NoteAudioPlayer> m_player;
    QList<QMetaObject::Connection> m_connections;
    QList<double> m_waveform;
    bool m_isSpeedMenuOpen = false;
};

} // namespace vesko
