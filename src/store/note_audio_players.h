#pragma once

#include "service/workspace_api.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace vesko {

// The player of one note's recording. This is the part the workspace store relies on: which
// note and address it plays, the client it streams through, where its failures go, and the
// start of loading. Playback itself joins once the transcript and player land.
class NoteAudioPlayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString noteId READ noteId CONSTANT)
    Q_PROPERTY(QString audioPath READ audioPath CONSTANT)
    Q_PROPERTY(double duration READ duration CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
public:
    NoteAudioPlayer(QString noteId, QString audioPath, double duration, QObject *parent = nullptr);
    ~NoteAudioPlayer() override;

    const QString &noteId() const { return m_noteId; }
    const QString &audioPath() const { return m_audioPath; }
    double duration() const { return m_duration; }

    // The client through which the audio is streamed; set by the store, never owned.
    QPointer<WorkspaceAPI> api;
    // Called on the main thread when loading or playback fails.
    std::function<void(std::exception_ptr)> onError;

    // Starts loading from `startAt` seconds when there is an address and a client, nothing is
    // simulated, and nothing is loaded or loading yet. Returns at once.
    void prepare(double startAt = 0);
    // Cancels loading and observers, pauses and releases the playback.
    void stop();

    bool isLoading() const { return m_isLoading; }
    bool isLoaded() const { return m_isLoaded; }
    bool isSimulating() const { return m_isSimulating; }
    // How often prepare() actually started a load; lets callers see that a player was reused.
    int loadCount() const { return m_loadCount; }
    bool isStopped() const { return m_isStopped; }

Q_SIGNALS:
    void loadingChanged();

private:
    QString m_noteId;
    QString m_audioPath;
    double m_duration = 0;
    bool m_isLoading = false;
    bool m_isLoaded = false;
    bool m_isSimulating = false;
    bool m_isStopped = false;
    int m_loadCount = 0;
};

// The store's registry of note audio players: at most three, most recently used last.
class NoteAudioPlayers : public QObject
{
    Q_OBJECT
public:
    explicit NoteAudioPlayers(QObject *parent = nullptr);
    ~NoteAudioPlayers() override;

    // Oldest first.
    const QList<NoteAudioPlayer *> &players() const { return m_players; }

    // The player of that note and address, reused when it exists (and moved to the end);
    // otherwise every player of the note is dropped, a new one is appended, and the oldest are
    // stopped and dropped until three remain.
    NoteAudioPlayer *player(const QString &noteId, const QString &audioPath, double duration);

    void stopAll();

private:
    void drop(NoteAudioPlayer *player);

    QList<NoteAudioPlayer *> m_players;
};

} // namespace vesko
