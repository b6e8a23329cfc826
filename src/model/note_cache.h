#pragma once

#include "model/note_record.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace vesko {

class SerialQueue;

// The signed-in account's notes and change-feed cursor in one JSON file, so that the notes list
// can be shown at once at the next start. A convenience only: the service stays the source of
// truth, so every failure to read or write the file is quiet (a log line, no error) and leaves
// what was there.
//
// File work runs on the cache's own worker thread, one call after another in the order they were
// made; the awaiting coroutine resumes on its own thread.
class NoteCache
{
public:
    struct Snapshot
    {
        std::optional<QString> cursor;
        QList<CachedNote> notes;
        QDateTime savedAt;

        // Strict: "notes" must be there with every element readable, and "savedAt" must be an
        // internet date-time in whole seconds.
        static std::optional<Snapshot> fromJson(const QJsonValue &value);
        QJsonObject toJson() const;
        // The same document as compact text, written directly.
        QByteArray toJsonText() const;
    };

    // An edit the service has not confirmed yet, with the version of the note it was made on (the
    // base of the three-way merge when the service has moved on meanwhile).
    struct PendingEdit
    {
        Note note;
        std::optional<Note> base;
        // Copies sent whose answer never came (or has not come yet), each with the version it
        // was made on: whether the service holds one of them decides the merge when it has
        // moved on.
        QList<Note> unconfirmed;
        // Copies the service showed since, which may prove whether one of those arrived.
        QList<Note> seen;
        // Copies of the service the edit was merged onto since `base` (a summary written while it
        // waited): common ground with the service, as `base` is.
        QList<Note> rebasedOnto;
        // The file lost some of the copies above (damaged, or cut short past the edit itself):
        // what is left of them is no evidence of what both sides share, so the edit meets the
        // service's copy as one with no base.
        bool copiesLost = false;

        friend bool operator==(const PendingEdit &, const PendingEdit &) = default;
    };

    // What a read of the file of unsent edits found.
    struct PendingFile
    {
        // The edits whose own record reads, whatever became of their copies.
        QList<PendingEdit> edits;
        // Where the file was moved when any of it could not be read; empty when it was not.
        QString setAsidePath;
        // What a record whose edit could not be read still tells of its note (either may be
        // empty): enough to tell the user which edit was not sent.
        struct Unreadable
        {
            QString noteId;
            QString title;

            friend bool operator==(const Unreadable &, const Unreadable &) = default;
        };
        QList<Unreadable> unreadable;
        // The file breaks off (cut short, or bytes spoilt): records past that point, if there
        // were any, are gone.
        bool brokenOff = false;
        // Something of the file did not read (it is then set aside, when it can be moved).
        bool damaged = false;
    };

    // `accountKey` is the signed-in user's id. Creates the account's folder (off this thread).
    explicit NoteCache(const QString &accountKey);
    ~NoteCache(); // finishes the file work already asked for
    NoteCache(const NoteCache &) = delete;
    NoteCache &operator=(const NoteCache &) = delete;

    // The account's folder under "Vesko/Accounts": the key itself when it is a plain name,
    // otherwise with "%", "/" and NUL percent-encoded, and "", "." and ".." spelt out, so that no
    // key escapes the folder and no two keys share one.
    static QString folderName(const QString &accountKey);

    // Empty when there is no Application Support folder.
    QString filePath() const { return m_filePath; }

    // Writes the notes that are not being uploaded or processed, in their order, atomically.
    QCoro::Task<void> save(QList<Note> notes, std::optional<QString> cursor);
    // None when there is no file or it cannot be read whole; a damaged file is left as it is.
    QCoro::Task<std::optional<Snapshot>> load();
    // Removes the notes and the pending edits; the folder stays.
    QCoro::Task<void> clear();
    // Removes the notes only: edits not yet confirmed stay for the account's next start.
    QCoro::Task<void> clearNotes();

    // Keeps the edits not yet confirmed by the service in "pending.json" beside the notes, apart
    // from the service's state, written atomically; an empty list removes the file. Returns at
    // once: the newest list handed in is the one written, older ones still waiting are skipped,
    // and so is a list the file holds already.
    void writePending(QList<PendingEdit> edits);
    // Returns once every list handed to `writePending` before is on disk (or failed to be):
    // whether the file holds the last of them.
    QCoro::Task<bool> pendingWritten();
    // Whether the file held the last list handed in when it was last written (true before any).
    bool isPendingOnDisk() const;
    // The edits of the file, each whose own record reads; none without a file. As soon as
    // anything of the file does not read (a record, a copy of one, the file past some point), it
    // is moved aside (renamed "pending.json.damaged-" and the time), so that no write takes its
    // place: the edits before the damage, and an edit whole before it where its copies are not,
    // are still given.
    QCoro::Task<PendingFile> loadPending();
    QString pendingFilePath() const { return m_pendingPath; }

private:
    struct PendingSlot
    {
        std::mutex lock;
        std::optional<QList<PendingEdit>> latest;
        // The worker's own: what the file holds, when it is known.
        std::optional<QList<PendingEdit>> onDisk;
        std::atomic<bool> written { true };
    };

    QString m_filePath;
    QString m_pendingPath;
    std::shared_ptr<PendingSlot> m_pendingSlot = std::make_shared<PendingSlot>();
    std::unique_ptr<SerialQueue> m_queue;
};

} // namespace vesko
