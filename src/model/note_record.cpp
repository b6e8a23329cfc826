/*
 * Converts notes, and the summaries, action items, transcript segments and speakers inside them,
 * between JSON and C++ values. Reading is lenient with most single fields but takes a list whole
 * or not at all, keeping an unreadable list in unreadableLists so that writing can put it back.
 * Members with unknown names on notes and action items travel in `extra`. Each type writes in two
 * ways, as a QJsonObject through toJson() and as a stream through writeJson(), and both must
 * describe the same members. CachedNote wraps a Note to store the fields that Note::toJson()
 * leaves out.
 */
#include "model/note_record.h"

#include "model/json_scalars.h"
#include "model/json_writer.h"

#include <QJsonDocument>
#include <QUuid>

#include <cmath>
#include <functional>

namespace vesko {

namespace {

using namespace Qt::StringLiterals;

// The compact text of a QJsonObject lists its keys in sorted order, so the member order of the
// input does not change the id. An element whose content or position changes gets a new id, and so
// would every element without its own id if the namespace, the separator or the seed format were
// altered.
QString generatedId(const QString &seed, const QJsonObject &element)
{
    // A name-based UUID: the same element at the same place always gets the same id.
    static const QUuid space = QUuid::fromString(u"6f1d2b8e-3c52-4a63-9d1e-58f0c7a4b2d9"_s);
    const QByteArray name
        = seed.toUtf8() + '\n' + QJsonDocument(element).toJson(QJsonDocument::Compact);
    return QUuid::createUuidV5(space, name).toString(QUuid::WithoutBraces).toUpper();
}

// For example, index 2 of actionItems in note n1 gives n1/actionItems/2. The index keeps two
// identical elements of one list from sharing an id.
QString placeSeed(const QString &noteId, QLatin1StringView list, qsizetype index)
{
    return noteId + u'/' + list + u'/' + QString::number(index);
}

template<typename T> QJsonArray writeList(const QList<T> &list)
{
    QJsonArray array;
    for (const T &element : list)
        array.append(element.toJson());
    return array;
}

QJsonArray writeStrings(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

QJsonArray writeDoubles(const QList<double> &list)
{
    QJsonArray array;
    for (double value : list)
        array.append(value);
    return array;
}

// Reads a list whole: an element that cannot be read fails the list. A value that fails, an array
// with an unreadable element or any other shape but null, is kept as it came in `kept` under its
// key, so that a save never replaces what the service holds in a shape this client cannot read.
template<typename T, typename ReadElement>
void readList(const QJsonObject &object, QLatin1StringView key, QList<T> &into,
              QHash<QString, UnreadableList> &kept, ReadElement readElement)
{
    const QJsonValue value = object.value(key);
    // A missing or null list is not a failure: `into` keeps what it had and nothing is recorded in
    // `kept`, so a list that stays empty is later written as an empty array.
    if (value.isUndefined() || value.isNull())
        return;
    if (!value.isArray()) {
        kept.insert(QString(key), UnreadableList { value });
        return;
    }
    const QJsonArray array = value.toArray();
    // Elements collect in a local list and move to `into` only when all have been read. If the
    // second of three fails, `into` is left as it was and the whole array of three is kept, not
    // just the bad element.
    QList<T> list;
    list.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        std::optional<T> element = readElement(array.at(i), i);
        if (!element) {
            kept.insert(QString(key), UnreadableList { array });
            return;
        }
        list.append(std::move(*element));
    }
    into = std::move(list);
}

void readStrings(const QJsonObject &object, QLatin1StringView key, QStringList &into,
                 QHash<QString, UnreadableList> &kept)
{
    readList<QString>(object, key, into, kept,
                      [](const QJsonValue &value, qsizetype) { return jsonString(value); });
}

// The caller passes `isEmpty` separately because `written` is already encoded. The kept original
// counts only while the list is empty; once it has elements, they win. The entry in `kept` is not
// removed, so emptying the list again brings the original back into the output.
void writeList(QJsonObject &object, QLatin1StringView key, QJsonArray written, bool isEmpty,
               const QHash<QString, UnreadableList> &kept)
{
    if (isEmpty) {
        const auto original = kept.constFind(QString(key));
        if (original != kept.constEnd()) {
            object.insert(key, original->original);
            return;
        }
    }
    object.insert(key, written);
}

void insertIfPresent(QJsonObject &object, QLatin1StringView key,
                     const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

void insertIfPresent(QJsonObject &object, QLatin1StringView key, const std::optional<double> &value)
{
    if (value)
        object.insert(key, *value);
}

QSet<QString> keySet(std::initializer_list<const char *> keys)
{
    QSet<QString> set;
    for (const char *key : keys)
        set.insert(QString::fromLatin1(key));
    return set;
}

void writeIfPresent(JsonWriter &writer, QLatin1StringView key, const std::optional<QString> &value)
{
    if (value) {
        writer.key(key);
        writer.value(*value);
    }
}

void writeIfPresent(JsonWriter &writer, QLatin1StringView key, const std::optional<double> &value)
{
    if (value) {
        writer.key(key);
        writer.value(*value);
    }
}

void writeText(JsonWriter &writer, QLatin1StringView key, const QString &value)
{
    writer.key(key);
    writer.value(value);
}

// A list as toJson() writes it: the original of an unreadable list while it stays empty.
template<typename T, typename WriteElement>
void writeListText(JsonWriter &writer, QLatin1StringView key, const QList<T> &list,
                   const QHash<QString, UnreadableList> &kept, WriteElement writeElement)
{
    writer.key(key);
    if (list.isEmpty()) {
        const auto original = kept.constFind(QString(key));
        if (original != kept.constEnd()) {
            writer.value(original->original);
            return;
        }
    }
    writer.beginArray();
    for (const T &element : list)
        writeElement(element);
    writer.endArray();
}

void writeExtra(JsonWriter &writer, const JSONValue::Object &extra,
                const std::function<bool(const QString &)> &writtenByField)
{
    // QJsonObject::insert() replaces a member of the same name, but here keys go out one after
    // another, so a key that a field will write later has to be skipped or the object would hold
    // it twice. `writtenByField` must therefore match exactly what the calling writeJson() goes on
    // to write.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
        if (writtenByField(it.key()))
            continue; // a field of the same name replaces it
        writer.key(it.key());
        writer.value(it.value().toJson());
    }
}

} // namespace

// NoteSummary

std::optional<NoteSummary> NoteSummary::fromJson(const QJsonValue &value, const QString &idSeed)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    NoteSummary summary;
    if (auto id = jsonString(object.value("id"_L1)))
        summary.id = *id;
    else
        summary.id = generatedId(idSeed, object);
    summary.templateId = jsonString(object.value("templateId"_L1)).value_or(QString());
    // A missing name leaves the member's default in place, whereas the other text fields below and
    // above are set to an empty string.
    if (auto name = jsonString(object.value("templateName"_L1)))
        summary.templateName = *name;
    summary.content = jsonString(object.value("content"_L1)).value_or(QString());
    summary.createdAt = jsonString(object.value("createdAt"_L1)).value_or(QString());
    return summary;
}

// Writes all five members even when they are empty. Other members of the source object are not
// carried over, since fromJson() does not collect them.
QJsonObject NoteSummary::toJson() const
{
    return QJsonObject { { "id"_L1, id },
                         { "templateId"_L1, templateId },
                         { "templateName"_L1, templateName },
                         { "content"_L1, content },
                         { "createdAt"_L1, createdAt } };
}

// Keep the members in step with toJson(): a field added to one alone would make the two outputs
// differ.
void NoteSummary::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    writeText(writer, "id"_L1, id);
    writeText(writer, "templateId"_L1, templateId);
    writeText(writer, "templateName"_L1, templateName);
    writeText(writer, "content"_L1, content);
    writeText(writer, "createdAt"_L1, createdAt);
    writer.endObject();
}

// TranscriptSegment

std::optional<TranscriptSegment> TranscriptSegment::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    TranscriptSegment segment;
    segment.speakerId = jsonString(object.value("speakerId"_L1)).value_or(QString());
    // A segment without a start counts from 0, but a missing end stays absent, so toJson() can
    // leave it out instead of inventing a time.
    segment.start = jsonNumber(object.value("start"_L1)).value_or(0);
    segment.end = jsonNumber(object.value("end"_L1));
    segment.text = jsonString(object.value("text"_L1)).value_or(QString());
    return segment;
}

QJsonObject TranscriptSegment::toJson() const
{
    QJsonObject object { { "speakerId"_L1, speakerId },
                         { "start"_L1, start },
                         { "text"_L1, text } };
    insertIfPresent(object, "end"_L1, end);
    return object;
}

void TranscriptSegment::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    writeText(writer, "speakerId"_L1, speakerId);
    writer.key("start"_L1);
    writer.value(start);
    writeIfPresent(writer, "end"_L1, end);
    writeText(writer, "text"_L1, text);
    writer.endObject();
}

// Speaker

Speaker Speaker::withLabel(const QString &id, const QString &label)
{
    Speaker speaker { id, label, std::nullopt };
    // Case and surrounding blanks are ignored, so " You " marks the owner. Any other label leaves
    // isOwner unset, which is not the same as false: toJson() omits it when unset and writes false
    // when set.
    if (label.trimmed().toLower() == "you"_L1)
        speaker.isOwner = true;
    return speaker;
}

std::optional<Speaker> Speaker::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value("id"_L1);
    const QJsonValue label = object.value("label"_L1);
    const QJsonValue isOwner = object.value("isOwner"_L1);
    // Stricter than the other elements: id and label must be real strings, with no default and no
    // generated id. One speaker that breaks this makes readList() keep the entire speakers array
    // unread.
    if (!id.isString() || !label.isString())
        return std::nullopt;
    Speaker speaker { id.toString(), label.toString(), std::nullopt };
    // Null and missing both leave the flag unset; any other type than a boolean rejects the
    // speaker.
    if (isOwner.isBool())
        speaker.isOwner = isOwner.toBool();
    else if (!isOwner.isNull() && !isOwner.isUndefined())
        return std::nullopt;
    return speaker;
}

QJsonObject Speaker::toJson() const
{
    QJsonObject object { { "id"_L1, id }, { "label"_L1, label } };
    if (isOwner)
        object.insert("isOwner"_L1, *isOwner);
    return object;
}

void Speaker::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    writeText(writer, "id"_L1, id);
    writeText(writer, "label"_L1, label);
    if (isOwner) {
        writer.key("isOwner"_L1);
        writer.value(*isOwner);
    }
    writer.endObject();
}

// ActionItem

const QSet<QString> &ActionItem::knownKeys()
{
    // The names that fromJson() reads into fields; decodeExtra() gets them so that `extra` holds
    // only the rest. A new field needs its name here as well as its handling in fromJson(),
    // toJson() and writeJson().
    static const QSet<QString> keys = keySet({ "id", "text", "done", "status", "dueDate",
                                               "ownerLabel", "sourceTimestamp", "contextSnippet" });
    return keys;
}

// These texts are what the JSON carries, so changing one would make existing data unreadable;
// in_progress differs from its enumerator. The return after the switch is reached only by a value
// outside the enum and gives a null string.
QString ActionItem::rawValue(Status status)
{
    switch (status) {
    case Status::todo:
        return u"todo"_s;
    case Status::inProgress:
        return u"in_progress"_s;
    case Status::done:
        return u"done"_s;
    }
    return {};
}

std::optional<ActionItem::Status> ActionItem::statusFromRawValue(QStringView raw)
{
    // Compares against rawValue() instead of a second table, so reading and writing cannot drift
    // apart. The match is exact, including case, and a new status is found only if allStatuses
    // lists it.
    for (Status status : allStatuses) {
        if (raw == rawValue(status))
            return status;
    }
    return std::nullopt;
}

std::optional<ActionItem> ActionItem::fromJson(const QJsonValue &value, const QString &idSeed)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ActionItem item;
    if (auto id = jsonString(object.value("id"_L1)))
        item.id = *id;
    else
        item.id = generatedId(idSeed, object);
    item.text = jsonString(object.value("text"_L1)).value_or(QString());
    item.done = jsonBool(object.value("done"_L1)).value_or(false);
    // A text that matches no status leaves the field empty rather than failing the item. `done` is
    // read on its own, and neither is derived from the other.
    if (auto status = jsonString(object.value("status"_L1)))
        item.status = statusFromRawValue(*status);
    item.dueDate = jsonString(object.value("dueDate"_L1));
    item.ownerLabel = jsonString(object.value("ownerLabel"_L1));
    item.sourceTimestamp = jsonNumber(object.value("sourceTimestamp"_L1));
    item.contextSnippet = jsonString(object.value("contextSnippet"_L1));
    if (object.size() > 0)
        item.extra = decodeExtra(object, knownKeys());
    return item;
}

QJsonObject ActionItem::toJson() const
{
    QJsonObject object;
    // Extra members go in first, so that the inserts below replace any of the same name.
    encodeExtra(extra, object);
    object.insert("id"_L1, id);
    object.insert("text"_L1, text);
    object.insert("done"_L1, done);
    if (status)
        object.insert("status"_L1, rawValue(*status));
    insertIfPresent(object, "dueDate"_L1, dueDate);
    // An absent owner is written as an explicit null, unlike the other optional fields, which are
    // left out.
    object.insert("ownerLabel"_L1, ownerLabel ? QJsonValue(*ownerLabel) : QJsonValue());
    insertIfPresent(object, "sourceTimestamp"_L1, sourceTimestamp);
    insertIfPresent(object, "contextSnippet"_L1, contextSnippet);
    return object;
}

void ActionItem::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    // Answers for each key whether a field below will write it. An optional field claims its name
    // only when it has a value; otherwise an extra member of that name goes through, as it does in
    // toJson(). For instance, a dueDate in `extra` survives while the dueDate field is unset. The
    // final return covers the fields that are always written: id, text, done and ownerLabel.
    writeExtra(writer, extra, [this](const QString &key) {
        if (key == "status"_L1)
            return status.has_value();
        if (key == "dueDate"_L1)
            return dueDate.has_value();
        if (key == "sourceTimestamp"_L1)
            return sourceTimestamp.has_value();
        if (key == "contextSnippet"_L1)
            return contextSnippet.has_value();
        return knownKeys().contains(key);
    });
    writeText(writer, "id"_L1, id);
    writeText(writer, "text"_L1, text);
    writer.key("done"_L1);
    writer.value(done);
    if (status)
        writeText(writer, "status"_L1, rawValue(*status));
    writeIfPresent(writer, "dueDate"_L1, dueDate);
    writer.key("ownerLabel"_L1);
    if (ownerLabel)
        writer.value(*ownerLabel);
    else
        writer.null();
    writeIfPresent(writer, "sourceTimestamp"_L1, sourceTimestamp);
    writeIfPresent(writer, "contextSnippet"_L1, contextSnippet);
    writer.endObject();
}

// Note

const QSet<QString> &Note::knownKeys()
{
    // updatedAt, version and processingMode belong here although toJson() does not write them:
    // fromJson() reads them into fields of their own, and without their names in this list they
    // would land in `extra` and from there in the output.
    static const QSet<QString> keys = keySet({ "id",
                                               "userId",
                                               "userEmail",
                                               "title",
                                               "createdAt",
                                               "durationSeconds",
                                               "status",
                                               "summary",
                                               "content",
                                               "keyPoints",
                                               "actionItems",
                                               "transcript",
                                               "speakers",
                                               "tags",
                                               "templateId",
                                               "summaries",
                                               "locationName",
                                               "waveform",
                                               "isFavourite",
                                               "isShared",
                                               "shareToken",
                                               "audioUrl",
                                               "processingProgress",
                                               "invitedEmails",
                                               "ownerName",
                                               "ownerAvatarUrl",
                                               "updatedAt",
                                               "version",
                                               "processingMode" });
    return keys;
}

QString Note::rawValue(Status status)
{
    switch (status) {
    case Status::capturing:
        return u"capturing"_s;
    case Status::processing:
        return u"processing"_s;
    case Status::ready:
        return u"ready"_s;
    case Status::failed:
        return u"failed"_s;
    }
    return {};
}

QString Note::rawValue(ProcessingMode mode)
{
    switch (mode) {
    case ProcessingMode::transcribing:
        return u"transcribing"_s;
    case ProcessingMode::summarising:
        return u"summarising"_s;
    }
    return {};
}

std::optional<Note::Status> Note::statusFromRawValue(QStringView raw)
{
    // The list is written out by hand, so a new status must be added here too, or fromJson() would
    // read it as ready.
    for (Status status : { Status::capturing, Status::processing, Status::ready, Status::failed }) {
        if (raw == rawValue(status))
            return status;
    }
    return std::nullopt;
}

std::optional<Note::ProcessingMode> Note::processingModeFromRawValue(QStringView raw)
{
    for (ProcessingMode mode : { ProcessingMode::transcribing, ProcessingMode::summarising }) {
        if (raw == rawValue(mode))
            return mode;
    }
    return std::nullopt;
}

std::optional<Note> Note::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value("id"_L1);
    // The id is the one required member, and none is generated for a note that lacks it.
    if (!id.isString())
        return std::nullopt;

    Note note;
    note.id = id.toString();
    note.userId = jsonString(object.value("userId"_L1));
    note.userEmail = jsonString(object.value("userEmail"_L1)).value_or(QString());
    note.title = jsonString(object.value("title"_L1)).value_or(QString());
    note.createdAt = jsonString(object.value("createdAt"_L1)).value_or(QString());
    note.durationSeconds = jsonNumber(object.value("durationSeconds"_L1)).value_or(0);
    // Two cases differ: a missing status keeps the default of the freshly made Note, while a text
    // that matches no status becomes ready.
    if (auto status = jsonString(object.value("status"_L1)))
        note.status = statusFromRawValue(*status).value_or(Status::ready);
    note.summary = jsonString(object.value("summary"_L1)).value_or(QString());
    // Missing content stays absent and is left out on writing, while a missing summary becomes an
    // empty string and is written as one.
    note.content = jsonString(object.value("content"_L1));
    readStrings(object, "keyPoints"_L1, note.keyPoints, note.unreadableLists);
    // note.id must already be set when this runs, because it is part of the seed for items without
    // an id; the same holds for the summaries below.
    readList<ActionItem>(object, "actionItems"_L1, note.actionItems, note.unreadableLists,
                         [&](const QJsonValue &element, qsizetype index) {
                             return ActionItem::fromJson(
                                 element, placeSeed(note.id, "actionItems"_L1, index));
                         });
    readList<TranscriptSegment>(
        object, "transcript"_L1, note.transcript, note.unreadableLists,
        [](const QJsonValue &element, qsizetype) { return TranscriptSegment::fromJson(element); });
    readList<Speaker>(
        object, "speakers"_L1, note.speakers, note.unreadableLists,
        [](const QJsonValue &element, qsizetype) { return Speaker::fromJson(element); });
    readStrings(object, "tags"_L1, note.tags, note.unreadableLists);
    note.templateId = jsonString(object.value("templateId"_L1));
    readList<NoteSummary>(object, "summaries"_L1, note.summaries, note.unreadableLists,
                          [&](const QJsonValue &element, qsizetype index) {
                              return NoteSummary::fromJson(
                                  element, placeSeed(note.id, "summaries"_L1, index));
                          });
    note.locationName = jsonString(object.value("locationName"_L1));
    readList<double>(object, "waveform"_L1, note.waveform, note.unreadableLists,
                     [](const QJsonValue &element, qsizetype) { return jsonNumber(element); });
    note.isFavourite = jsonBool(object.value("isFavourite"_L1)).value_or(false);
    note.isShared = jsonBool(object.value("isShared"_L1)).value_or(false);
    note.shareToken = jsonString(object.value("shareToken"_L1));
    note.audioUrl = jsonString(object.value("audioUrl"_L1));
    note.processingProgress = jsonNumber(object.value("processingProgress"_L1));
    readStrings(object, "invitedEmails"_L1, note.invitedEmails, note.unreadableLists);
    note.ownerName = jsonString(object.value("ownerName"_L1));
    note.ownerAvatarUrl = jsonString(object.value("ownerAvatarUrl"_L1));
    note.updatedAt = jsonString(object.value("updatedAt"_L1));
    note.version = jsonTruncatedInteger(object.value("version"_L1));
    if (auto mode = jsonString(object.value("processingMode"_L1)))
        note.processingMode = processingModeFromRawValue(*mode);

    // Most notes carry only known keys; walk the members only when there is more.
    qsizetype known = 0;
    // Counts the known names that are present. If the object has more members than that, at least
    // one is unknown: 12 members with 11 known leave 1 for `extra`.
    for (const QString &key : knownKeys())
        known += object.contains(key) ? 1 : 0;
    if (object.size() > known)
        note.extra = decodeExtra(object, knownKeys());
    return note;
}

// Leaves out updatedAt, version and processingMode, which a caller who needs them must store
// separately, as CachedNote does. A list that could not be read goes out in its original form
// while it is empty, so reading the result again keeps it as unreadable once more.
QJsonObject Note::toJson() const
{
    QJsonObject object;
    encodeExtra(extra, object);
    object.insert("id"_L1, id);
    insertIfPresent(object, "userId"_L1, userId);
    object.insert("userEmail"_L1, userEmail);
    object.insert("title"_L1, title);
    object.insert("createdAt"_L1, createdAt);
    object.insert("durationSeconds"_L1, durationSeconds);
    object.insert("status"_L1, rawValue(status));
    object.insert("summary"_L1, summary);
    insertIfPresent(object, "content"_L1, content);
    writeList(object, "keyPoints"_L1, writeStrings(keyPoints), keyPoints.isEmpty(),
              unreadableLists);
    // Two overloads meet here: the inner call encodes the elements, and the five-argument
    // writeList() then decides between that array and the kept original.
    writeList(object, "actionItems"_L1, writeList(actionItems), actionItems.isEmpty(),
              unreadableLists);
    writeList(object, "transcript"_L1, writeList(transcript), transcript.isEmpty(),
              unreadableLists);
    writeList(object, "speakers"_L1, writeList(speakers), speakers.isEmpty(), unreadableLists);
    writeList(object, "tags"_L1, writeStrings(tags), tags.isEmpty(), unreadableLists);
    // Null stands for no template; the key itself is always present.
    object.insert("templateId"_L1, templateId ? QJsonValue(*templateId) : QJsonValue());
    writeList(object, "summaries"_L1, writeList(summaries), summaries.isEmpty(), unreadableLists);
    insertIfPresent(object, "locationName"_L1, locationName);
    writeList(object, "waveform"_L1, writeDoubles(waveform), waveform.isEmpty(), unreadableLists);
    object.insert("isFavourite"_L1, isFavourite);
    object.insert("isShared"_L1, isShared);
    insertIfPresent(object, "shareToken"_L1, shareToken);
    insertIfPresent(object, "audioUrl"_L1, audioUrl);
    insertIfPresent(object, "processingProgress"_L1, processingProgress);
    writeList(object, "invitedEmails"_L1, writeStrings(invitedEmails), invitedEmails.isEmpty(),
              unreadableLists);
    insertIfPresent(object, "ownerName"_L1, ownerName);
    insertIfPresent(object, "ownerAvatarUrl"_L1, ownerAvatarUrl);
    return object;
}

void Note::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    writeExtra(writer, extra, [this](const QString &key) {
        // Pairs each optional field with whether it is written below. The last three are false
        // because this method never writes them, so an extra member with one of those names is let
        // through, just as toJson() leaves it in place. A field that becomes optional, or starts
        // to be written, needs its entry changed here, or an extra member of that name could be
        // lost or appear twice.
        const std::pair<QLatin1StringView, bool> optionalFields[] = {
            { "userId"_L1, userId.has_value() },
            { "content"_L1, content.has_value() },
            { "locationName"_L1, locationName.has_value() },
            { "shareToken"_L1, shareToken.has_value() },
            { "audioUrl"_L1, audioUrl.has_value() },
            { "processingProgress"_L1, processingProgress.has_value() },
            { "ownerName"_L1, ownerName.has_value() },
            { "ownerAvatarUrl"_L1, ownerAvatarUrl.has_value() },
            { "updatedAt"_L1, false },
            { "version"_L1, false },
            { "processingMode"_L1, false },
        };
        for (const auto &[name, written] : optionalFields) {
            if (key == name)
                return written;
        }
        // Known names outside the table are always written, so an extra member of that name is
        // skipped; unknown names give false and go out.
        return knownKeys().contains(key);
    });
    const auto writeString = [&writer](const QString &text) { writer.value(text); };
    writeText(writer, "id"_L1, id);
    writeIfPresent(writer, "userId"_L1, userId);
    writeText(writer, "userEmail"_L1, userEmail);
    writeText(writer, "title"_L1, title);
    writeText(writer, "createdAt"_L1, createdAt);
    writer.key("durationSeconds"_L1);
    writer.value(durationSeconds);
    writeText(writer, "status"_L1, rawValue(status));
    writeText(writer, "summary"_L1, summary);
    writeIfPresent(writer, "content"_L1, content);
    writeListText(writer, "keyPoints"_L1, keyPoints, unreadableLists, writeString);
    writeListText(writer, "actionItems"_L1, actionItems, unreadableLists,
                  [&writer](const ActionItem &item) { item.writeJson(writer); });
    writeListText(writer, "transcript"_L1, transcript, unreadableLists,
                  [&writer](const TranscriptSegment &segment) { segment.writeJson(writer); });
    writeListText(writer, "speakers"_L1, speakers, unreadableLists,
                  [&writer](const Speaker &speaker) { speaker.writeJson(writer); });
    writeListText(writer, "tags"_L1, tags, unreadableLists, writeString);
    writer.key("templateId"_L1);
    if (templateId)
        writer.value(*templateId);
    else
        writer.null();
    writeListText(writer, "summaries"_L1, summaries, unreadableLists,
                  [&writer](const NoteSummary &summary) { summary.writeJson(writer); });
    writeIfPresent(writer, "locationName"_L1, locationName);
    writeListText(writer, "waveform"_L1, waveform, unreadableLists,
                  [&writer](double value) { writer.value(value); });
    writer.key("isFavourite"_L1);
    writer.value(isFavourite);
    writer.key("isShared"_L1);
    writer.value(isShared);
    writeIfPresent(writer, "shareToken"_L1, shareToken);
    writeIfPresent(writer, "audioUrl"_L1, audioUrl);
    writeIfPresent(writer, "processingProgress"_L1, processingProgress);
    writeListText(writer, "invitedEmails"_L1, invitedEmails, unreadableLists, writeString);
    writeIfPresent(writer, "ownerName"_L1, ownerName);
    writeIfPresent(writer, "ownerAvatarUrl"_L1, ownerAvatarUrl);
    writer.endObject();
}

// CachedNote

CachedNote CachedNote::fromNote(const Note &note)
{
    // Copies three fields out of the note because note.toJson() omits them and they would not
    // survive being written and read back.
    CachedNote cached;
    cached.note = note;
    cached.updatedAt = note.updatedAt;
    cached.version = note.version;
    if (note.processingMode)
        cached.processingMode = Note::rawValue(*note.processingMode);
    return cached;
}

Note CachedNote::restoredNote() const
{
    // The wrapper's values win over whatever `note` holds, even when they are empty: an updatedAt
    // found inside the inner note JSON is replaced by the outer one, or cleared if there is none.
    Note restored = note;
    restored.updatedAt = updatedAt;
    restored.version = version;
    restored.processingMode
        = processingMode ? Note::processingModeFromRawValue(*processingMode) : std::nullopt;
    return restored;
}

std::optional<CachedNote> CachedNote::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // A missing note member reads as undefined, which Note::fromJson() rejects, so no record comes
    // back without a note.
    std::optional<Note> note = Note::fromJson(object.value("note"_L1));
    if (!note)
        return std::nullopt;
    CachedNote cached;
    cached.note = std::move(*note);

    // From here on reading is stricter than in Note::fromJson(): null or missing means no value,
    // but a wrong type rejects the whole record.
    const QJsonValue updatedAt = object.value("updatedAt"_L1);
    if (updatedAt.isString())
        cached.updatedAt = updatedAt.toString();
    else if (!updatedAt.isNull() && !updatedAt.isUndefined())
        return std::nullopt;

    const QJsonValue version = object.value("version"_L1);
    // A number that jsonInteger() cannot read also fails the record instead of leaving the version
    // empty.
    if (version.isDouble()) {
        cached.version = jsonInteger(version);
        if (!cached.version)
            return std::nullopt;
    } else if (!version.isNull() && !version.isUndefined()) {
        return std::nullopt;
    }

    // The text is not checked against the known modes: an unknown one is kept and written back
    // unchanged, and only restoredNote() turns it into nullopt.
    const QJsonValue mode = object.value("processingMode"_L1);
    if (mode.isString())
        cached.processingMode = mode.toString();
    else if (!mode.isNull() && !mode.isUndefined())
        return std::nullopt;
    return cached;
}

// The three outer members appear only when set, next to the note and not inside it, which is where
// fromJson() looks for them.
QJsonObject CachedNote::toJson() const
{
    QJsonObject object { { "note"_L1, note.toJson() } };
    insertIfPresent(object, "updatedAt"_L1, updatedAt);
    if (version)
        object.insert("version"_L1, *version);
    insertIfPresent(object, "processingMode"_L1, processingMode);
    return object;
}

// Streams the same members as toJson(). note.writeJson() supplies the complete value for the key
// written just before it, so nothing may be written between those two calls.
void CachedNote::writeJson(JsonWriter &writer) const
{
    writer.beginObject();
    writer.key(QLatin1StringView("note"));
    note.writeJson(writer);
    writeIfPresent(writer, QLatin1StringView("updatedAt"), updatedAt);
    if (version) {
        writer.key(QLatin1StringView("version"));
        writer.value(*version);
    }
    writeIfPresent(writer, QLatin1StringView("processingMode"), processingMode);
    writer.endObject();
}

} // namespace vesko
