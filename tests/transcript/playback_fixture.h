#pragma once

#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "service/api_configuration.h"
#include "service/workspace_api.h"
#include "store/note_audio_players.h"
#include "store/workspace_store.h"
#include "support/fake_media_engine.h"

#include <QJsonDocument>
#include <QObject>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vesko::test {

// A note with four turns of three speakers (the user among them), one turn without a speaker
// record, a waveform of 48 values and a length of 100 s.
inline Note sampleNote()
{
    Note note;
    note.id = QStringLiteral("note-1");
    note.title = QStringLiteral("Roadmap <b>review</b>");
    note.durationSeconds = 100;
    note.speakers = { Speaker { QStringLiteral("s1"), QStringLiteral("Alice"), std::nullopt },
                      Speaker { QStringLiteral("s2"), QStringLiteral("You"), true },
                      Speaker { QStringLiteral("s3"), QStringLiteral("Bob"), std::nullopt } };
    note.transcript = {
        TranscriptSegment { QStringLiteral("s1"), 0, 4.5,
                            QStringLiteral("Welcome, <i>everyone</i>.") },
        TranscriptSegment { QStringLiteral("s2"), 5, std::nullopt,
                            QStringLiteral("Thanks, alice.") },
        TranscriptSegment { QStringLiteral("s3"), 12, 0,
                            QStringLiteral("Shall we start with Q3?") },
        TranscriptSegment { QStringLiteral("ghost"), 20, std::nullopt,
                            QStringLiteral("Sorry, I was muted.") },
    };
    for (int i = 0; i < 48; ++i)
        note.waveform.append(0.05 * (i % 20));
    note.summary = QStringLiteral("Alice opened the review.");
    return note;
}

// A signed-in store whose service is a port where nothing listens (every save fails quietly as
// offline), players over a scripted media engine, and a note to show.
class PlaybackFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store NOTIFY storeChanged)
    // Where view tests leave their screenshots (under the build tree); empty: none are taken.
    Q_PROPERTY(QString screenshotDir MEMBER screenshotDir CONSTANT)

public:
    PlaybackFixture()
    {
        AppPaths::setRootsForTesting(m_dir.filePath(QStringLiteral("support")),
                                     m_dir.filePath(QStringLiteral("tmp")));
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("d.ini")));
        reset();
    }

    QString screenshotDir;

    WorkspaceStore *store() const { return m_store.get(); }
    std::shared_ptr<FakeMediaEngine> engine() const { return m_engine; }

    // A fresh store holding the sample note, or `noteJson` when given.
    Q_INVOKABLE void reset(const QString &noteJson = {})
    {
        VeskoUser user;
        user.id = QStringLiteral("u-1");
        user.email = QStringLiteral("ada@example.com");
        WorkspaceStore::Environment environment;
        environment.defaults = m_defaults.get();
        if (m_store)
            m_store.release()->deleteLater();
        m_store = std::make_unique<WorkspaceStore>(
            user, QStringLiteral("tok"),
            APIConfiguration { QUrl(QStringLiteral("http://127.0.0.1:9")) }, environment);
        Note note = sampleNote();
        if (!noteJson.isEmpty())
            note = Note::fromJson(QJsonDocument::fromJson(noteJson.toUtf8()).object()).value();
        m_store->merge({ note }, {}, true);
        m_engine = std::make_shared<FakeMediaEngine>();
        Q_EMIT storeChanged();
    }

    // A player without audio: it simulates, so its clock moves by itself while it plays.
    Q_INVOKABLE vesko::NoteAudioPlayer *simulatedPlayer(double duration)
    {
        return keep(std::make_shared<NoteAudioPlayer>(QStringLiteral("note-1"), std::nullopt,
                                                      duration, m_engine));
    }

    // A player with audio over the scripted engine.
    Q_INVOKABLE vesko::NoteAudioPlayer *streamedPlayer(double duration)
    {
        return keep(std::make_shared<NoteAudioPlayer>(QStringLiteral("note-1"),
                                                      QStringLiteral("/api/notes/note-1/audio"),
                                                      duration, m_engine));
    }

    // The label the store now gives turn `index` of the note.
    Q_INVOKABLE QString speakerLabel(int index) const
    {
        for (const Note &note : m_store->notes()) {
            if (note.id != QLatin1String("note-1") || index >= note.transcript.size())
                continue;
            const QString id = note.transcript.at(index).speakerId;
            for (const Speaker &speaker : note.speakers)
                if (speaker.id == id)
                    return speaker.label;
            return id;
        }
        return {};
    }

Q_SIGNALS:
    void storeChanged();

private:
    NoteAudioPlayer *keep(std::shared_ptr<NoteAudioPlayer> player)
    {
        QQmlEngine::setObjectOwnership(player.get(), QQmlEngine::CppOwnership);
        m_players.push_back(player);
        return player.get();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<WorkspaceStore> m_store;
    std::shared_ptr<FakeMediaEngine> m_engine;
    std::vector<std::shared_ptr<NoteAudioPlayer>> m_players;
};

} // namespace vesko::test
