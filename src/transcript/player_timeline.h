#pragma once

#include "store/note_audio_players.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesko {

// The strip of the player bar: 32 bars of 2 pt with gaps of 2 pt, 126 pt wide in all. Every
// mapping of a point to a time uses this width; the strip is never measured.
namespace timeline {
inline constexpr int kBarCount = 32;
inline constexpr double kStripWidth = 126;
inline constexpr double kScrubThreshold = 2;
inline constexpr double kKeyStep = 5;
inline constexpr double kShiftKeyStep = 30;
} // namespace timeline

// The numbers of a list that came from QML (a JavaScript array or a list of numbers).
QList<double> numberList(const QVariant &value);
// The 32 bar heights of a note's waveform (1.0 is a full bar): the values sampled as they are
// when there are 32 or more, else a fixed two-hump shape.
QList<double> waveformBars(const QList<double> &waveform);
// A bar's drawn height in points: the value × 16, rounded, within 4 … 20. The service sends the
// values unscaled; one that is not finite counts as 0, and a large one stays inside the strip.
int waveformBarHeight(double value);
// The time under a point of the strip: its share of the width (clamped) times the duration.
double timelineTime(double x, double duration);
// The bar under a point, 0 … 31.
int hoveredBarIndex(double x);
// How many bars count as played at `seconds` (whole seconds): bar i is played once
// seconds ≥ i × duration ÷ 32, so bar 0 always is, and every bar is when the duration is 0.
int playedBarCount(double seconds, double duration);

// The state and logic of `PlayerTimeline`: the pointer over the strip, a scrub under way, and the
// texts derived from the shown time. It reads the position from the player's progress and seeks
// through the player, never writing the clock itself.
class PlayerTimelineModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesko::NoteAudioPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)
    // A list of numbers: from C++ or a JavaScript array.
    Q_PROPERTY(QVariant bars READ barsValue WRITE setBarsValue NOTIFY barsChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY durationChanged)

    Q_PROPERTY(QList<int> barHeights READ barHeights NOTIFY barsChanged)
    Q_PROPERTY(QString timeLabel READ timeLabel NOTIFY shownChanged)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY shownChanged)
    Q_PROPERTY(int playedCount READ playedCount NOTIFY shownChanged)
    // -1 while no bar is highlighted.
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY pointerChanged)
    Q_PROPERTY(bool isScrubbing READ isScrubbing NOTIFY pointerChanged)
    Q_PROPERTY(bool tooltipVisible READ tooltipVisible NOTIFY pointerChanged)
    Q_PROPERTY(double tooltipX READ tooltipX NOTIFY pointerChanged)
    Q_PROPERTY(QString tooltipText READ tooltipText NOTIFY pointerChanged)

public:
    explicit PlayerTimelineModel(QObject *parent = nullptr);

    NoteAudioPlayer *player() const { return m_player; }
    void setPlayer(NoteAudioPlayer *player);
    const QList<double> &bars() const { return m_bars; }
    void setBars(const QList<double> &bars);
    QVariant barsValue() const { return QVariant::fromValue(m_bars); }
    void setBarsValue(const QVariant &bars) { setBars(numberList(bars)); }
    double duration() const { return m_duration; }
    void setDuration(double duration);

    QList<int> barHeights() const;
    QString timeLabel() const;
    QString accessibleValue() const;
    int playedCount() const;
    int hoveredIndex() const;
    bool isScrubbing() const { return m_scrubTime.has_value(); }
    bool tooltipVisible() const;
    double tooltipX() const;
    QString tooltipText() const;

    const std::optional<double> &pointerX() const { return m_pointerX; }
    const std::optional<double> &scrubTime() const { return m_scrubTime; }
    // The whole seconds the label, the bars and the accessibility value show.
    double shownSeconds() const;

    // The pointer, in points from the strip's leading edge.
    Q_INVOKABLE void hover(double x);
    Q_INVOKABLE void leave();
    Q_INVOKABLE void press(double x);
    Q_INVOKABLE void drag(double x);
    Q_INVOKABLE void release(double x);
    // The arrow keys: 5 s, or 30 s with Shift; back when `forward` is false.
    Q_INVOKABLE void step(bool forward, bool shift);
    // Assistive adjustments: 5 s either way.
    Q_INVOKABLE void increment();
    Q_INVOKABLE void decrement();

Q_SIGNALS:
    void playerChanged();
    void barsChanged();
    void durationChanged();
    void shownChanged();
    void pointerChanged();

private:
    double clockTime() const;
    void seekBy(double seconds);
    void refreshShown();

    QPointer<NoteAudioPlayer> m_player;
    QMetaObject::Connection m_progressConnection;
    QList<double> m_bars;
    double m_duration = 0;
    std::optional<double> m_pointerX;
    std::optional<double> m_scrubTime;
    double m_pressX = 0;
    double m_lastShown = -1;
};

} // namespace vesko
