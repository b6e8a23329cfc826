#pragma once

#include <QString>

#include <optional>

namespace vesko {

// The notes of plans that may be on the service without this application knowing it: a save of
// one went out and no answer said whether it was kept. They are kept in the account's folder, so
// that the next save of such a plan looks for its note first, also after the application quit,
// crashed or showed the thread anew, instead of posting over what the user added to the note
// since.
//
// A plan is named by its id on the service, the one name that a later start meets again; each
// entry holds that id and the note's id, nothing of the note itself. A mark is recorded before
// its save goes out and dropped once an answer settles the save, so an entry found here is a
// save of unknown fate.
//
// The file is a few ids, read and written whole on the calling thread (the main one), so that two
// screens of the thread never undo each other's marks. It is read leniently: an entry that does
// not read costs only itself, a file that does not read at all (or is larger than any record of
// marks would be) counts as empty, and either is logged.
class ActPlanNoteMarks
{
public:
    static constexpr qint64 kFileSizeLimit = 256 * 1024;
    // Far more saves of unknown fate than a user leaves behind; past it the oldest are forgotten,
    // so that the file always stays readable.
    static constexpr qsizetype kEntryLimit = 1000;

    // Marks kept nowhere.
    ActPlanNoteMarks() = default;
    // Marks kept in "act-plan-notes.json" in that account folder; none for an empty path.
    static ActPlanNoteMarks inAccountFolder(const QString &folder);

    QString filePath() const { return m_filePath; }
    bool isKept() const { return !m_filePath.isEmpty(); }

    // The note recorded for this plan, if a save of it may have reached the service.
    std::optional<QString> noteOf(const QString &planId) const;
    // True once the mark is on disk.
    bool record(const QString &planId, const QString &noteId) const;
    void drop(const QString &planId) const;

private:
    QString m_filePath;
};

} // namespace vesko
