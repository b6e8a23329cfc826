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

bool writeSnapshot(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcNoteCache) << "cannot write" << QFileInfo(path).fileName() << ":"
                               << file.errorString();
        return false;
    }
    file.write(bytes);
    if (!file.commit()) {
        qCWarning(lcNoteCache) << "cannot write" << QFileInfo(path).fileName() << ":"
                               << file.errorString();
        return false;
    }
    return true;
}

bool removeFile(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove()) {
        qCWarning(lcNoteCache) << "cannot remove a cache file:" << file.errorString();
        return false;
    }
    return true;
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
                                           std::pair { "seen"_L1, &edit.seen },
                                           std::pair { "rebasedOnto"_L1, &edit.rebasedOnto } }) {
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

// The elements of the array under `key` in a JSON object, each as its own text, as far as the
// text reads: those whole before any damage (a file cut short, bytes overwritten) and none after.
QList<QByteArray> wholeElements(const QByteArray &text, QLatin1StringView key)
{
    QList<QByteArray> elements;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    qsizetype stringFrom = -1;
    QByteArrayView lastString;
    bool inArray = false;
    qsizetype elementFrom = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
                lastString = QByteArrayView(text).sliced(stringFrom, i - stringFrom);
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            stringFrom = i + 1;
            break;
        case '{':
        case '[':
            if (depth == 1 && c == '[' && lastString == QByteArrayView(key.data(), key.size()))
                inArray = true;
            if (inArray && depth == 2 && elementFrom < 0)
                elementFrom = i;
            ++depth;
            break;
        case '}':
        case ']':
            --depth;
            if (depth < 0)
                return elements;
            if (inArray && depth == 2 && elementFrom >= 0) {
                elements.append(text.sliced(elementFrom, i + 1 - elementFrom));
                elementFrom = -1;
            } else if (inArray && depth == 1) {
                return elements;
            }
            break;
        default:
            break;
        }
    }
    return elements;
}

// Renames a pending file that cannot be read whole beside it, so that the edits it may still
// hold are there for a look and no write of the pending edits takes its place.
void moveAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    QString aside = path + u".damaged-"_s + stamp;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + u".damaged-"_s + stamp + u'-' + QString::number(n);
    if (QFile::rename(path, aside))
        qCWarning(lcNoteCache).noquote()
            << "the damaged pending edits file was moved aside as" << QFileInfo(aside).fileName();
    else
        qCWarning(lcNoteCache) << "the damaged pending edits file could not be moved aside";
}

std::optional<NoteCache::PendingEdit> pendingEditOf(const QJsonObject &object)
{
    const std::optional<CachedNote> note = CachedNote::fromJson(object.value("note"_L1));
    if (!note)
        return std::nullopt;
    NoteCache::PendingEdit edit { note->restoredNote(), std::nullopt };
    if (const auto base = CachedNote::fromJson(object.value("base"_L1)))
        edit.base = base->restoredNote();
    for (const auto &[key, copies] :
         { std::pair { "unconfirmed"_L1, &edit.unconfirmed }, std::pair { "seen"_L1, &edit.seen },
           std::pair { "rebasedOnto"_L1, &edit.rebasedOnto } }) {
        for (const QJsonValue &element : object.value(key).toArray()) {
            if (const auto copy = CachedNote::fromJson(element))
                copies->append(copy->restoredNote());
        }
    }
    return edit;
}

// Each edit that reads on its own: one damaged entry must not cost the others, nor damage further
// on in the file the entries before it.
QList<NoteCache::PendingEdit> readPending(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNoteCache) << "cannot read the pending edits:" << file.errorString();
        file.close();
        moveAside(path);
        return {};
    }
    const QByteArray text = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    QList<QJsonObject> objects;
    const bool whole = error.error == QJsonParseError::NoError && document.isObject()
        && document.object().value("edits"_L1).isArray();
    if (whole) {
        for (const QJsonValue &element : document.object().value("edits"_L1).toArray())
            objects.append(element.toObject());
    } else {
        for (const QByteArray &element : wholeElements(text, "edits"_L1))
            objects.append(QJsonDocument::fromJson(element).object());
    }
    QList<NoteCache::PendingEdit> edits;
    for (const QJsonObject &object : std::as_const(objects)) {
        if (std::optional<NoteCache::PendingEdit> edit = pendingEditOf(object))
            edits.append(std::move(*edit));
        else
            qCWarning(lcNoteCache) << "a pending edit is damaged, skipped";
    }
    if (!whole) {
        qCWarning(lcNoteCache).nospace()
            << "the pending edits file is damaged (" << error.errorString() << " at byte "
            << error.offset << "): " << edits.size() << " edits read before the damage";
        moveAside(path);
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
        slot->written = removeFile(pendingPath);
        slot->onDisk.reset();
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
        // A save sent again asks for the file it wrote before it: nothing to write.
        if (slot->onDisk == latest)
            return;
        const bool written
            = latest->isEmpty() ? removeFile(path) : writeSnapshot(path, pendingText(*latest));
        slot->written = written;
        if (written)
            slot->onDisk = std::move(latest);
        else
            slot->onDisk.reset();
    });
}

QCoro::Task<bool> NoteCache::pendingWritten()
{
    if (m_pendingPath.isEmpty())
        co_return false;
    // The queue runs in order: once this has run, so has every write queued before it. The cache
    // itself may be gone by then, its slot not.
    const std::shared_ptr<PendingSlot> slot = m_pendingSlot;
    QCoro::Task<void> reached = m_queue->run([] {});
    co_await reached;
    co_return slot->written.load();
}

bool NoteCache::isPendingOnDisk() const
{
    return m_pendingSlot->written.load();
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
