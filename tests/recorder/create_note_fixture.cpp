/*
 * Stands up what lies behind one new-note modal and lets a view test read back what came of it.
 * The constructor builds from the bottom up: temporary roots, defaults, the service's reply,
 * store, recorder, coordinator and last the model. Later objects are handed raw pointers to
 * earlier ones, so the destructor takes them apart in a set order. Questions about uploads are
 * answered afresh from the requests the service has kept.
 */
#include "create_note_fixture.h"

#include "platform/app_paths.h"
#include "platform/pulse_audio.h"
#include "platform/user_defaults.h"
#include "recorder/audio_file_picker.h"
#include "recording/meeting_recorder.h"
#include "recording/recording_store.h"
#include "recording/recording_track.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>

namespace vesko::test {

namespace {

// Returns the text between the part's blank line and the next carriage return, or an empty string
// when nothing matches. The blank line must follow the disposition line directly, so a part with
// further headers, such as a content type, is not found. The name goes into the pattern unescaped
// and must hold no regex characters.
QString fieldOf(const RecordedRequest &request, const QString &name)
{
    const QRegularExpression field("Content-Disposition: form-data; name=\"" + name
                                   + "\"\r\n\r\n([^\r]*)\r\n");
    return field.match(QString::fromUtf8(request.body)).captured(1);
}

QList<RecordedRequest> uploads(const FakeService &service)
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : service.requests()) {
        if (request.method == "POST" && request.path == "/api/notes/process")
            found.append(request);
    }
    return found;
}

} // namespace

CreateNoteFixture::CreateNoteFixture(QObject *parent)
    : QObject(parent)
{
    // The roots come first, so that the objects built below find the temporary folders already in
    // place.
    AppPaths::setRootsForTesting(m_dir.filePath(QStringLiteral("support")),
                                 m_dir.filePath(QStringLiteral("tmp")));
    m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.ini")));
    // The reply echoes the id the upload carried, so the note that comes back is the one the
    // client sent.
    m_service.on("POST", "/api/notes/process", [](const RecordedRequest &request) {
        const QJsonObject note {
            { "id", fieldOf(request, "noteId") },    { "userId", "u-1" },   { "title", "Imported" },
            { "createdAt", "2026-03-04T15:00:00Z" }, { "status", "ready" }, { "version", 1 }
        };
        return FakeReply::json(200, QJsonObject { { "note", note } });
    });
    VeskoUser user;
    user.id = QStringLiteral("u-1");
    user.email = QStringLiteral("ada@example.com");
    WorkspaceStore::Environment environment;
    environment.defaults = m_defaults.get();
    m_store
        = std::make_unique<WorkspaceStore>(user, QStringLiteral("fixture-token"),
                                           APIConfiguration { m_service.baseUrl() }, environment);
    m_recorder = std::make_unique<MeetingRecorder>(
        std::make_shared<RecordingStore>(m_dir.filePath(QStringLiteral("Recordings"))));
    MeetingCoordinator::Environment meetings;
    meetings.defaults = m_defaults.get();
    // A default-made snapshot keeps the programs running on the test machine out of the
    // coordinator's view.
    meetings.snapshot = [] { return AudioProcessSnapshot(); };
    m_coordinator = std::make_unique<MeetingCoordinator>(m_recorder.get(), meetings);
    m_coordinator->attachWorkspace(m_store.get());
    m_coordinator->setSignedInUserId(QStringLiteral("u-1"));
    m_model
        = std::make_unique<CreateNoteModel>(m_store.get(), m_coordinator.get(), m_defaults.get());
    m_store->setCreateOpen(true);
    // The count goes up before the signal, and the signal comes before the answer, so a listener
    // reads the new count while the file is still undelivered. With an empty answer the callback
    // is never called, which is how a cancelled panel looks.
    audioFilePicker() = [this](const QStringList &, std::function<void(const QUrl &)> done) {
        ++m_pickCount;
        Q_EMIT picked();
        if (!m_pickAnswer.isEmpty())
            done(m_pickAnswer);
    };
}

CreateNoteFixture::~CreateNoteFixture()
{
    // The picker outlives this object and its lambda holds this pointer, so it is cleared before
    // anything else goes.
    audioFilePicker() = nullptr;
    // The view under test goes after the fixture: the model (and the defaults it reads) stay
    // until then, and see the store and the coordinator go.
    CreateNoteModel *model = m_model.release();
    // As a child of the model, the defaults are deleted with it and not before.
    m_defaults.release()->setParent(model);
    model->deleteLater();
    // The coordinator holds a raw pointer to the recorder and so goes first. The store follows
    // when the members are destroyed, still ahead of the service it talks to.
    m_coordinator.reset();
    m_recorder.reset();
}

QString CreateNoteFixture::screenshotDir()
{
    return QStringLiteral(CREATE_NOTE_SCREENSHOT_DIR);
}

QUrl CreateNoteFixture::writeWav(const QString &name)
{
    // One second of a 440 Hz tone, 16 kHz mono.
    const int rate = 16000;
    QByteArray samples;
    QDataStream out(&samples, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while WAV samples and sizes are
    // little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < rate; ++i)
        out << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    QByteArray file;
    QDataStream head(&file, QIODevice::WriteOnly);
    head.setByteOrder(QDataStream::LittleEndian);
    head.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, and 16000
    // samples of 2 bytes add 32000, giving 32036.
    head << quint32(36 + samples.size());
    head.writeRawData("WAVEfmt ", 8);
    head << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2)
         << quint16(2) << quint16(16);
    head.writeRawData("data", 4);
    head << quint32(samples.size());
    file += samples;
    const QString path = m_dir.filePath(name);
    QFile wav(path);
    if (wav.open(QIODevice::WriteOnly))
        wav.write(file);
    return QUrl::fromLocalFile(path);
}

QUrl CreateNoteFixture::writeText(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QFile text(path);
    if (text.open(QIODevice::WriteOnly))
        text.write("Minutes of the meeting, not a recording.\n");
    return QUrl::fromLocalFile(path);
}

int CreateNoteFixture::uploadCount() const
{
    return int(uploads(m_service).size());
}

QString CreateNoteFixture::lastUploadTemplate() const
{
    const QList<RecordedRequest> sent = uploads(m_service);
    return sent.isEmpty() ? QString() : fieldOf(sent.last(), QStringLiteral("templateId"));
}

QString CreateNoteFixture::recorderPhase() const
{
    switch (m_recorder->phase()) {
    case MeetingRecorder::Phase::Idle:
        return QStringLiteral("idle");
    case MeetingRecorder::Phase::Starting:
        return QStringLiteral("starting");
    case MeetingRecorder::Phase::Recording:
        return QStringLiteral("recording");
    case MeetingRecorder::Phase::Stopping:
        return QStringLiteral("stopping");
    }
    // Reached only by a value outside the four phases; with no default case, the compiler can warn
    // when a new phase is not handled.
    return {};
}

bool CreateNoteFixture::audioAvailable() const
{
    return PulseAudio::shared().isAvailable();
}

double CreateNoteFixture::capturedSeconds() const
{
    const std::optional<RecordingManifest> &manifest = m_recorder->manifest();
    if (!manifest)
        return 0;
    const QString folder = m_recorder->sharedStore()->folderPath(manifest->id);
    const qint64 bytes = std::max(QFileInfo(folder + QStringLiteral("/mic.pcm")).size(),
                                  QFileInfo(folder + QStringLiteral("/system.pcm")).size());
    // Samples take 2 bytes each, so twice kSampleRate in bytes is one second. Converting to double
    // first keeps the fractions. A track file that does not exist counts as size 0.
    return double(bytes) / 2 / RecordingTrack::kSampleRate;
}

} // namespace vesko::test
