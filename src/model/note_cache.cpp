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
#include <QSet>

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
        if (edit.copiesLost) {
            writer.key("copiesLost"_L1);
            writer.value(true);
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
// text reads: those whole before any damage (a file cut short, bytes overwritten), and the text
// of the one the damage broke off in, from its start on.
struct ArrayElements
{
    QList<QByteArray> whole;
    QByteArray brokenOff;
};

ArrayElements arrayElements(const QByteArray &text, QLatin1StringView key)
{
    ArrayElements elements;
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
                elements.whole.append(text.sliced(elementFrom, i + 1 - elementFrom));
                elementFrom = -1;
            } else if (inArray && depth == 1) {
                return elements;
            }
            break;
        default:
            break;
        }
    }
    if (elementFrom >= 0)
        elements.brokenOff = text.sliced(elementFrom);
    return elements;
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Past the JSON value that starts at `from`: a string, an object or an array up to its closing
// character, anything else up to the character that ends it. -1 when the text ends first (for a
// number or a word too, which the cut may have shortened).
qsizetype endOfValue(QByteArrayView text, qsizetype from)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"') {
                inString = false;
                if (depth == 0)
                    return i + 1;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return i;
            if (--depth == 0)
                return i + 1;
        } else if (depth == 0 && (c == ',' || isJsonSpace(c))) {
            return i;
        }
    }
    return -1;
}

std::optional<QJsonValue> parsedValue(QByteArrayView text)
{
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray("[") + text.toByteArray() + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

// The members of the JSON object `text` begins with that end before the text breaks off (a file
// cut short keeps what it wrote before the cut), and the key and text of the member it breaks
// off in.
struct ObjectMembers
{
    QJsonObject whole;
    QString brokenKey;
    QByteArray brokenValue;
};

ObjectMembers wholeMembers(QByteArrayView text)
{
    ObjectMembers members;
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && isJsonSpace(text.at(i)))
            ++i;
    };
    skipSpace();
    if (i >= text.size() || text.at(i) != '{')
        return members;
    ++i;
    for (;;) {
        skipSpace();
        if (i >= text.size() || text.at(i) != '"')
            return members; // the object's end, or damage
        const qsizetype keyFrom = i;
        i = endOfValue(text, keyFrom);
        if (i < 0)
            return members;
        const std::optional<QJsonValue> key = parsedValue(text.sliced(keyFrom, i - keyFrom));
        if (!key || !key->isString())
            return members;
        skipSpace();
        if (i >= text.size() || text.at(i) != ':')
            return members;
        ++i;
        skipSpace();
        const qsizetype valueFrom = i;
        const qsizetype valueEnd = i < text.size() ? endOfValue(text, valueFrom) : -1;
        if (valueEnd < 0) {
            members.brokenKey = key->toString();
            members.brokenValue = text.sliced(valueFrom).toByteArray();
            return members;
        }
        const std::optional<QJsonValue> value
            = parsedValue(text.sliced(valueFrom, valueEnd - valueFrom));
        if (!value)
            return members;
        members.whole.insert(key->toString(), *value);
        i = valueEnd;
        skipSpace();
        if (i >= text.size() || text.at(i) != ',')
            return members;
        ++i;
    }
}

// Renames a pending file that cannot be read whole beside it, so that the edits it may still
// hold are there for a look and no write of the pending edits takes its place. Where it went, or
// nothing when it could not be moved.
QString moveAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    QString aside = path + u".damaged-"_s + stamp;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + u".damaged-"_s + stamp + u'-' + QString::number(n);
    if (QFile::rename(path, aside)) {
        qCWarning(lcNoteCache).noquote()
            << "the damaged pending edits file was moved aside as" << QFileInfo(aside).fileName();
        return aside;
    }
    qCWarning(lcNoteCache) << "the damaged pending edits file could not be moved aside";
    return QString();
}

// A copy of a note as this cache writes it, read strictly: a key it never writes, or one of the
// wrong type, is a copy spoilt on disk, not one to read leniently (a renamed "version" would
// read as a copy of no version).
std::optional<Note> writtenCopy(const QJsonValue &value)
{
    static const QSet<QString> keys { u"note"_s, u"updatedAt"_s, u"version"_s,
                                      u"processingMode"_s };
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!keys.contains(it.key()))
            return std::nullopt;
    }
    const std::optional<CachedNote> cached = CachedNote::fromJson(value);
    return cached ? std::optional<Note>(cached->restoredNote()) : std::nullopt;
}

// What a record that does not read still says of its note, from any copy in it: its id and title.
NoteCache::PendingFile::Unreadable noteNamedIn(const QJsonObject &record)
{
    NoteCache::PendingFile::Unreadable named;
    const auto take = [&](const QJsonValue &copy) {
        const QJsonObject note = copy.toObject().value("note"_L1).toObject();
        if (named.noteId.isEmpty() && note.value("id"_L1).isString())
            named.noteId = note.value("id"_L1).toString();
        if (named.title.isEmpty() && note.value("title"_L1).isString()
            && (named.noteId.isEmpty() || note.value("id"_L1).toString() == named.noteId))
            named.title = note.value("title"_L1).toString();
    };
    take(record.value("note"_L1));
    take(record.value("base"_L1));
    for (const QLatin1StringView key : { "unconfirmed"_L1, "seen"_L1, "rebasedOnto"_L1 }) {
        for (const QJsonValue &copy : record.value(key).toArray())
            take(copy);
    }
    return named;
}

struct RecordRead
{
    std::optional<NoteCache::PendingEdit> edit;
    // Something of it did not read: the file is no longer to be written over.
    bool damaged = false;
};

// One record of the file; `brokenOff` when the file breaks off inside it, so that whatever
// followed the members read is gone.
RecordRead readRecord(const QJsonObject &object, bool brokenOff)
{
    static const QSet<QString> keys { u"note"_s, u"base"_s,        u"unconfirmed"_s,
                                      u"seen"_s, u"rebasedOnto"_s, u"copiesLost"_s };
    RecordRead read;
    const std::optional<Note> note = writtenCopy(object.value("note"_L1));
    if (!note) {
        read.damaged = true;
        return read;
    }
    bool spoilt = brokenOff;
    for (auto it = object.begin(); it != object.end(); ++it)
        spoilt = spoilt || !keys.contains(it.key());
    NoteCache::PendingEdit edit { *note, std::nullopt };
    if (const QJsonValue base = object.value("base"_L1); !base.isUndefined()) {
        edit.base = writtenCopy(base);
        spoilt = spoilt || !edit.base;
    }
    for (const auto &[key, copies] :
         { std::pair { "unconfirmed"_L1, &edit.unconfirmed }, std::pair { "seen"_L1, &edit.seen },
           std::pair { "rebasedOnto"_L1, &edit.rebasedOnto } }) {
        const QJsonValue list = object.value(key);
        if (list.isUndefined())
            continue;
        spoilt = spoilt || !list.isArray();
        for (const QJsonValue &element : list.toArray()) {
            const std::optional<Note> copy = writtenCopy(element);
            if (copy)
                copies->append(*copy);
            spoilt = spoilt || !copy;
        }
    }
    const QJsonValue lost = object.value("copiesLost"_L1);
    spoilt = spoilt || !(lost.isUndefined() || lost.isBool());
    if (spoilt || lost.toBool()) {
        // What is left of its copies may lack the one that mattered (the base a write of ours
        // was made on, the write the service holds): none of them is taken for common ground.
        edit.copiesLost = true;
        edit.base.reset();
        edit.unconfirmed.clear();
        edit.seen.clear();
        edit.rebasedOnto.clear();
    }
    read.edit = std::move(edit);
    read.damaged = spoilt;
    return read;
}

// The record the file breaks off in: its members whole before the break, and what the copy of
// its note that broke off still names.
RecordRead readBrokenRecord(const QByteArray &text, NoteCache::PendingFile::Unreadable *named)
{
    const ObjectMembers record = wholeMembers(text);
    RecordRead read = readRecord(record.whole, true);
    if (read.edit)
        return read;
    *named = noteNamedIn(record.whole);
    if (record.brokenKey == "note"_L1) {
        // The copy of the edit broke off: its note may still give its id and title, which come
        // first in it.
        const ObjectMembers copy = wholeMembers(record.brokenValue);
        QJsonObject note = copy.whole.value("note"_L1).toObject();
        if (note.isEmpty() && copy.brokenKey == "note"_L1)
            note = wholeMembers(copy.brokenValue).whole;
        if (named->noteId.isEmpty() && note.value("id"_L1).isString())
            named->noteId = note.value("id"_L1).toString();
        if (named->title.isEmpty() && note.value("title"_L1).isString())
            named->title = note.value("title"_L1).toString();
    }
    return read;
}

// Each edit whose record reads on its own: one damaged record must not cost the others, nor
// damage further on in the file the records before it, nor a cut past an edit that edit. Once
// anything does not read, the file is moved aside, so that what it still holds is never written
// over.
NoteCache::PendingFile readPending(const QString &path)
{
    NoteCache::PendingFile read;
    QFile file(path);
    if (!file.exists())
        return read;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNoteCache) << "cannot read the pending edits:" << file.errorString();
        file.close();
        read.brokenOff = true;
        read.damaged = true;
        read.setAsidePath = moveAside(path);
        return read;
    }
    const QByteArray text = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    const bool whole = error.error == QJsonParseError::NoError && document.isObject()
        && document.object().value("edits"_L1).isArray();
    bool damaged = !whole;
    const auto take = [&](RecordRead record, const QJsonObject &object) {
        damaged = damaged || record.damaged;
        if (record.edit)
            read.edits.append(std::move(*record.edit));
        else
            read.unreadable.append(noteNamedIn(object));
    };
    if (whole) {
        for (const QJsonValue &element : document.object().value("edits"_L1).toArray())
            take(readRecord(element.toObject(), false), element.toObject());
    } else {
        const ArrayElements elements = arrayElements(text, "edits"_L1);
        for (const QByteArray &element : elements.whole) {
            const QJsonObject object = QJsonDocument::fromJson(element).object();
            take(readRecord(object, false), object);
        }
        if (!elements.brokenOff.isEmpty()) {
            NoteCache::PendingFile::Unreadable named;
            RecordRead record = readBrokenRecord(elements.brokenOff, &named);
            damaged = true;
            if (record.edit)
                read.edits.append(std::move(*record.edit));
            else
                read.unreadable.append(named);
        }
    }
    if (!damaged)
        return read;
    read.damaged = true;
    read.brokenOff = !whole;
    if (whole)
        qCWarning(lcNoteCache).nospace()
            << "the pending edits file holds damaged records: " << read.edits.size()
            << " edits read, " << read.unreadable.size() << " not";
    else
        qCWarning(lcNoteCache).nospace()
            << "the pending edits file is damaged (" << error.errorString() << " at byte "
            << error.offset << "): " << read.edits.size() << " edits read before the damage, "
            << read.unreadable.size() << " not";
    read.setAsidePath = moveAside(path);
    return read;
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

QCoro::Task<NoteCache::PendingFile> NoteCache::loadPending()
{
    if (m_pendingPath.isEmpty())
        co_return {};
    auto work = [path = m_pendingPath] { return readPending(path); };
    QCoro::Task<PendingFile> read = m_queue->run(std::move(work));
    co_return co_await read;
}

} // namespace vesko
