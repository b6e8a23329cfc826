/*
 * Turns a JSON seed file into a SeedFixture whose note dates keep their distance from the current
 * day. load() checks the root object, collects the notes, lets overlay files append action items
 * to them, and moves the dates last, so that overlay items move too. Problems are reported through
 * the error pointer, and a failed load returns nothing instead of a partly filled fixture.
 */
#include "seed_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace vesko::devservice {

namespace {

// Ten characters mean a plain date, such as "2024-01-12", which stays a plain date: five days on
// it is "2024-01-17". Longer text is read as a date with a time and written back in UTC with
// milliseconds, so "2024-01-12T09:30:00+02:00" becomes "2024-01-17T07:30:00.000Z". That rewriting
// happens even when days is 0. Text that does not parse is returned unchanged.
QString shiftedDate(const QString &text, qint64 days)
{
    if (text.isEmpty())
        return text;
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? date.addDays(days).toString(Qt::ISODate) : text;
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return text;
    return time.addDays(days).toUTC().toString(Qt::ISODateWithMs);
}

// A member that is absent or null stays so, since insert() would otherwise add the key.
void shiftMember(QJsonObject &object, const QString &key, qint64 days)
{
    if (object.value(key).isString())
        object.insert(key, shiftedDate(object.value(key).toString(), days));
}

// Works on its own copy of the note, taken by value.
QJsonObject shiftedNote(QJsonObject note, qint64 days)
{
    shiftMember(note, QStringLiteral("createdAt"), days);
    shiftMember(note, QStringLiteral("updatedAt"), days);
    QJsonArray summaries = note.value(QStringLiteral("summaries")).toArray();
    for (qsizetype i = 0; i < summaries.size(); ++i) {
        QJsonObject object = summaries.at(i).toObject();
        shiftMember(object, QStringLiteral("createdAt"), days);
        // at(i).toObject() gives a copy, so the changed object has to be put back into the array,
        // and the array back into the note.
        summaries.replace(i, object);
    }
    // Without this test a note that has no summaries would gain an empty array.
    if (note.contains(QStringLiteral("summaries")))
        note.insert(QStringLiteral("summaries"), summaries);
    QJsonArray items = note.value(QStringLiteral("actionItems")).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject object = items.at(i).toObject();
        shiftMember(object, QStringLiteral("dueDate"), days);
        items.replace(i, object);
    }
    if (note.contains(QStringLiteral("actionItems")))
        note.insert(QStringLiteral("actionItems"), items);
    return note;
}

// Returns false in every case, so a bool function can report and leave in one statement. Callers
// that pass no error pointer just lose the message.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

std::optional<QJsonObject> readObject(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        fail(error,
             QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString()));
        return std::nullopt;
    }
    return document.object();
}

// Appends the action items of an overlay file ({"actionItems": {"<note id>": [items]}}) to the
// notes they name; a note the seed does not hold is an error.
bool applyOverlay(const QJsonObject &overlay, QList<QJsonObject> &notes, const QString &path,
                  QString *error)
{
    const QJsonObject byNote = overlay.value(QStringLiteral("actionItems")).toObject();
    for (auto it = byNote.begin(); it != byNote.end(); ++it) {
        const auto note = std::find_if(notes.begin(), notes.end(), [&](const QJsonObject &n) {
            return n.value(QStringLiteral("id")).toString() == it.key();
        });
        // Notes handled earlier in the loop keep their added items when this fails; that does no
        // harm, because load() then drops the whole list.
        if (note == notes.end())
            return fail(error,
                        QStringLiteral("%1: no note \"%2\" to add items to").arg(path, it.key()));
        // Items are added after those the note already has, so several overlays can extend the
        // same note, in the order the seed lists them. A note without the member starts from an
        // empty array.
        QJsonArray items = note->value(QStringLiteral("actionItems")).toArray();
        for (const QJsonValue &item : it.value().toArray())
            items.append(item);
        note->insert(QStringLiteral("actionItems"), items);
    }
    return true;
}

} // namespace

QString SeedFixture::builtInPath()
{
    // A Qt resource path, so the default seed is compiled into the program and does not depend on
    // the working directory.
    return QStringLiteral(":/devservice/seed.json");
}

std::optional<SeedFixture> SeedFixture::load(const QString &path, const QDate &today,
                                             QString *error)
{
    const std::optional<QJsonObject> read = readObject(path, error);
    if (!read)
        return std::nullopt;
    const QJsonObject root = *read;

    SeedFixture fixture;
    fixture.user = root.value(QStringLiteral("user")).toObject();
    // The id and the email are required, while settings below may be absent and is then an empty
    // object.
    if (!fixture.user.value(QStringLiteral("id")).isString()
        || !fixture.user.value(QStringLiteral("email")).isString()) {
        fail(error, QStringLiteral("%1: \"user\" needs an \"id\" and an \"email\"").arg(path));
        return std::nullopt;
    }
    fixture.settings = root.value(QStringLiteral("settings")).toObject();
    fixture.templateIndex = root.value(QStringLiteral("templateIndex")).toObject();
    if (!fixture.templateIndex.value(QStringLiteral("defaultTemplateId")).isString()
        || !fixture.templateIndex.value(QStringLiteral("templates")).isArray()) {
        fail(error, QStringLiteral("%1: \"templateIndex\" is incomplete").arg(path));
        return std::nullopt;
    }
    const QJsonArray details = root.value(QStringLiteral("templateDetails")).toArray();
    for (const QJsonValue &detail : details) {
        const QJsonObject object = detail.toObject();
        const QString id = object.value(QStringLiteral("id")).toString();
        if (id.isEmpty()) {
            fail(error, QStringLiteral("%1: a template detail has no \"id\"").arg(path));
            return std::nullopt;
        }
        fixture.templateDetails.insert(id, object);
    }

    // The shift is the number of days from the anchor to today: an anchor of 2024-01-10 and a run
    // on 2024-01-15 give 5, and an anchor in the future gives a negative number. Without an anchor
    // the days stay as written.
    qint64 days = 0;
    const QString anchorText = root.value(QStringLiteral("datesRelativeTo")).toString();
    if (!anchorText.isEmpty()) {
        const QDate anchor = QDate::fromString(anchorText, Qt::ISODate);
        if (!anchor.isValid()) {
            fail(error, QStringLiteral("%1: \"datesRelativeTo\" is not a date").arg(path));
            return std::nullopt;
        }
        days = anchor.daysTo(today);
    }

    QSet<QString> ids;
    QList<QJsonObject> seeded;
    const QJsonArray notes = root.value(QStringLiteral("notes")).toArray();
    for (const QJsonValue &value : notes) {
        const QJsonObject note = value.toObject();
        const QString id = note.value(QStringLiteral("id")).toString();
        // An entry that is not an object also ends here, as its id reads as empty. Ids must be
        // unique because applyOverlay() stops at the first note that matches.
        if (id.isEmpty() || ids.contains(id)) {
            fail(error, QStringLiteral("%1: every note needs an \"id\" of its own").arg(path));
            return std::nullopt;
        }
        ids.insert(id);
        seeded.append(note);
    }
    // Files beside the seed that add to its notes, named relative to its folder.
    const QDir folder = QFileInfo(path).dir();
    // For the built-in seed the folder is itself inside the resources, so its overlays are looked
    // up there too. An entry with an absolute path is used as it is.
    for (const QJsonValue &name : root.value(QStringLiteral("overlays")).toArray()) {
        const QString overlayPath = folder.filePath(name.toString());
        const std::optional<QJsonObject> overlay = readObject(overlayPath, error);
        if (!overlay || !applyOverlay(*overlay, seeded, overlayPath, error))
            return std::nullopt;
    }
    // Done after the overlays, so a due date from an overlay file is written against the same
    // anchor as the seed's own. std::as_const keeps the loop from detaching the list.
    for (const QJsonObject &note : std::as_const(seeded))
        fixture.notes.append(shiftedNote(note, days));
    fixture.processedRecording = root.value(QStringLiteral("processedRecording")).toObject();
    return fixture;
}

} // namespace vesko::devservice
