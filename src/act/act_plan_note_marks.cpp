/*
 * Keeps pairs of plan id and note id in one small JSON file and answers from it. Each public
 * operation reads the whole file into a list, works on that list and, if it changed, hands it to
 * writeEntries() to replace the file; nothing is cached between calls. Position in the list stands
 * for age: new pairs are appended, so whatever has to be shed is taken from the front. Trouble
 * while reading yields fewer or no entries, while trouble while writing comes back as false.
 */
#include "act/act_plan_note_marks.h"

#include "platform/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSaveFile>

#include <algorithm>

namespace vesko {

VESKO_DECLARE_LOGGING_CATEGORY(lcAct)

using namespace Qt::StringLiterals;

namespace {

struct Entry
{
    QString planId;
    QString noteId;
};

QList<Entry> readEntries(const QString &path)
{
    QFile file(path);
    // An absent file is the normal state when there are no marks, so it is not logged.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcAct) << "cannot read the plan notes that may exist:" << file.errorString();
        return {};
    }
    // Asking for one byte beyond the limit tells the two cases apart: 262144 bytes pass, while a
    // larger file yields 262145 and is turned down without the rest being read.
    const QByteArray bytes = file.read(ActPlanNoteMarks::kFileSizeLimit + 1);
    if (bytes.size() > ActPlanNoteMarks::kFileSizeLimit) {
        qCWarning(lcAct) << "the plan notes that may exist are too large to be a record, ignored";
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonValue plans = document.object().value("plans"_L1);
    if (error.error != QJsonParseError::NoError || !plans.isArray()) {
        qCWarning(lcAct) << "the plan notes that may exist are damaged, ignored";
        return {};
    }
    QList<Entry> entries;
    for (const QJsonValue &element : plans.toArray()) {
        const QJsonValue planId = element.toObject().value("planId"_L1);
        const QJsonValue noteId = element.toObject().value("noteId"_L1);
        // An element that is no object turns into an empty one, so it fails this test too and is
        // skipped like one with missing ids.
        if (!planId.isString() || !noteId.isString() || planId.toString().isEmpty()
            || noteId.toString().isEmpty()) {
            qCWarning(lcAct) << "a plan note that may exist is damaged, skipped";
            continue;
        }
        entries.append({ planId.toString(), noteId.toString() });
    }
    return entries;
}

QByteArray textOf(const QList<Entry> &entries)
{
    QJsonArray plans;
    for (const Entry &entry : entries)
        plans.append(QJsonObject { { "planId"_L1, entry.planId }, { "noteId"_L1, entry.noteId } });
    return QJsonDocument(QJsonObject { { "plans"_L1, plans } }).toJson(QJsonDocument::Compact);
}

bool writeEntries(const QString &path, QList<Entry> entries)
{
    // An empty list is stored as no file at all, and a file that is already absent counts as
    // success.
    if (entries.isEmpty()) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            qCWarning(lcAct) << "cannot remove the plan notes that may exist:"
                             << file.errorString();
            return false;
        }
        return true;
    }
    if (entries.size() > ActPlanNoteMarks::kEntryLimit) {
        qCWarning(lcAct) << "too many plan notes may exist, the oldest are forgotten";
        // With 1003 entries the first 3 go and the newest 1000 stay.
        entries.remove(0, entries.size() - ActPlanNoteMarks::kEntryLimit);
    }
    QByteArray text = textOf(entries);
    // Ids of unusual length could still outgrow what a read takes in; the oldest go first, so
    // that the file stays readable.
    while (text.size() > ActPlanNoteMarks::kFileSizeLimit && entries.size() > 1) {
        entries.removeFirst();
        text = textOf(entries);
    }
    // Only a list cut down to one entry can still be too long here. Giving up before the file is
    // opened leaves the earlier record on disk as it was.
    if (text.size() > ActPlanNoteMarks::kFileSizeLimit) {
        qCWarning(lcAct) << "a plan note's ids are too long to be recorded";
        return false;
    }
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcAct) << "cannot write the plan notes that may exist:" << file.errorString();
        return false;
    }
    // The result needs no check of its own: QSaveFile remembers a failed write and commit() then
    // returns false, with the old file still in place.
    file.write(text);
    if (!file.commit()) {
        qCWarning(lcAct) << "cannot write the plan notes that may exist:" << file.errorString();
        return false;
    }
    return true;
}

} // namespace

ActPlanNoteMarks ActPlanNoteMarks::inAccountFolder(const QString &folder)
{
    // An empty folder leaves the path empty, so isKept() is false and the operations below return
    // at once.
    ActPlanNoteMarks marks;
    if (!folder.isEmpty())
        marks.m_filePath = folder + u"/act-plan-notes.json"_s;
    return marks;
}

std::optional<QString> ActPlanNoteMarks::noteOf(const QString &planId) const
{
    if (!isKept() || planId.isEmpty())
        return std::nullopt;
    const QList<Entry> entries = readEntries(m_filePath);
    for (const Entry &entry : entries) {
        if (entry.planId == planId)
            return entry.noteId;
    }
    return std::nullopt;
}

bool ActPlanNoteMarks::record(const QString &planId, const QString &noteId) const
{
    // An empty id names no plan a later start could meet.
    if (!isKept() || planId.isEmpty() || noteId.isEmpty())
        return false;
    QList<Entry> entries = readEntries(m_filePath);
    if (std::any_of(entries.cbegin(), entries.cend(), [&](const Entry &entry) {
            return entry.planId == planId && entry.noteId == noteId;
        }))
        return true;
    // A plan has one mark at most. A new note id replaces the old one, and the pair moves to the
    // end, where it counts as the newest.
    entries.removeIf([&](const Entry &entry) { return entry.planId == planId; });
    entries.append({ planId, noteId });
    return writeEntries(m_filePath, std::move(entries));
}

void ActPlanNoteMarks::drop(const QString &planId) const
{
    if (!isKept() || planId.isEmpty())
        return;
    QList<Entry> entries = readEntries(m_filePath);
    // Without a match the file is not rewritten. Removing the last entry makes writeEntries()
    // delete the file.
    if (entries.removeIf([&](const Entry &entry) { return entry.planId == planId; }) == 0)
        return;
    writeEntries(m_filePath, std::move(entries));
}

} // namespace vesko
