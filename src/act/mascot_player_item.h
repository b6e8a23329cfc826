#pragma once

#include "act/mascot_playback.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QWindow;

namespace vesko {

// One state's clip as the mascot's view draws it: a poster, a looping silent video over it, and
// what the playback says the two should do.
class MascotClip : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by MascotPlayer")

    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QUrl posterSource READ posterSource CONSTANT)
    Q_PROPERTY(QUrl videoSource READ videoSource CONSTANT)
    Q_PROPERTY(bool hasVideo READ hasVideo CONSTANT)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool videoVisible READ videoVisible NOTIFY changed)
    Q_PROPERTY(int fadeDuration READ fadeDuration NOTIFY changed)

public:
    MascotClip(MascotState state, const MascotPlayback *playback, QObject *parent);

    QString name() const { return rawValue(m_state); }
    QUrl posterSource() const;
    QUrl videoSource() const;
    bool hasVideo() const;
    bool shown() const { return m_playback->clip(m_state).shown; }
    bool playing() const { return m_playback->clip(m_state).playing; }
    bool videoVisible() const
    {
        return m_playback->clip(m_state).hasVideo && !m_playback->videosHidden();
    }
    int fadeDuration() const { return int(m_playback->fadeDuration().count()); }

    // Where the clips and posters are: "qrc:/vesko/mascot/vesko-<state>.mp4" and
    // "…-poster.png".
    static QUrl videoUrl(MascotState state);
    static QUrl posterUrl(MascotState state);

Q_SIGNALS:
    void changed();
    // Seek the video to its start.
    void restartRequested();

private:
    MascotState m_state;
    const MascotPlayback *m_playback;
};

// The mascot's player: holds one clip per state and follows the playback rules of
// MascotPlayback. It watches its window, so that nothing plays while the window is hidden,
// minimised or not exposed, or while the item (or an ancestor) is hidden.
class MascotPlayer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    // "idle", "thinking" or "working".
    Q_PROPERTY(QString mascotState READ stateText WRITE setStateText NOTIFY mascotStateChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QList<QObject *> clips READ clips CONSTANT)
    Q_PROPERTY(bool visibleForPlayback READ visibleForPlayback NOTIFY visibleForPlaybackChanged)

public:
    explicit MascotPlayer(QQuickItem *parent = nullptr);
    ~MascotPlayer() override;

    QString stateText() const { return rawValue(m_state); }
    void setStateText(const QString &state);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    QList<QObject *> clips() const { return m_clipObjects; }
    bool visibleForPlayback() const { return m_playback.isVisibleForPlayback(); }
    const MascotPlayback &playback() const { return m_playback; }

Q_SIGNALS:
    void mascotStateChanged();
    void reduceMotionChanged();
    void visibleForPlaybackChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow(QWindow *window);
    void updateVisibility();
    void pushUpdate();

    MascotPlayback m_playback;
    QList<MascotClip *> m_clipList;
    QList<QObject *> m_clipObjects;
    QPointer<QWindow> m_window;
    MascotState m_state = MascotState::idle;
    bool m_reduceMotion = false;
    bool m_complete = false;
};

} // namespace vesko
