/*
 * Keeps a list of audio imports whose upload has not succeeded yet, so that they survive the end
 * of the process. importAudio records an entry on disk, measures its duration and hands it to the
 * store; resume goes through the entries an earlier run left. Both end in hand, whose callback
 * reaches finished, which removes the entry on success. m_entries is the working copy, and save
 * writes it whole through m_files. importAudio and resume check their QPointer after each wait,
 * since the store owns this object and may delete it meanwhile.
 */
#include "recorder/unsent_imports.h"

#include "model/note_cache.h"
#include "model/note_content.h"
#include "platform/app_paths.h"
#include "platform/logging.h"
#include "platform/serial_queue.h"
#include "recorder/audio_duration_seam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcImports, "CreateNote")

namespace {

// Uploads under way in this process, by account and note id: one entry never goes up twice at
// once, whichever store of the account hands it over.
QSet<QString> &inFlight()
{
    static QSet<QString> uploads;
    return uploads;
}

// The account is part of the key because stores of different accounts share the set.
QString flightKey(const QString &userId, const QString &noteId)
{
    return userId + QLatin1Char('/') + noteId;
}

QJsonObject toJson(const UnsentImports::Entry &entry)
{
    QJsonObject object { { QStringLiteral("noteId"), entry.noteId },
                         { QStringLiteral("path"), entry.path },
                         { QStringLiteral("templateId"), entry.templateId },
                         { QStringLiteral("templateName"), entry.templateName },
                         { QStringLiteral("createdAt"), entry.createdAt } };
    // Left out while unknown, so that a reloaded entry is still seen as unmeasured and resume
    // measures it; a stored 0 would count as measured.
    if (entry.durationSeconds)
        object.insert(QStringLiteral("durationSeconds"), *entry.durationSeconds);
    return object;
}

std::optional<UnsentImports::Entry> entryFrom(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    UnsentImports::Entry entry;
    entry.noteId = object.value(QStringLiteral("noteId")).toString();
    entry.path = object.value(QStringLiteral("path")).toString();
    entry.templateId = object.value(QStringLiteral("templateId")).toString();
    entry.templateName = object.value(QStringLiteral("templateName")).toString();
    entry.createdAt = object.value(QStringLiteral("createdAt")).toString();
    const QJsonValue duration = object.value(QStringLiteral("durationSeconds"));
    // A missing or non-numeric duration stays unset, while a negative one becomes 0.
    if (duration.isDouble())
        entry.durationSeconds = std::max(0, duration.toInt());
    // A note id goes into a file-free place only (a form field), but it must be one of ours.
    if (!entry.noteId.startsWith(QLatin1String("note-")) || entry.path.isEmpty()
        || !QFileInfo(entry.path).isAbsolute())
        return std::nullopt;
    return entry;
}

} // namespace

// One instance per store, made on first request and owned by the store as its child. Callers
// should come through here: a second instance would hold its own m_entries and overwrite the same
// file.
UnsentImports *UnsentImports::of(WorkspaceStore *store)
{
    if (!store)
        return nullptr;
    if (auto *existing = store->findChild<UnsentImports *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new UnsentImports(store);
}

UnsentImports::UnsentImports(WorkspaceStore *store)
    : QObject(store)
    , m_store(store)
    , m_filePath(filePath(store->user().id))
    , m_files(std::make_unique<SerialQueue>(QStringLiteral("ai.tarnwick.app.imports")))
{
    // A few entries at most: read at once, so that nothing that follows races the reading.
    m_entries = load(m_filePath);
}

// Defined where SerialQueue is a complete type, as destroying m_files needs.
UnsentImports::~UnsentImports() = default;

QString UnsentImports::filePath(const QString &userId)
{
    return AppPaths::applicationSupport() + QStringLiteral("/Vesko/Accounts/")
        + NoteCache::folderName(userId) + QStringLiteral("/imports.json");
}

// A missing or unparsable file yields an empty list, and an entry that entryFrom rejects is
// dropped without touching the rest. At most 1 MiB is read.
QList<UnsentImports::Entry> UnsentImports::load(const QString &path)
{
    QFile file(path);
    QList<Entry> entries;
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QJsonArray array = QJsonDocument::fromJson(file.read(1024 * 1024))
                                 .object()
                                 .value(QStringLiteral("imports"))
                                 .toArray();
    for (const QJsonValue &value : array) {
        if (std::optional<Entry> entry = entryFrom(value))
            entries.append(std::move(*entry));
    }
    return entries;
}

QCoro::Task<> UnsentImports::save()
{
    // The list is turned into bytes before the first suspension, so the write holds the entries as
    // they were at the call. The task starts running when called, which is why some callers can
    // drop the result.
    QJsonArray array;
    for (const Entry &entry : std::as_const(m_entries))
        array.append(toJson(entry));
    const QByteArray text = QJsonDocument(QJsonObject { { QStringLiteral("imports"), array } })
                                .toJson(QJsonDocument::Compact);
    const QString path = m_filePath;
    // Path and text are captured by value, so the job touches no member of this object.
    auto writing = m_files->run([path, text, empty = array.isEmpty()] {
        if (empty) {
            QFile::remove(path);
            return;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QSaveFile replaces the file only on commit, so a failed write leaves the previous list
        // in place.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
            qCWarning(lcImports) << "Could not keep the unsent imports:" << file.errorString();
    });
    co_await std::move(writing);
}

QCoro::Task<> UnsentImports::importAudio(QString path, TemplateChoice choice)
{
    QPointer<UnsentImports> guard(this);
    if (!m_store)
        co_return;
    const QDateTime now = m_store->clock().now();
    Entry entry;
    entry.noteId = WorkspaceStore::newLocalNoteId(now);
    entry.path = path;
    entry.templateId = choice.id;
    entry.templateName = choice.name;
    entry.createdAt = NoteContent::iso8601FractionalString(now);
    m_entries.append(entry);
    // On disk before anything is said or sent.
    auto keeping = save();
    co_await std::move(keeping);
    if (!guard)
        co_return;

    // The reader stays in a local so that it outlives the task it started.
    AudioDurationReader reader = audioDurationReader();
    QCoro::Task<int> measuring = reader(path);
    const int seconds = co_await measuring;
    // Gone meanwhile (a sign-out): the entry waits for the next start.
    if (!guard || !m_store || m_store->isTornDown())
        co_return;
    entry.durationSeconds = seconds;
    // The list is searched again by note id, as it may have changed during the waits.
    for (Entry &kept : m_entries) {
        if (kept.noteId == entry.noteId)
            kept.durationSeconds = seconds;
    }
    hand(entry, std::nullopt);
    // Written again so that the measured duration is kept for a later resume.
    save();
    m_store->setCreateOpen(false);
}

QCoro::Task<> UnsentImports::resume()
{
    if (m_resumed || !m_store)
        co_return;
    // Set before the first wait, so a second call returns at once, even while the first is still
    // running.
    m_resumed = true;
    QPointer<UnsentImports> guard(this);
    const QString userId = m_store->user().id;
    // A copy is walked because remove changes m_entries inside the loop, and other calls may
    // change it during a wait.
    const QList<Entry> entries = m_entries;
    for (Entry entry : entries) {
        if (!guard || !m_store || m_store->isTornDown())
            co_return;
        if (inFlight().contains(flightKey(userId, entry.noteId)))
            continue;
        // The service took it before the last run ended: its note comes with the sync.
        if (m_store->serverBase().contains(entry.noteId)) {
            remove(entry.noteId);
            continue;
        }
        if (!QFileInfo::exists(entry.path)) {
            qCWarning(lcImports) << "An unsent import's file is gone";
            m_store->showToast(QStringLiteral("\u201C%1\u201D can\u2019t be found any more, so it "
                                              "wasn\u2019t uploaded.")
                                   .arg(QFileInfo(entry.path).fileName()),
                               false, true);
            remove(entry.noteId);
            continue;
        }
        if (!entry.durationSeconds) {
            AudioDurationReader reader = audioDurationReader();
            QCoro::Task<int> measuring = reader(entry.path);
            entry.durationSeconds = co_await measuring;
            if (!guard || !m_store || m_store->isTornDown())
                co_return;
        }
        hand(entry,
             QStringLiteral("Uploading an audio file Vesko didn\u2019t finish sending\u2026"));
    }
}

void UnsentImports::hand(const Entry &entry, std::optional<QString> statusText)
{
    const QString key = flightKey(m_store->user().id, entry.noteId);
    inFlight().insert(key);
    QPointer<UnsentImports> self(this);
    // A status text marks a resumed import; only then is the original creation time passed on as
    // the start.
    std::optional<QDateTime> startedAt;
    if (statusText)
        startedAt = NoteContent::parseNoteDate(entry.createdAt);
    m_store->uploadRecording(
        entry.path, entry.durationSeconds.value_or(0), entry.templateId, entry.templateName,
        startedAt, std::move(statusText), false,
        [self, key, noteId = entry.noteId](UploadOutcome outcome) {
            // The key is cleared even when this object is gone; left behind, it would make every
            // later resume in this process skip the entry.
            inFlight().remove(key);
            if (self)
                self->finished(noteId, outcome);
        },
        entry.noteId);
}

void UnsentImports::finished(const QString &noteId, UploadOutcome outcome)
{
    // A failed or interrupted upload keeps its entry: its placeholder offers a retry, and the
    // next start sends it again.
    if (outcome == UploadOutcome::succeeded)
        remove(noteId);
}

void UnsentImports::remove(const QString &noteId)
{
    const qsizetype removed
        = m_entries.removeIf([&](const Entry &entry) { return entry.noteId == noteId; });
    // An unknown id changes nothing and writes nothing. When the last entry goes, save deletes the
    // file.
    if (removed > 0)
        save();
}

} // namespace vesko
