#include "act/mascot_player_item.h"

#include <QFile>
#include <QQuickWindow>

namespace vesko {

using namespace Qt::StringLiterals;

MascotClip::MascotClip(MascotState state, const MascotPlayback *playback, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_playback(playback)
{
}

QUrl MascotClip::videoUrl(MascotState state)
{
    return QUrl(u"qrc:/vesko/mascot/vesko-"_s + rawValue(state) + u".mp4"_s);
}

QUrl MascotClip::posterUrl(MascotState state)
{
    return QUrl(u"qrc:/vesko/mascot/vesko-"_s + rawValue(state) + u"-poster.png"_s);
}

QUrl MascotClip::posterSource() const
{
    // A missing poster leaves the clip's place empty; the view's own colour shows.
    return QFile::exists(u":/vesko/mascot/vesko-"_s + name() + u"-poster.png"_s)
        ? posterUrl(m_state)
        : QUrl();
}

QUrl MascotClip::videoSource() const
{
    return hasVideo() ? videoUrl(m_state) : QUrl();
}

bool MascotClip::hasVideo() const
{
    return m_playback->clip(m_state).hasVideo;
}

MascotPlayer::MascotPlayer(QQuickItem *parent)
    : QQuickItem(parent)
{
    for (MascotState state : allMascotStates) {
        m_playback.setHasVideo(
            state, QFile::exists(u":/vesko/mascot/vesko-"_s + rawValue(state) + u".mp4"_s));
        auto *clip = new MascotClip(state, &m_playback, this);
        m_clipList.append(clip);
        m_clipObjects.append(clip);
    }
    connect(&m_playback, &MascotPlayback::changed, this, [this] {
        for (MascotClip *clip : std::as_const(m_clipList))
            Q_EMIT clip->changed();
    });
    connect(&m_playback, &MascotPlayback::restartRequested, this, [this](MascotState state) {
        Q_EMIT m_clipList.at(qsizetype(state))->restartRequested();
    });
}

MascotPlayer::~MascotPlayer()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_playback.teardown();
}

void MascotPlayer::setStateText(const QString &state)
{
    const MascotState parsed = mascotStateFromRawValue(state).value_or(MascotState::idle);
    if (parsed == m_state)
        return;
    m_state = parsed;
    Q_EMIT mascotStateChanged();
    pushUpdate();
}

void MascotPlayer::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    Q_EMIT reduceMotionChanged();
    pushUpdate();
}

void MascotPlayer::pushUpdate()
{
    if (m_complete)
        m_playback.update(m_state, m_reduceMotion);
}

void MascotPlayer::componentComplete()
{
    QQuickItem::componentComplete();
    m_complete = true;
    watchWindow(window());
    m_playback.update(m_state, m_reduceMotion);
    updateVisibility();
}

void MascotPlayer::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange)
        watchWindow(data.window);
    else if (change == ItemVisibleHasChanged)
        updateVisibility();
}

void MascotPlayer::watchWindow(QWindow *window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QWindow::visibilityChanged, this, &MascotPlayer::updateVisibility);
        connect(m_window, &QWindow::windowStateChanged, this, &MascotPlayer::updateVisibility);
    }
    updateVisibility();
}

bool MascotPlayer::eventFilter(QObject *watched, QEvent *event)
{
    // Exposure changes without a change of visibility: another window covers this one wholly,
    // or the window is unmapped.
    if (watched == m_window && event->type() == QEvent::Expose)
        QMetaObject::invokeMethod(this, &MascotPlayer::updateVisibility, Qt::QueuedConnection);
    return QQuickItem::eventFilter(watched, event);
}

void MascotPlayer::updateVisibility()
{
    if (!m_complete)
        return;
    const bool visible = m_window && isVisible() && m_window->isVisible() && m_window->isExposed()
        && m_window->visibility() != QWindow::Minimized && m_window->visibility() != QWindow::Hidden
        && !(m_window->windowStates() & Qt::WindowMinimized);
    if (visible == m_playback.isVisibleForPlayback())
        return;
    m_playback.setVisibleForPlayback(visible);
    Q_EMIT visibleForPlaybackChanged();
}

} // namespace vesko
