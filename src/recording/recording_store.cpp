/*
 * Keeps recordings on disk, one folder per id, and mixes their two raw tracks into one audio file.
 * A folder is owned through a flock on its ".lock" file; the locks of running recordings sit in a
 * live set shared by the stores of one root, and listing and deleting pass over whatever is live
 * or locked elsewhere. Manifests and mixes are written under a temporary name and renamed, so a
 * reader never meets a half-written one under the final name. Paths are checked for links before
 * they are used, and ids are validated before they become part of a path.
 */
#include "recording/recording_store.h"

#include "platform/aac_file_writer.h"
#include "platform/app_paths.h"
#include "platform/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

VESKO_LOGGING_CATEGORY(lcRecordingStore, "RecordingStore")

namespace vesko {

namespace {

constexpr int kSampleRate = 24000;
// One second of audio at kSampleRate; a mix holds no more than this of each track in memory at a
// time.
constexpr qint64 kChunkFrames = 24000;

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

std::string systemError(const char *what)
{
    // Reads errno, so it has to be called before anything else can overwrite it.
    return std::string(what) + ": " + std::strerror(errno);
}

// Reads up to `count` samples of a track; fewer at the end of the file or after a read error.
size_t readSamples(int fd, qint64 count, int16_t *raw, float *out)
{
    // A track that could not be opened yields no samples, which the mixer turns into silence.
    if (fd < 0)
        return 0;
    auto *bytes = reinterpret_cast<char *>(raw);
    const size_t wanted = size_t(count) * 2;
    size_t have = 0;
    // A read may return fewer bytes than asked for, even in the middle of a sample, so the loop
    // goes on until the chunk is full, the file ends or an error other than EINTR occurs.
    while (have < wanted) {
        const ssize_t got = ::read(fd, bytes + have, wanted - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        have += size_t(got);
    }
    const size_t samples = have / 2; // a trailing odd byte carries no sample
    for (size_t i = 0; i < samples; ++i) {
        // Samples are 16-bit little-endian and are scaled to -1.0 up to just below 1.0. The bytes
        // 00 40 form 0x4000, which is 16384 and becomes 0.5; 00 80 becomes -1.0.
        uint16_t le;
        std::memcpy(&le, bytes + 2 * i, 2);
        le = uint16_t(qFromLittleEndian(le));
        out[i] = float(int16_t(le)) / 32768.0f;
    }
    return samples;
}

// One anonymous mapping cut into three float arrays followed by the 16-bit raw array, 14 bytes per
// frame, so 336000 bytes for 24000 frames. The floats come first, which keeps every part aligned.
// A failed mapping does not throw; isValid() must be asked before the pointers are used.
class ChunkBuffers
{
public:
    explicit ChunkBuffers(size_t frames)
        : m_frames(frames)
        , m_bytes(frames * (3 * sizeof(float) + sizeof(int16_t)))
    {
        m_block
            = ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    ~ChunkBuffers()
    {
        if (isValid())
            ::munmap(m_block, m_bytes);
    }
    bool isValid() const { return m_block != MAP_FAILED; }
    float *mic() const { return static_cast<float *>(m_block); }
    float *system() const { return mic() + m_frames; }
    float *mixed() const { return system() + m_frames; }
    int16_t *raw() const { return reinterpret_cast<int16_t *>(mixed() + m_frames); }

private:
    size_t m_frames;
    size_t m_bytes;
    void *m_block;
};

// Closes its descriptor at the end of the scope, so early returns and exceptions need no cleanup
// of their own; -1 means nothing is open.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens a file of a recording folder for reading without following a link, and without waiting
// on something that is no regular file (a pipe would block the reader).
int openRegularFile(const QString &path)
{
    const int fd = ::open(nativePath(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info
    {
    };
    // The type is checked on the open descriptor, not on the path, so the file that was checked is
    // the very one that is read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

RecordingStore::FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor releases the flock
}

// Leaves values up to 0.9 untouched and bends louder ones towards 1.0, so the sum of two loud
// tracks does not clip hard. For 0.5 + 0.6 = 1.1 the excess is 0.2, tanh(2) is about 0.964, and
// the result about 0.996. At 0.9 both branches give the same value, so there is no step.
float mixSoftClip(float v)
{
    const float magnitude = std::fabs(v);
    if (magnitude <= 0.9f)
        return v;
    const float bent = 0.9f + 0.1f * std::tanh((magnitude - 0.9f) / 0.1f);
    return v < 0 ? -bent : bent;
}

RecordingStore::MixError::MixError(Kind kind)
    : std::runtime_error(kind == Kind::Empty ? "The recording is empty"
                                             : "Not enough memory to mix the recording")
    , m_kind(kind)
{
}

RecordingStore::RecordingStore(std::optional<QString> root)
{
    if (root) {
        m_root = *root;
    } else {
        QString base = AppPaths::applicationSupport();
        if (base.isEmpty())
            base = AppPaths::temporary();
        m_root = base + QStringLiteral("/Recordings");
    }
    m_live = liveSetFor(m_root);
}

// Stores opened on the same root get the same live set, so a recording started through one is seen
// as live by the others. The key is the absolute, cleaned path, which makes "a/../b" and "b" meet.
// The registry holds weak pointers only: a set lives as long as some store uses it, and expired
// entries are swept on each call.
std::shared_ptr<RecordingStore::LiveSet> RecordingStore::liveSetFor(const QString &root)
{
    static std::mutex registryLock;
    static std::map<QString, std::weak_ptr<LiveSet>> registry;
    const QString key = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    std::lock_guard lock(registryLock);
    std::erase_if(registry, [](const auto &entry) { return entry.second.expired(); });
    if (auto shared = registry[key].lock())
        return shared;
    auto created = std::make_shared<LiveSet>();
    registry[key] = created;
    return created;
}

QString RecordingStore::folderPath(const QString &id) const
{
    return m_root + QLatin1Char('/') + id;
}

// The folder and its manifest come first, then the lock, and only a locked recording enters the
// live set. Throws RecordingStorageError at the first step that fails; the folder stays on disk in
// that case.
QString RecordingStore::create(const RecordingManifest &manifest)
{
    if (!isValidRecordingId(manifest.id))
        throw RecordingStorageError("Invalid recording id");
    const QString folder = folderPath(manifest.id);
    if (!QDir().mkpath(folder))
        throw RecordingStorageError("Could not create the recording folder");
    ::chmod(nativePath(m_root).constData(), S_IRWXU);
    if (::chmod(nativePath(folder).constData(), S_IRWXU) != 0)
        throw RecordingStorageError(systemError("Could not protect the recording folder"));
    // mkpath() is also content with an existing link to a folder, so the path itself is examined
    // before anything is written into it.
    if (!isRealFolder(manifest.id))
        throw RecordingStorageError("The recording folder is no folder");
    writeManifest(manifest);
    std::shared_ptr<FolderLock> held = tryLock(manifest.id);
    if (!held)
        throw RecordingStorageError("Could not lock the recording folder");
    {
        std::lock_guard lock(m_live->lock);
        // From here the live set keeps the flock held, until endLive() or discard() takes the
        // entry out.
        m_live->ids.insert(manifest.id, std::move(held));
    }
    return folder;
}

bool RecordingStore::isRealFolder(const QString &id) const
{
    if (!isValidRecordingId(id))
        return false;
    struct stat info
    {
    };
    // lstat() looks at the link itself, so a link to a folder does not pass as a folder.
    return ::lstat(nativePath(folderPath(id)).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Never waits: null means that the folder is missing or no real folder, that the lock file cannot
// be opened, or that someone else holds it. The lock lasts as long as the returned pointer or a
// copy of it.
std::shared_ptr<RecordingStore::FolderLock> RecordingStore::tryLock(const QString &id) const
{
    if (!isRealFolder(id))
        return nullptr;
    const QByteArray path = nativePath(folderPath(id) + QStringLiteral("/.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return nullptr;
    // Two descriptors conflict even within one process, so a second store, or a second pass
    // of our own, sees the lock just as another process does.
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<FolderLock>(new FolderLock(id, fd));
}

// Null when the id is not live. The caller shares ownership, so the flock stays held while it
// keeps the pointer, even if endLive() runs meanwhile.
std::shared_ptr<RecordingStore::FolderLock> RecordingStore::liveLock(const QString &id) const
{
    std::lock_guard lock(m_live->lock);
    return m_live->ids.value(id);
}

QSet<QString> RecordingStore::liveIds() const
{
    // The ids are copied under the mutex, so callers can walk through them, and do slow file work,
    // without holding it.
    std::lock_guard lock(m_live->lock);
    QSet<QString> ids;
    for (auto it = m_live->ids.cbegin(); it != m_live->ids.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

void RecordingStore::removeFolder(const QString &id) const
{
    // A link in the root is not ours to follow: removing through it would empty a folder
    // elsewhere. Inside a real folder, removeRecursively() removes links without following them.
    if (isRealFolder(id))
        QDir(folderPath(id)).removeRecursively();
}

// Writes a temporary file beside the target, syncs it and renames it over "manifest.json". After a
// failure at any of these steps the previous manifest is still in place, the temporary file is
// unlinked and RecordingStorageError is thrown. The folder must exist already.
void RecordingStore::writeManifest(const RecordingManifest &manifest)
{
    if (!isValidRecordingId(manifest.id))
        throw RecordingStorageError("Invalid recording id");
    const QString folder = folderPath(manifest.id);
    const QByteArray target = nativePath(folder + QStringLiteral("/manifest.json"));
    const QByteArray temporary
        = nativePath(folder + QStringLiteral("/.manifest-")
                     + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp"));
    const QByteArray json = manifest.toJson();

    // O_EXCL together with the random name ensures that a new file is created, so two writers
    // never share one temporary file.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw RecordingStorageError(systemError("Could not write the manifest"));
    size_t written = 0;
    bool ok = true;
    while (written < size_t(json.size())) {
        const ssize_t n = ::write(fd, json.constData() + written, size_t(json.size()) - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += size_t(n);
    }
    const int savedErrno = errno;
    // Synced before the rename, so that the new name does not come to stand for data that has not
    // reached the disk.
    if (ok && ::fsync(fd) != 0)
        ok = false;
    ::close(fd);
    if (ok && ::rename(temporary.constData(), target.constData()) != 0)
        ok = false;
    if (!ok) {
        errno = savedErrno ? savedErrno : errno;
        const std::string message = systemError("Could not write the manifest");
        ::unlink(temporary.constData());
        throw RecordingStorageError(message);
    }
}

std::optional<RecordingManifest> RecordingStore::readManifest(const QString &id) const
{
    if (!isRealFolder(id))
        return std::nullopt;
    // Fd owns the descriptor and closes it; QFile only borrows it, hence DontCloseHandle below.
    Fd fd { openRegularFile(folderPath(id) + QStringLiteral("/manifest.json")) };
    if (fd.fd < 0)
        return std::nullopt;
    QFile file;
    // A manifest is a few hundred bytes; anything much larger is not one of ours.
    if (!file.open(fd.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)
        || file.size() > 64 * 1024)
        return std::nullopt;
    auto manifest = RecordingManifest::fromJson(file.readAll());
    // A manifest that names another folder would lead recovery and deletion astray.
    if (!manifest || manifest->id != id)
        return std::nullopt;
    return manifest;
}

void RecordingStore::discard(const QString &id)
{
    if (!isValidRecordingId(id))
        return;
    // Declared outside the block so that the flock outlives the mutex: the folder is removed while
    // still locked against other processes, yet without blocking the other users of the live set.
    std::shared_ptr<FolderLock> released;
    {
        std::lock_guard lock(m_live->lock);
        released = m_live->ids.take(id);
    }
    removeFolder(id);
}

void RecordingStore::endLive(const QString &id)
{
    // Declared before the guard and thus destroyed after it: the mutex is released first, then the
    // lock file is closed, unless someone still shares the lock.
    std::shared_ptr<FolderLock> released;
    std::lock_guard lock(m_live->lock);
    released = m_live->ids.take(id);
}

bool RecordingStore::isLive(const QString &id) const
{
    std::lock_guard lock(m_live->lock);
    return m_live->ids.contains(id);
}

// Lists the user's recordings that nobody is working on, oldest first. The state is not looked at,
// so one that was cut off while recording is returned as well as a finished one. The lock is only
// probed and let go at once, so whoever goes on to process a result has to take it again.
std::vector<RecordingManifest> RecordingStore::pendingRecordings(const QString &userId) const
{
    const QDir root(m_root);
    if (!root.exists())
        return {};
    const QStringList names = root.entryList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    const QSet<QString> live = liveIds();
    std::vector<RecordingManifest> result;
    for (const QString &name : names) {
        if (!isValidRecordingId(name) || live.contains(name))
            continue;
        auto manifest = readManifest(name);
        // Recordings with 0, 1 or 2 attempts are offered; from the third on they stay on disk but
        // are no longer listed.
        if (!manifest || manifest->userId != userId || manifest->attempts >= 3)
            continue;
        // Held by another process (or another holder here): it records, mixes or uploads it.
        if (!tryLock(name))
            continue;
        result.push_back(*manifest);
    }
    // Timestamps in the manifest's fixed ISO 8601 UTC form sort by time when compared as text.
    // Equal ones keep the name order of the folder listing, because the sort is stable.
    std::stable_sort(result.begin(), result.end(),
                     [](const RecordingManifest &a, const RecordingManifest &b) {
                         return a.createdAt < b.createdAt;
                     });
    return result;
}

// Unlike pendingRecordings() this ignores the number of attempts. Recordings that are live or
// locked by someone else stay, as do folders without a readable manifest, since their owner is
// unknown.
void RecordingStore::deleteAll(const QString &userId)
{
    const QDir root(m_root);
    if (!root.exists())
        return;
    const QStringList names
        = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    const QSet<QString> live = liveIds();
    for (const QString &name : names) {
        if (!isValidRecordingId(name) || live.contains(name))
            continue;
        auto manifest = readManifest(name);
        if (!manifest || manifest->userId != userId)
            continue;
        // Held while the folder goes, so that nobody starts on it meanwhile.
        if (const std::shared_ptr<FolderLock> held = tryLock(name))
            removeFolder(name);
    }
}

// Returns 0 for a missing file just as for an empty one; callers treat both as having no audio.
qint64 RecordingStore::fileSize(const QString &path)
{
    struct stat info
    {
    };
    // A link counts as no file: a mix must never read, or hand over for upload, a file that
    // lives outside the recording's folder.
    if (::lstat(nativePath(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return qint64(info.st_size);
}

// Mixes "mic.pcm" and "system.pcm" into "recording.m4a" and returns its path and length in whole
// seconds. It takes no lock itself. MixError means there is no audio or no memory for the buffers;
// failures of files and of the encoder come as RecordingStorageError.
RecordingStore::Mixed RecordingStore::mixRecording(const QString &id)
{
    if (!isValidRecordingId(id))
        throw RecordingStorageError("Invalid recording id");
    const QString folder = folderPath(id);
    if (!isRealFolder(id)) {
        struct stat info
        {
        };
        // No folder at all holds no audio; something else under its name is none of ours.
        if (::lstat(nativePath(folder).constData(), &info) != 0)
            throw MixError(MixError::Kind::Empty);
        throw RecordingStorageError("The recording folder is no folder");
    }
    const QString micPath = folder + QStringLiteral("/mic.pcm");
    const QString systemPath = folder + QStringLiteral("/system.pcm");
    const QString partialPath = folder + QStringLiteral("/recording.partial.m4a");
    const QString finalPath = folder + QStringLiteral("/recording.m4a");

    // The longer track sets the length, at 2 bytes per sample: 96000 bytes of microphone and 48000
    // of system audio give 48000 frames, or 2 seconds.
    const qint64 frames = std::max(fileSize(micPath) / 2, fileSize(systemPath) / 2);
    if (frames < 1)
        throw MixError(MixError::Kind::Empty);
    const qint64 duration = std::llround(double(frames) / kSampleRate);

    // The final name is given only to a completed mix, so a file with content there is reused and
    // a repeated call does not encode again.
    if (fileSize(finalPath) > 0)
        return { finalPath, duration };
    // Clears what would be in the way: an empty or irregular entry under the final name, and the
    // partial file of a mix that was interrupted.
    QFile::remove(finalPath);
    QFile::remove(partialPath);

    // The chunk buffers of the whole mix, in one mapping: two tracks, the sum and the raw bytes.
    const ChunkBuffers buffers { size_t(kChunkFrames) };
    if (!buffers.isValid())
        throw MixError(MixError::Kind::OutOfMemory);
    float *mic = buffers.mic();
    float *system = buffers.system();
    float *mixed = buffers.mixed();
    int16_t *raw = buffers.raw();

    AacFileWriter writer;
    try {
        writer.open(partialPath, kSampleRate);
    } catch (const AudioFileError &error) {
        throw RecordingStorageError(error.what());
    }
    ::chmod(nativePath(partialPath).constData(), S_IRUSR | S_IWUSR);

    // A track that is a link, or no regular file, counts as silence.
    Fd micFd { openRegularFile(micPath) };
    Fd systemFd { openRegularFile(systemPath) };
    qint64 written = 0;
    try {
        while (written < frames) {
            const qint64 chunk = std::min(frames - written, kChunkFrames);
            // Both reads can share the raw buffer, because the samples are converted to floats
            // before readSamples() returns.
            const size_t micCount = readSamples(micFd.fd, chunk, raw, mic);
            const size_t systemCount = readSamples(systemFd.fd, chunk, raw, system);
            for (qint64 i = 0; i < chunk; ++i) {
                // Past the end of the shorter track its samples count as zero, so the rest of the
                // longer one is kept.
                const float m = size_t(i) < micCount ? mic[size_t(i)] : 0.0f;
                const float s = size_t(i) < systemCount ? system[size_t(i)] : 0.0f;
                mixed[size_t(i)] = mixSoftClip(m + s);
            }
            writer.write(mixed, chunk);
            written += chunk;
        }
        // The encoder has to finish before the rename below, since the final name marks the file
        // as complete.
        writer.finish();
    } catch (const AudioFileError &error) {
        writer.abandon();
        throw RecordingStorageError(error.what());
    }
    if (::rename(nativePath(partialPath).constData(), nativePath(finalPath).constData()) != 0)
        throw RecordingStorageError(systemError("Could not put the mix in place"));
    return { finalPath, duration };
}

} // namespace vesko
