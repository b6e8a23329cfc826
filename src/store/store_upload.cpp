#include "store/workspace_store.h"

#include "model/note_content.h"
#include "platform/logging.h"
#include "platform/random_alphanumeric.h"
#include "service/request_pipeline.h"
#include "service/workspace_api.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>

namespace vesko {

VESKO_DECLARE_LOGGING_CATEGORY(lcStore)

using namespace NoteContent;

namespace {

const QStringList kProcessingTags = { QStringLiteral("Audio"), QStringLiteral("Qwen3 ASR"),
                                      QStringLiteral("AssemblyAI Diarization") };
const QString kUploadNoteFailure
    = QStringLiteral("Unable to process audio recording. Please try again.");
const QString kUploadToastFailure = QStringLiteral("Audio processing failed. Please try again.");
constexpr int kWaveformBars = 48;

// Bars between 0.2 and 0.6 in hundredths, until the service sends the real shape.
QList<double> placeholderWaveform()
{
    QList<double> bars;
    bars.reserve(kWaveformBars);
    for (int i = 0; i < kWaveformBars; ++i)
        bars.append(double(20 + QRandomGenerator::global()->bounded(41)) / 100.0);
    return bars;
}

} // namespace

std::optional<QString> sourceTag(const Note &note)
{
    for (const QString &tag : note.tags) {
        if (!kProcessingTags.contains(tag))
            return tag;
    }
    return std::nullopt;
}

struct WorkspaceStore::UploadJob
{
    QString fileURL;
    QString extension;
    QHash<QString, QString> fields;
    QString placeholderId;
    bool deleteFileAfterUpload = false;
    UploadCompletion completion;
    Note placeholder; // as first shown, for a retry
};

QString WorkspaceStore::newLocalNoteId(const QDateTime &now)
{
    return QStringLiteral("note-") + QString::number(now.toMSecsSinceEpoch()) + QLatin1Char('-')
        + randomAlphanumericString(5);
}

QStringList WorkspaceStore::retryableUploads() const
{
    QStringList ids;
    for (const auto &[id, job] : m_failedUploads)
        ids.append(id);
    return ids;
}

void WorkspaceStore::uploadRecording(const QString &fileURL, int durationSeconds,
                                     const QString &templateId, const QString &sourceName,
                                     std::optional<QDateTime> startedAt,
                                     std::optional<QString> statusText, bool deleteFileAfterUpload,
                                     UploadCompletion completion, std::optional<QString> noteId)
{
    const QDateTime now = m_clock->now();
    const QDateTime start = startedAt.value_or(now);

    Note placeholder;
    placeholder.id = noteId.value_or(newLocalNoteId(now));
    placeholder.userId = m_user.id;
    placeholder.userEmail = m_user.email;
    placeholder.title = sourceName + QStringLiteral(" - ") + ordinalDayLabel(start, m_calendar);
    placeholder.createdAt = iso8601FractionalString(start);
    placeholder.durationSeconds = double(durationSeconds);
    placeholder.status = Note::Status::processing;
    placeholder.summary = QString();
    placeholder.content = QString();
    placeholder.speakers
        = { Speaker { QStringLiteral("Speaker 1"), QStringLiteral("Speaker 1"), std::nullopt } };
    placeholder.tags = { QStringLiteral("Audio"), sourceName, QStringLiteral("Qwen3 ASR") };
    placeholder.templateId = templateId;
    placeholder.waveform = placeholderWaveform();
    placeholder.processingProgress = 0.15;
    placeholder.processingMode = m_settings.autoSummarise ? Note::ProcessingMode::summarising
                                                          : Note::ProcessingMode::transcribing;

    QList<Note> notes = m_notes;
    // An upload sent again under its earlier id replaces what shows for it (its failed or
    // cached placeholder).
    notes.removeIf([&](const Note &note) { return note.id == placeholder.id; });
    notes.prepend(placeholder);
    setNotes(std::move(notes));
    if (m_failedUploads.erase(placeholder.id) > 0)
        Q_EMIT uploadsChanged();
    setSelectedNoteId(placeholder.id);
    setWorkspaceTab(WorkspaceTab::notes);

    const QString defaultToast = m_settings.autoSummarise
        ? QString("Audio uploaded. Generating summary...")
        : QString("Audio uploaded. Transcribing...");
    showToast(statusText.value_or(defaultToast), false, false);

    auto job = std::make_shared<UploadJob>();
    job->fileURL = fileURL;
    job->extension = QFileInfo(fileURL).suffix();
    if (job->extension.isEmpty())
        job->extension = QStringLiteral("m4a");
    job->fields = {
        { QStringLiteral("templateId"), templateId },
        { QStringLiteral("duration"), QString::number(durationSeconds) },
        { QStringLiteral("noteId"), placeholder.id },
        { QStringLiteral("createdAt"), placeholder.createdAt },
        { QStringLiteral("summarizationModel"), m_settings.summarizationModel },
        { QStringLiteral("summarizationLanguage"), m_settings.summarizationLanguage },
        { QStringLiteral("autoSummarise"),
          m_settings.autoSummarise ? QString("true") : QString("false") },
    };
    job->placeholderId = placeholder.id;
    job->deleteFileAfterUpload = deleteFileAfterUpload;
    job->completion = std::move(completion);
    job->placeholder = placeholder;
    startUpload(std::move(job));
}

void WorkspaceStore::startUpload(std::shared_ptr<UploadJob> job)
{
    auto &task = m_uploadTasks[job->placeholderId];
    task = std::make_unique<KeptTask>();
    task->start([store = QPointer(this), job](CancellationToken token) {
        return runUpload(store, job, std::move(token));
    });
    Q_EMIT uploadsChanged();
}

void WorkspaceStore::retryUpload(const QString &noteId)
{
    const auto found = m_failedUploads.find(noteId);
    if (found == m_failedUploads.end() || m_isTornDown)
        return;
    std::shared_ptr<UploadJob> job = std::move(found->second);
    m_failedUploads.erase(found);
    QList<Note> notes = m_notes;
    notes.removeIf([&](const Note &note) { return note.id == noteId; });
    notes.prepend(job->placeholder);
    setNotes(std::move(notes));
    setSelectedNoteId(noteId);
    startUpload(std::move(job));
}

QCoro::Task<> WorkspaceStore::runUpload(QPointer<WorkspaceStore> store,
                                        std::shared_ptr<UploadJob> job, CancellationToken token)
{
    UploadOutcome outcome = UploadOutcome::interrupted;
    if (store) {
        std::optional<Note> processed;
        std::exception_ptr failure;
        const QString fileName = QStringLiteral("recording.") + job->extension;
        const QString mimeType = audioMimeType(job->extension);
        const quint64 askedAt = ++store->m_stamp;
        try {
            auto awaited = store->m_api->processRecording(job->fileURL, fileName, mimeType,
                                                          job->fields, token);
            processed = co_await std::move(awaited);
        } catch (...) {
            failure = std::current_exception();
        }
        if (store) {
            const auto dropEntry = [&] {
                store->m_uploadTasks.erase(job->placeholderId);
                Q_EMIT store->uploadsChanged();
            };
            // A failed upload can be sent again from its placeholder.
            const auto keepForRetry = [&] {
                store->m_failedUploads[job->placeholderId] = job;
                dropEntry();
            };
            if (processed) {
                outcome = UploadOutcome::succeeded;
                auto applying = store->applyUploadedNote(*processed, job->placeholderId, askedAt);
                co_await std::move(applying);
                if (store)
                    dropEntry();
            } else {
                try {
                    std::rethrow_exception(failure);
                } catch (const CancellationError &) {
                    // Nothing will replace the placeholder now; the recording stays on disk for
                    // the next attempt, which brings its own placeholder.
                    const qsizetype index = store->indexOfNote(job->placeholderId);
                    if (index >= 0 && store->m_notes.at(index).status == Note::Status::processing) {
                        QList<Note> notes = store->m_notes;
                        notes.removeAt(index);
                        store->setNotes(std::move(notes));
                    }
                } catch (const VeskoAPIError &error) {
                    if (error.kind() == VeskoAPIError::Kind::unauthorized) {
                        dropEntry();
                        store->handleError(failure, true);
                    } else if (error.kind() == VeskoAPIError::Kind::http
                               || error.kind() == VeskoAPIError::Kind::server) {
                        outcome = UploadOutcome::failed;
                        store->failUpload(job->placeholderId, error.message(), error.message());
                        keepForRetry();
                    } else {
                        outcome = UploadOutcome::failed;
                        store->failUpload(job->placeholderId, kUploadNoteFailure,
                                          kUploadToastFailure);
                        keepForRetry();
                    }
                } catch (...) {
                    outcome = UploadOutcome::failed;
                    store->failUpload(job->placeholderId, kUploadNoteFailure, kUploadToastFailure);
                    keepForRetry();
                }
            }
        }
    }
    // Only a recording that became a note may go; a failed or interrupted one is kept so that
    // it can be sent again.
    if (job->deleteFileAfterUpload && outcome == UploadOutcome::succeeded)
        QFile::remove(job->fileURL);
    if (job->completion)
        job->completion(outcome);
}

void WorkspaceStore::cancelUpload(const QString &placeholderId)
{
    const auto it = m_uploadTasks.find(placeholderId);
    if (it == m_uploadTasks.end())
        return;
    auto task = std::move(it->second);
    m_uploadTasks.erase(it);
    task->cancel();
    Q_EMIT uploadsChanged();
}

QCoro::Task<> WorkspaceStore::applyUploadedNote(Note note, QString placeholderId, quint64 askedAt)
{
    QPointer<WorkspaceStore> guard(this);
    const QString id = note.id;
    if (m_serverBase.contains(id) && indexOfNote(id) >= 0) {
        // The sync showed the processed note before this answer came, and it may have been
        // edited and saved since: the answer is a copy of the service like any other, taken
        // neither over a newer one nor over an edit.
        if (placeholderId != id) {
            if (const qsizetype at = indexOfNote(placeholderId); at >= 0) {
                QList<Note> notes = m_notes;
                notes.removeAt(at);
                setNotes(std::move(notes));
            }
        }
        auto taking = takeAnsweredCopy(std::move(note), askedAt);
        const QString told = co_await std::move(taking);
        if (!guard)
            co_return;
        if (!told.isEmpty())
            showToast(told, false, false);
    } else {
        m_serverBase.insert(id, note);
        QList<Note> notes = m_notes;
        const qsizetype index = indexOfNote(placeholderId);
        if (index >= 0)
            notes[index] = note;
        else
            notes.prepend(note);
        setNotes(std::move(notes));
    }
    const std::optional<Note> selected = selectedNote();
    if (selected && selected->id == id)
        bumpSummaryRevision();
    const Note *shown = noteById(id);
    if (m_settings.notifyTranscriptionReady && shown)
        setReadyAlert(ReadyAlert { id, shown->title });
    scheduleCacheSave();
}

void WorkspaceStore::failUpload(const QString &noteId, const QString &noteText,
                                const QString &toastText)
{
    const qsizetype index = indexOfNote(noteId);
    if (index >= 0) {
        Note note = m_notes.at(index);
        note.status = Note::Status::failed;
        note.summary = noteText;
        note.processingMode.reset();
        replaceNote(index, note);
    }
    showToast(toastText, false, false);
}

} // namespace vesko
