#include "platform/update_archive.h"

#include "platform/app_paths.h"
#include "platform/logging.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

VESKO_LOGGING_CATEGORY(lcArchive, "Update")

namespace vesko::UpdateArchive {

namespace {

UpdateError archiveError(const QString &detail)
{
    qCWarning(lcArchive) << "update archive refused:" << detail;
    return UpdateError::make(UpdateError::archiveInvalid,
                             QStringLiteral("The update could not be unpacked."));
}

struct ArchiveCloser
{
    void operator()(archive *a) const { archive_read_free(a); }
};

struct FileCloser
{
    int fd = -1;
    ~FileCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The entry's path as components inside the staging folder, or none when it would leave it.
std::optional<QStringList> safeComponents(const char *raw)
{
    if (!raw)
        return std::nullopt;
    const QString path = QString::fromUtf8(raw);
    if (path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList components;
    for (const QString &component : path.split(QLatin1Char('/'))) {
        if (component.isEmpty() || component == QLatin1String("."))
            continue;
        if (!AppPaths::isSafeFileName(component))
            return std::nullopt;
        components.append(component);
    }
    return components;
}

// Makes each folder of `components` below `root` (all but the last when `lastIsFile`), refusing
// anything on the way that is not a folder we can enter.
bool makeFolders(const QByteArray &root, const QStringList &components, bool lastIsFile)
{
    QByteArray path = root;
    const qsizetype count = components.size() - (lastIsFile ? 1 : 0);
    for (qsizetype i = 0; i < count; ++i) {
        path += '/' + QFile::encodeName(components.at(i));
        if (::mkdir(path.constData(), 0755) == 0)
            continue;
        struct stat info
        {
        };
        if (errno != EEXIST || ::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

} // namespace

std::optional<UpdateError> verifySignature(const QString &archivePath, const QByteArray &signature,
                                           const QByteArray &publicKey)
{
    const auto invalid = [] {
        return UpdateError::make(UpdateError::signatureInvalid,
                                 QStringLiteral("The update is not signed by Vesko."));
    };
    if (sodium_init() < 0)
        return invalid();
    if (signature.size() != signatureBytes || publicKey.size() != publicKeyBytes)
        return invalid();
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return invalid();
    // Mapped, read once from start to end: the pages come from the page cache and may be dropped
    // behind the hash, so a large archive costs no memory of our own.
    uchar *data = file.map(0, file.size());
    if (!data)
        return invalid();
    ::madvise(data, size_t(file.size()), MADV_SEQUENTIAL);
    const int verdict = crypto_sign_verify_detached(
        reinterpret_cast<const unsigned char *>(signature.constData()), data,
        static_cast<unsigned long long>(file.size()),
        reinterpret_cast<const unsigned char *>(publicKey.constData()));
    file.unmap(data);
    if (verdict != 0) {
        qCWarning(lcArchive) << "update archive signature does not verify";
        return invalid();
    }
    return std::nullopt;
}

Unpacked unpack(const QString &archivePath, const QString &stagingFolder,
                const QString &expectedVersion, const Limits &limits)
{
    Unpacked result;
    std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    // Built-in decompressors only, and the two container formats releases use.
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_bzip2(reader.get());
    archive_read_support_filter_xz(reader.get());
    archive_read_support_filter_zstd(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(),
                                   64 * 1024)
        != ARCHIVE_OK) {
        result.error = archiveError(QString::fromUtf8(archive_error_string(reader.get())));
        return result;
    }

    const QByteArray root = QFile::encodeName(stagingFolder);
    qint64 unpackedBytes = 0;
    int entries = 0;
    bool sawVersionFile = false;
    archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            result.error = archiveError(QString::fromUtf8(archive_error_string(reader.get())));
            return result;
        }
        if (++entries > limits.maximumEntries) {
            result.error = archiveError(QStringLiteral("too many entries"));
            return result;
        }
        const char *rawPath = archive_entry_pathname_utf8(entry);
        if (!rawPath)
            rawPath = archive_entry_pathname(entry);
        const auto components = safeComponents(rawPath);
        if (!components) {
            result.error = archiveError(QStringLiteral("an entry outside the archive's folder"));
            return result;
        }
        const mode_t type = archive_entry_filetype(entry);
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)
            || (type != AE_IFREG && type != AE_IFDIR)) {
            result.error = archiveError(QStringLiteral("an entry that is not a file or a folder"));
            return result;
        }
        if (components->isEmpty()) {
            if (type == AE_IFDIR)
                continue;
            result.error = archiveError(QStringLiteral("a file without a name"));
            return result;
        }
        if (type == AE_IFDIR) {
            if (!makeFolders(root, *components, false)) {
                result.error = archiveError(QStringLiteral("a folder that cannot be made"));
                return result;
            }
            continue;
        }

        if (!makeFolders(root, *components, true)) {
            result.error = archiveError(QStringLiteral("a file whose folder cannot be made"));
            return result;
        }
        const QString relative = components->join(QLatin1Char('/'));
        const QByteArray target = root + '/' + QFile::encodeName(relative);
        const mode_t mode = (archive_entry_perm(entry) & 0111) ? 0755 : 0644;
        // O_EXCL: a second entry of the same name (or a name a folder already has) is refused,
        // O_NOFOLLOW: nothing inside the staging folder is a link anyway.
        FileCloser file { ::open(target.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode) };
        if (file.fd < 0) {
            result.error = archiveError(QStringLiteral("a file that cannot be written: ")
                                        + QString::fromLocal8Bit(std::strerror(errno)));
            return result;
        }
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (read == ARCHIVE_EOF)
                break;
            if (read != ARCHIVE_OK && read != ARCHIVE_WARN) {
                result.error = archiveError(QString::fromUtf8(archive_error_string(reader.get())));
                return result;
            }
            unpackedBytes += qint64(size);
            if (unpackedBytes > limits.maximumUnpackedBytes) {
                result.error = archiveError(QStringLiteral("more data than an update holds"));
                return result;
            }
            const char *bytes = static_cast<const char *>(block);
            size_t written = 0;
            while (written < size) {
                const ssize_t n = ::pwrite(file.fd, bytes + written, size - written,
                                           off_t(offset) + off_t(written));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    result.error = archiveError(QStringLiteral("a file that cannot be written: ")
                                                + QString::fromLocal8Bit(std::strerror(errno)));
                    return result;
                }
                written += size_t(n);
            }
        }
        // A sparse file's trailing hole.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0
            && ::ftruncate(file.fd, off_t(archive_entry_size(entry))) != 0) {
            result.error = archiveError(QStringLiteral("a file that cannot be sized"));
            return result;
        }
        if (relative == QLatin1String(versionFileName))
            sawVersionFile = true;
        else
            result.files.append(relative);
    }

    if (!sawVersionFile) {
        qCWarning(lcArchive) << "update archive has no version file";
        result.error = UpdateError::make(UpdateError::versionMismatch,
                                         QStringLiteral("The update does not say its version."));
        return result;
    }
    QFile versionFile(stagingFolder + QLatin1Char('/') + QLatin1String(versionFileName));
    const QString version = versionFile.open(QIODevice::ReadOnly)
        ? QString::fromUtf8(versionFile.read(256)).trimmed()
        : QString();
    if (version != expectedVersion) {
        qCWarning(lcArchive) << "update archive holds version" << version << "instead of"
                             << expectedVersion;
        result.error = UpdateError::make(
            UpdateError::versionMismatch,
            QStringLiteral("The update holds another version than the one offered."));
        return result;
    }
    return result;
}

} // namespace vesko::UpdateArchive
