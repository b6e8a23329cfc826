#pragma once

#include "recorder/create_note_model.h"
#include "support/fake_service.h"

#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace vesko {
class MeetingRecorder;
class UserDefaults;
} // namespace vesko

namespace vesko::test {

// One new-note modal for a view test, made afresh for each case: the model over a real store
// talking to a loopback fake service, a real coordinator and recorder (recording needs the audio
// server of scripts/test-env), its own defaults and folders, and an open panel that the test
// answers in place of a person.
class CreateNoteFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::CreateNoteModel *model READ model CONSTANT)
    Q_PROPERTY(vesko::WorkspaceStore *store READ store CONSTANT)
    Q_PROPERTY(int pickCount READ pickCount NOTIFY picked)
    // What the open panel gives back; empty: it is cancelled.
    Q_PROPERTY(QUrl pickAnswer MEMBER m_pickAnswer)
    // Where the view tests leave their pictures (under the build tree).
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    explicit CreateNoteFixture(QObject *parent = nullptr);
    ~CreateNoteFixture() override;

    CreateNoteModel *model() const { return m_model.get(); }
    WorkspaceStore *store() const { return m_store.get(); }
    int pickCount() const { return m_pickCount; }
    static QString screenshotDir();

    // A file of this name in the fixture's folder: a short WAV tone, or text.
    Q_INVOKABLE QUrl writeWav(const QString &name);
    Q_INVOKABLE QUrl writeText(const QString &name);
    // Uploads the service has received, and the template of the last one.
    Q_INVOKABLE int uploadCount() const;
    Q_INVOKABLE QString lastUploadTemplate() const;
    Q_INVOKABLE QString recorderPhase() const;
    Q_INVOKABLE bool audioAvailable() const;
    // Seconds of audio the running recording has on disk, on its longer track: a busy machine
    // can run the clock a second before the audio server delivers that much.
    Q_INVOKABLE double capturedSeconds() const;

Q_SIGNALS:
    void picked();

private:
    QTemporaryDir m_dir;
    FakeService m_service;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<WorkspaceStore> m_store;
    std::unique_ptr<MeetingRecorder> m_recorder;
    std::unique_ptr<MeetingCoordinator> m_coordinator;
    std::unique_ptr<CreateNoteModel> m_model;
    QUrl m_pickAnswer;
    int m_pickCount = 0;
};

} // namespace vesko::test
