#pragma once

#include "recording/recording_manifest.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vesko {

// The mix's limiter: values up to 0.9 in magnitude pass unchanged, larger ones bend smoothly
// toward ±1 (slope 1 at 0.9, so there is no kink).
float mixSoftClip(float value);

// A file-system failure of the store; the text names the operation, never a user's data.
class RecordingStorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The folders of the recordings, from the start of a recording until the service accepted it:
// "<root>/<id>/" with "manifest.json", the tracks "mic.pcm" and "system.pcm" and the mix
// "recording.m4a". The store also keeps the set of live recordings, which a recorder is still
// writing and which no listing or bulk deletion touches. Safe to use from several threads; the
// lock guards only the live set and is never held during file work.
//
// Across processes, a recording in progress (recorded, mixed or uploaded) carries an advisory
// lock on "<root>/<id>/.lock" for as long as its holder works on it: recovery and deletion pass
// over a locked folder, whichever process holds it. Nothing here follows a symbolic link out of
// the root: a folder that is a link is no recording, and files are opened without following one.
class RecordingStore
{
public:
    // The advisory lock of one recording folder; released when the last holder lets go.
    class FolderLock
    {
    public:
        ~FolderLock();
        FolderLock(const FolderLock &) = delete;
        FolderLock &operator=(const FolderLock &) = delete;
        const QString &id() const { return m_id; }

    private:
        friend class RecordingStore;
        FolderLock(QString id, int fd)
            : m_id(std::move(id))
            , m_fd(fd)
        {
        }
        QString m_id;
        int m_fd;
    };

    // The mixdown's own failures. Out of memory is no empty recording: the caller must keep
    // the folder and try again later.
    class MixError : public std::runtime_error
    {
    public:
        enum class Kind { Empty, OutOfMemory };
        explicit MixError(Kind kind);
        Kind kind() const { return m_kind; }

    private:
        Kind m_kind;
    };

    struct Mixed
    {
        QString filePath; // "<root>/<id>/recording.m4a"
        qint64 durationSeconds = 0;
    };

    // Without a root: "Recordings" in the application's data folder. Nothing is created yet.
    explicit RecordingStore(std::optional<QString> root = std::nullopt);

    const QString &root() const { return m_root; }
    QString folderPath(const QString &id) const;

    // Creates "<root>/<id>/" (0700) and its manifest and takes the folder's lock; the id becomes
    // live. Throws RecordingStorageError, also for an id that is not a valid recording id.
    QString create(const RecordingManifest &manifest);
    // The folder's lock, or nothing when another holder has it (in this process or another) or
    // the id names no real folder of this root.
    std::shared_ptr<FolderLock> tryLock(const QString &id) const;
    // The lock a live recording holds, to keep it beyond the end of the recording (while it is
    // mixed and uploaded); nothing for an id that is not live.
    std::shared_ptr<FolderLock> liveLock(const QString &id) const;
    // A folder of the root that is a folder indeed, not a link to one elsewhere.
    bool isRealFolder(const QString &id) const;
    // Atomic: a reader never sees half a manifest. Throws RecordingStorageError.
    void writeManifest(const RecordingManifest &manifest);
    // The manifest of a folder, when the id is valid and the manifest readable and its own.
    std::optional<RecordingManifest> readManifest(const QString &id) const;
    void discard(const QString &id);
    void endLive(const QString &id);
    bool isLive(const QString &id) const;
    // The user's recordings that are not live, not locked and have failed fewer than 3 uploads,
    // oldest first.
    std::vector<RecordingManifest> pendingRecordings(const QString &userId) const;
    // Every recording of the user that is neither live nor locked.
    void deleteAll(const QString &userId);

    // Mixes both tracks into "recording.m4a" (AAC-LC, 24 kHz, mono), one second at a time.
    // Throws MixError or RecordingStorageError.
    Mixed mixRecording(const QString &id);

    static qint64 fileSize(const QString &path);

private:
    // The live recordings of one root. Every store over the same root in this process shares
    // it, so a second store (the one account deletion uses, say) never touches a recording
    // that the recorder's store is still writing.
    struct LiveSet
    {
        std::mutex lock;
        QHash<QString, std::shared_ptr<FolderLock>> ids;
    };
    QSet<QString> liveIds() const;
    // Removes a real folder with everything in it; a link is left alone.
    void removeFolder(const QString &id) const;
    static std::shared_ptr<LiveSet> liveSetFor(const QString &root);

    QString m_root;
    std::shared_ptr<LiveSet> m_live;
};

} // namespace vesko
