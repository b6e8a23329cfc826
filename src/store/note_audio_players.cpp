#include "store/note_audio_players.h"

#include "service/workspace_api.h"

namespace vesko {

NoteAudioPlayer::NoteAudioPlayer(QString noteId, QString audioPath, double duration,
                                 QObject *parent)
    : QObject(parent)
    , m_noteId(std::move(noteId))
    , m_audioPath(std::move(audioPath))
    , m_duration(duration)
{
}

NoteAudioPlayer::~NoteAudioPlayer() = default;

void NoteAudioPlayer::prepare(double startAt)
{
    Q_UNUSED(startAt)
    if (m_audioPath.isEmpty() || !api || m_isSimulating || m_isLoaded || m_isLoading)
        return;
    m_isStopped = false;
    m_isLoading = true;
    ++m_loadCount;
    Q_EMIT loadingChanged();
}

void NoteAudioPlayer::stop()
{
    m_isStopped = true;
    if (m_isLoading) {
        m_isLoading = false;
        Q_EMIT loadingChanged();
    }
    m_isLoaded = false;
}

NoteAudioPlayers::NoteAudioPlayers(QObject *parent)
    : QObject(parent)
{
}

NoteAudioPlayers::~NoteAudioPlayers()
{
    stopAll();
}

NoteAudioPlayer *NoteAudioPlayers::player(const QString &noteId, const QString &audioPath,
                                          double duration)
{
    for (qsizetype i = 0; i < m_players.size(); ++i) {
        NoteAudioPlayer *existing = m_players.at(i);
        if (existing->noteId() == noteId && existing->audioPath() == audioPath) {
            m_players.move(i, m_players.size() - 1);
            return existing;
        }
    }
    const QList<NoteAudioPlayer *> sameNote = [&] {
        QList<NoteAudioPlayer *> found;
        for (NoteAudioPlayer *p : m_players) {
            if (p->noteId() == noteId)
                found.append(p);
        }
        return found;
    }();
    for (NoteAudioPlayer *stale : sameNote)
        drop(stale);

    auto *created = new NoteAudioPlayer(noteId, audioPath, duration, this);
    m_players.append(created);
    while (m_players.size() >= 4)
        drop(m_players.first());
    return created;
}

void NoteAudioPlayers::stopAll()
{
    const QList<NoteAudioPlayer *> all = std::exchange(m_players, {});
    for (NoteAudioPlayer *p : all) {
        p->stop();
        p->deleteLater();
    }
}

void NoteAudioPlayers::drop(NoteAudioPlayer *player)
{
    m_players.removeOne(player);
    player->stop();
    player->deleteLater();
}

} // namespace vesko
