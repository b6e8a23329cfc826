#pragma once

#include "recording/recording_manifest.h"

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
class RecordingStore
{
public:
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

    // Creates "<root>/<id>/" (0700) and its manifest; the id becomes live. Throws
    // RecordingStorageError, also for an id that is not a valid recording id.
    QString create(const RecordingManifest &manifest);
    // Atomic: a reader never sees half a manifest. Throws RecordingStorageError.
    void writeManifest(const RecordingManifest &manifest);
    // The manifest of a folder, when the id is valid and the manifest readable and its own.
    std::optional<RecordingManifest> readManifest(const QString &id) const;
    void discard(const QString &id);
    void endLive(const QString &id);
    bool isLive(const QString &id) const;
    // The user's recordings that are not live and have failed fewer than 3 uploads, oldest
    // first.
    std::vector<RecordingManifest> pendingRecordings(const QString &userId) const;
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
        QSet<QString> ids;
    };
    static std::shared_ptr<LiveSet> liveSetFor(const QString &root);

    QString m_root;
    std::shared_ptr<LiveSet> m_live;
};

} // namespace vesko
