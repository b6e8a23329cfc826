// Any bytes as a change-feed note or a note-cache file: the readers never crash, and whatever a
// reader accepts, its writer gives back in a form that reads as the same record.
#include "model/json_writer.h"
#include "model/note_cache.h"
#include "model/note_record.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>

using namespace vesko;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QJsonValue value
        = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());

    if (auto note = Note::fromJson(value)) {
        // The note writer leaves these three to the cache record.
        Note written = *note;
        written.updatedAt.reset();
        written.version.reset();
        written.processingMode.reset();
        if (Note::fromJson(note->toJson()) != written)
            std::abort();
        // The cache writes text directly; it must be the document the object writer builds.
        // (Compared as JSON values: Qt's object comparison tells integers from equal doubles.)
        JsonWriter writer;
        CachedNote::fromNote(*note).writeJson(writer);
        const QJsonObject text = QJsonDocument::fromJson(writer.take()).object();
        if (JSONValue::fromJson(text) != JSONValue::fromJson(CachedNote::fromNote(*note).toJson()))
            std::abort();
        const auto cached = CachedNote::fromJson(CachedNote::fromNote(*note).toJson());
        if (!cached || cached->restoredNote() != *note)
            std::abort();
    }
    if (auto item = ActionItem::fromJson(value)) {
        if (ActionItem::fromJson(item->toJson()) != *item)
            std::abort();
    }
    if (auto snapshot = NoteCache::Snapshot::fromJson(value)) {
        // What the store gets from a file is the restored notes and the cursor.
        const auto again = NoteCache::Snapshot::fromJson(snapshot->toJson());
        if (!again || again->notes.size() != snapshot->notes.size()
            || again->cursor != snapshot->cursor)
            std::abort();
        for (qsizetype i = 0; i < snapshot->notes.size(); ++i) {
            if (again->notes.at(i).restoredNote() != snapshot->notes.at(i).restoredNote())
                std::abort();
        }
    }
    return 0;
}
