#include "model/note_cache.h"

#include "model/json_writer.h"
#include "model/note_content.h"
#include "platform/app_paths.h"
#include "platform/logging.h"
#include "platform/serial_queue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcNoteCache, "NoteCache")

using namespace Qt::StringLiterals;

namespace {

void writeSnapshot(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcNoteCache) << "cannot write the note cache:" << file.errorString();
        return;
    }
    file.write(bytes);
    if (!file.commit())
        qCWarning(lcNoteCache) << "cannot write the note cache:" << file.errorString();
}

void removeFile(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        qCWarning(lcNoteCache) << "cannot remove a cache file:" << file.errorString();
}

QByteArray pendingText(const QList<NoteCache::PendingEdit> &edits)
{
    JsonWriter writer;
    writer.beginObject();
    writer.key("edits"_L1);
    writer.beginArray();
    for (const NoteCache::PendingEdit &edit : edits) {
        writer.beginObject();
        writer.key("note"_L1);
        CachedNote::fromNote(edit.note).writeJson(writer);
        if (edit.base) {
            writer.key("base"_L1);
            CachedNote::fromNote(*edit.base).writeJson(writer);
        }
        for (const auto &[key, copies] : { std::pair { "unconfirmed"_L1, &edit.unconfirmed },
                                           std::pair { "seen"_L1, &edit.seen } }) {
            if (copies->isEmpty())
                continue;
            writer.key(key);
            writer.beginArray();
            for (const Note &copy : *copies)
                CachedNote::fromNote(copy).writeJson(writer);
            writer.endArray();
        }
        writer.endObject();
    }
    writer.endArray();
    writer.key("savedAt"_L1);
    writer.value(NoteContent::iso8601String(QDateTime::currentDateTimeUtc()));
    writer.endObject();
    return writer.take();
}

// Each edit that reads on its own: one damaged entry must not cost the others.
QList<NoteCache::PendingEdit> readPending(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNoteCache) << "cannot read the pending edits:" << file.errorString();
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    QList<NoteCache::PendingEdit> edits;
    for (const QJsonValue &element : document.object().value("edits"_L1).toArray()) {
        const QJsonObject object = element.toObject();
        const std::optional<CachedNote> note = CachedNote::fromJson(object.value("note"_L1));
        if (!note) {
            qCWarning(lcNoteCache) << "a pending edit is damaged, skipped";
            continue;
        }
        NoteCache::PendingEdit edit { note->restoredNote(), std::nullopt };
        if (const auto base = CachedNote::fromJson(object.value("base"_L1)))
            edit.base = base->restoredNote();
        for (const QJsonValue &written : object.value("unconfirmed"_L1).toArray()) {
            if (const auto copy = CachedNote::fromJson(written))
                edit.unconfirmed.append(copy->restoredNote());
        }
        for (const QJsonValue &shown : object.value("seen"_L1).toArray()) {
            if (const auto copy = CachedNote::fromJson(shown))
                edit.seen.append(copy->restoredNote());
        }
        edits.append(std::move(edit));
    }
    return edits;
}

std::optional<NoteCache::Snapshot> readSnapshot(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNoteCache) << "cannot read the note cache:" << file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcNoteCache).nospace() << "note cache is damaged (" << error.errorString()
                                         << " at byte " << error.offset << "), ignored";
        return std::nullopt;
    }
    auto snapshot = NoteCache::Snapshot::fromJson(document.object());
    if (!snapshot || !document.isObject())
        qCWarning(lcNoteCache) << "note cache has an unexpected shape, ignored";
    return snapshot;
}

} // namespace

std::optional<NoteCache::Snapshot> NoteCache::Snapshot::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Snapshot snapshot;

    const QJsonValue cursor = object.value("cursor"_L1);
    if (cursor.isString())
        snapshot.cursor = cursor.toString();
    else if (!cursor.isNull() && !cursor.isUndefined())
        return std::nullopt;

    const QJsonValue notes = object.value("notes"_L1);
    if (!notes.isArray())
        return std::nullopt;
    const QJsonArray array = notes.toArray();
    snapshot.notes.reserve(array.size());
    for (const QJsonValue &element : array) {
        std::optional<CachedNote> cached = CachedNote::fromJson(element);
        if (!cached)
            return std::nullopt;
        snapshot.notes.append(std::move(*cached));
    }

    const QJsonValue savedAt = object.value("savedAt"_L1);
    const auto date
        = NoteContent::parseRFC3339(savedAt.toString(), NoteContent::FractionalSeconds::Forbidden);
    if (!savedAt.isString() || !date)
        return std::nullopt;
    snapshot.savedAt = *date;
    return snapshot;
}

QJsonObject NoteCache::Snapshot::toJson() const
{
    QJsonArray array;
    for (const CachedNote &cached : notes)
        array.append(cached.toJson());
    QJsonObject object { { "notes"_L1, array },
                         { "savedAt"_L1, NoteContent::iso8601String(savedAt) } };
    if (cursor)
        object.insert("cursor"_L1, *cursor);
    return object;
}

QByteArray NoteCache::Snapshot::toJsonText() const
{
    JsonWriter writer;
    writer.beginObject();
    if (cursor) {
        writer.key("cursor"_L1);
        writer.value(*cursor);
    }
    writer.key("notes"_L1);
    writer.beginArray();
    for (const CachedNote &cached : notes)
        cached.writeJson(writer);
    writer.endArray();
    writer.key("savedAt"_L1);
    writer.value(NoteContent::iso8601String(savedAt));
    writer.endObject();
    return writer.take();
}

NoteCache::NoteCache(const QString &accountKey)
    : m_queue(std::make_unique<SerialQueue>(u"ai.tarnwick.app.NoteCache"_s))
{
    const QString support = AppPaths::applicationSupport();
    if (support.isEmpty())
        return;
    const QString folder = support + u"/Vesko/Accounts/"_s + folderName(accountKey);
    m_filePath = folder + u"/notes.json"_s;
    m_pendingPath = folder + u"/pending.json"_s;
    m_queue->async([folder] {
        if (!QDir().mkpath(folder))
            qCWarning(lcNoteCache) << "cannot create the account's cache folder";
    });
}

NoteCache::~NoteCache() = default;

QString NoteCache::folderName(const QString &accountKey)
{
    // "%" always starts an escape, so the encoded names of two different keys differ.
    if (accountKey.isEmpty())
        return u"%"_s;
    if (accountKey == "."_L1)
        return u"%2E"_s;
    if (accountKey == ".."_L1)
        return u"%2E%2E"_s;
    QString name;
    name.reserve(accountKey.size());
    for (QChar c : accountKey) {
        if (c == u'%')
            name += u"%25"_s;
        else if (c == u'/')
            name += u"%2F"_s;
        else if (c.unicode() == 0)
            name += u"%00"_s;
        else
            name += c;
    }
    Q_ASSERT(AppPaths::isSafeFileName(name));
    return name;
}

QCoro::Task<void> NoteCache::save(QList<Note> notes, std::optional<QString> cursor)
{
    if (m_filePath.isEmpty())
        co_return;
    auto work = [path = m_filePath, notes = std::move(notes), cursor] {
        Snapshot snapshot;
        snapshot.cursor = cursor;
        snapshot.savedAt = QDateTime::currentDateTimeUtc();
        for (const Note &note : notes) {
            if (!note.processingMode)
                snapshot.notes.append(CachedNote::fromNote(note));
        }
        writeSnapshot(path, snapshot.toJsonText());
    };
    // GCC 12 destroys temporaries of a co_await expression twice, so nothing with a destructor
    // may be made inside one: the work and its task are named first.
    QCoro::Task<void> written = m_queue->run(std::move(work));
    co_await written;
}

QCoro::Task<std::optional<NoteCache::Snapshot>> NoteCache::load()
{
    if (m_filePath.isEmpty())
        co_return std::nullopt;
    auto work = [path = m_filePath] { return readSnapshot(path); };
    QCoro::Task<std::optional<Snapshot>> read = m_queue->run(std::move(work));
    co_return co_await read;
}

QCoro::Task<void> NoteCache::clear()
{
    if (m_filePath.isEmpty())
        co_return;
    auto work = [path = m_filePath, pendingPath = m_pendingPath, slot = m_pendingSlot] {
        {
            // A list that was still waiting belongs to the account that is being removed.
            std::lock_guard lock(slot->lock);
            slot->latest.reset();
        }
        removeFile(path);
        removeFile(pendingPath);
    };
    QCoro::Task<void> removed = m_queue->run(std::move(work));
    co_await removed;
}

QCoro::Task<void> NoteCache::clearNotes()
{
    if (m_filePath.isEmpty())
        co_return;
    auto work = [path = m_filePath] { removeFile(path); };
    QCoro::Task<void> removed = m_queue->run(std::move(work));
    co_await removed;
}

void NoteCache::writePending(QList<PendingEdit> edits)
{
    if (m_pendingPath.isEmpty())
        return;
    bool queued = false;
    {
        std::lock_guard lock(m_pendingSlot->lock);
        queued = m_pendingSlot->latest.has_value();
        m_pendingSlot->latest = std::move(edits);
    }
    if (queued)
        return;
    m_queue->async([path = m_pendingPath, slot = m_pendingSlot] {
        std::optional<QList<PendingEdit>> latest;
        {
            std::lock_guard lock(slot->lock);
            latest.swap(slot->latest);
        }
        if (!latest)
            return;
        if (latest->isEmpty())
            removeFile(path);
        else
            writeSnapshot(path, pendingText(*latest));
    });
}

QCoro::Task<void> NoteCache::pendingWritten()
{
    if (m_pendingPath.isEmpty())
        co_return;
    // The queue runs in order: once this has run, so has every write queued before it.
    QCoro::Task<void> reached = m_queue->run([] {});
    co_await reached;
}

QCoro::Task<QList<NoteCache::PendingEdit>> NoteCache::loadPending()
{
    if (m_pendingPath.isEmpty())
        co_return {};
    auto work = [path = m_pendingPath] { return readPending(path); };
    QCoro::Task<QList<PendingEdit>> read = m_queue->run(std::move(work));
    co_return co_await read;
}

} // namespace vesko
