/*
 * Replaces the files of a build with staged ones so that a failed step puts the old files back.
 * install() runs check(), writes every new file and a backup beside its target, and only then
 * renames the new files into place; its undo step works from the list of what was done so far. The
 * low-level helpers hand back errno values, which become an UpdateError for the caller. One
 * process-wide slot holds the install that waits for quit: finishPendingInstall() empties it, runs
 * it and, on failure, leaves a small JSON record that takeFailureRecord() reads and deletes.
 */
#include "platform/update_installer.h"

#include "platform/app_paths.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

VESKO_LOGGING_CATEGORY(lcInstall, "Update")

namespace vesko::UpdateInstaller {

namespace {

// Takes the errno as a value, because any later system call, those of a rollback included, may
// overwrite the global one.
UpdateError failure(const QString &path, int error)
{
    const QString detail = QString::fromLocal8Bit(std::strerror(error));
    qCWarning(lcInstall) << "update install failed at" << path << ":" << detail;
    return UpdateError::make(UpdateError::installFailed,
                             QStringLiteral("Vesko couldn’t install the update: %1 (%2).")
                                 .arg(QDir::toNativeSeparators(path), detail));
}

UpdateError notWritable(const QString &path)
{
    qCInfo(lcInstall) << "update cannot be installed: not writable:" << path;
    return UpdateError::make(
        UpdateError::notInstallable,
        QStringLiteral("Vesko can’t update itself here: %1 can’t be changed by you.")
            .arg(QDir::toNativeSeparators(path)));
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool writable(const QString &path)
{
    return ::access(encoded(path).constData(), W_OK) == 0;
}

// The nearest folder at or above `folder` that exists.
QString existingAncestor(QString folder)
{
    // With only /opt/v present, /opt/v/share/icons climbs to /opt/v. The root is its own parent,
    // which ends the loop there.
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

// A hidden name in the target's own folder: /opt/v/bin/app with "new" in process 412 gives
// /opt/v/bin/.app.vesko-new-412. Sharing the folder keeps both names on one file system, which
// rename() and link() need.
QString besideTarget(const QString &target, const char *what)
{
    const QFileInfo info(target);
    return info.path()
        + QStringLiteral("/.%1.vesko-%2-%3")
              .arg(info.fileName(), QLatin1String(what))
              .arg(QCoreApplication::applicationPid());
}

// Copies `from` to a new file `to` with the mode of `from`, flushed to disk.
std::optional<int> copyFile(const QString &from, const QString &to)
{
    const int in = ::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    struct stat info
    {
    };
    ::fstat(in, &info);
    ::unlink(encoded(to).constData());
    // O_EXCL insists on a file made here, hence the unlink before it, which clears a leftover of
    // the same name. Masking with 0777 drops the setuid, setgid and sticky bits.
    const int out
        = ::open(encoded(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 info.st_mode & 0777);
    if (out < 0) {
        // Kept before close(), which may change errno.
        const int error = errno;
        ::close(in);
        return error;
    }
    std::vector<char> buffer(1 << 20);
    std::optional<int> error;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0)
            break;
        ssize_t done = 0;
        // write() may take less than it was given: if 4096 of 10000 bytes go out, the next round
        // sends the remaining 5904 from offset 4096.
        while (done < n) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                error = w < 0 ? errno : ENOSPC;
                break;
            }
            done += w;
        }
        if (error)
            break;
    }
    // The umask must not take the executable bit away.
    if (!error && ::fchmod(out, info.st_mode & 0777) != 0)
        error = errno;
    // The data must be on disk before install() renames the file over its target, or a power cut
    // could leave the target's name on an incomplete file.
    if (!error && ::fsync(out) != 0)
        error = errno;
    ::close(out);
    ::close(in);
    if (error)
        ::unlink(encoded(to).constData());
    return error;
}

// A rename is a change to the folder, so it is the folder that needs flushing. This is best
// effort: by then the install has succeeded, and errors are ignored.
void syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::optional<PendingInstall> &pendingSlot()
{
    static std::optional<PendingInstall> slot;
    return slot;
}

} // namespace

// /opt/v/bin/app gives /opt/v: the first absolutePath() drops the file name, the second drops
// "bin".
QString prefixOf(const QString &executablePath)
{
    return QFileInfo(QFileInfo(executablePath).absolutePath()).absolutePath();
}

// The folder counts as well as the file, since creating files beside the target and renaming over
// it both change the folder. Other files of the build are left to check().
bool canReplace(const QString &executablePath)
{
    const QFileInfo info(executablePath);
    return info.isFile() && writable(info.absoluteFilePath()) && writable(info.absolutePath());
}

std::optional<UpdateError> check(const Plan &plan)
{
    if (!QFileInfo(plan.prefix).isDir())
        return notWritable(plan.prefix);
    for (const QString &file : plan.files) {
        const QString source = plan.stagingFolder + QLatin1Char('/') + file;
        if (!QFileInfo(source).isFile())
            return failure(source, ENOENT);
        const QString target = plan.prefix + QLatin1Char('/') + file;
        struct stat info
        {
        };
        // lstat() doesn't follow links, so a symbolic link at the target is refused rather than
        // replaced.
        if (::lstat(encoded(target).constData(), &info) == 0) {
            if (!S_ISREG(info.st_mode) || !writable(target))
                return notWritable(target);
        }
        const QString folder = existingAncestor(QFileInfo(target).path());
        // Creating an entry in a folder takes both write and search permission. For a folder yet
        // to be made, its nearest existing ancestor is tested, as mkpath() will start there.
        if (!QFileInfo(folder).isDir() || ::access(encoded(folder).constData(), W_OK | X_OK) != 0)
            return notWritable(folder);
    }
    return std::nullopt;
}

std::optional<UpdateError> install(const Plan &plan)
{
    if (auto refused = check(plan))
        return refused;

    struct Step
    {
        QString target;
        QString fresh;
        QString backup; // empty when there was no file to replace
        bool replaced = false;
    };
    std::vector<Step> steps;
    steps.reserve(size_t(plan.files.size()));
    // Runs backwards over the recorded steps. If the second of three renames fails, steps three
    // and two only lose their extra files, while step one gets its backup renamed over the new
    // file. Folders made by mkpath() stay.
    const auto undo = [&steps] {
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            if (step->replaced) {
                if (step->backup.isEmpty())
                    ::unlink(encoded(step->target).constData());
                else
                    ::rename(encoded(step->backup).constData(), encoded(step->target).constData());
            } else {
                ::unlink(encoded(step->fresh).constData());
                // The target still holds the old file here, so the backup is just deleted. Where
                // it is a hard link to that same file, renaming it would do nothing and leave it
                // behind.
                if (!step->backup.isEmpty())
                    ::unlink(encoded(step->backup).constData());
            }
        }
    };

    // Every new file in full beside its target first: a full disk stops the install here,
    // before anything of the running build has changed.
    for (const QString &file : plan.files) {
        Step step;
        step.target = plan.prefix + QLatin1Char('/') + file;
        step.fresh = besideTarget(step.target, "new");
        const QString folder = QFileInfo(step.target).path();
        if (!QDir().mkpath(folder)) {
            const UpdateError error = failure(folder, errno ? errno : EACCES);
            undo();
            return error;
        }
        if (const auto error = copyFile(plan.stagingFolder + QLatin1Char('/') + file, step.fresh)) {
            undo();
            return failure(step.fresh, *error);
        }
        if (QFileInfo::exists(step.target)) {
            step.backup = besideTarget(step.target, "old");
            ::unlink(encoded(step.backup).constData());
            // A hard link keeps the old contents reachable without copying them: the later rename
            // moves the target's name to the new file, and the backup's name still leads to the
            // old one.
            if (::link(encoded(step.target).constData(), encoded(step.backup).constData()) != 0) {
                // No hard links here: a copy keeps the old file just as well.
                if (const auto error = copyFile(step.target, step.backup)) {
                    // Recorded before undo() so that this step's new file, already written, is
                    // removed too.
                    steps.push_back(step);
                    undo();
                    return failure(step.target, *error);
                }
            }
        }
        steps.push_back(step);
    }

    for (Step &step : steps) {
        if (::rename(encoded(step.fresh).constData(), encoded(step.target).constData()) != 0) {
            const UpdateError error = failure(step.target, errno);
            undo();
            return error;
        }
        step.replaced = true;
    }
    // Backups may go only now that every rename has succeeded; until then undo() depends on them.
    for (const Step &step : steps) {
        if (!step.backup.isEmpty())
            ::unlink(encoded(step.backup).constData());
        syncFolder(QFileInfo(step.target).path());
    }
    qCInfo(lcInstall) << "update installed:" << steps.size() << "files under" << plan.prefix;
    return std::nullopt;
}

void setPending(std::optional<PendingInstall> pending)
{
    pendingSlot() = std::move(pending);
}

// Refers to the slot itself, so a later setPending() or finishPendingInstall() changes what the
// caller sees.
const std::optional<PendingInstall> &pending()
{
    return pendingSlot();
}

QString failureRecordPath()
{
    return AppPaths::applicationSupport() + QStringLiteral("/update-install-failure.json");
}

std::optional<QString> takeFailureRecord()
{
    QFile file(failureRecordPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.read(16 * 1024);
    file.close();
    // Removed before parsing, so even an unreadable record is reported once, with the general
    // sentence below.
    file.remove();
    const QJsonObject record = QJsonDocument::fromJson(data).object();
    const QString message = record.value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        return QStringLiteral("Vesko couldn’t install the update.");
    return message;
}

bool finishPendingInstall()
{
    // Emptying the slot first means a second call finds nothing and returns false.
    std::optional<PendingInstall> pending = std::exchange(pendingSlot(), std::nullopt);
    if (!pending)
        return false;
    const std::optional<UpdateError> error = install(pending->plan);
    QDir(pending->plan.stagingFolder).removeRecursively();
    if (error) {
        // QSaveFile puts the record in place only on commit(), so a half-written one is never
        // read.
        QSaveFile record(failureRecordPath());
        if (record.open(QIODevice::WriteOnly)) {
            QJsonObject object;
            object.insert(QStringLiteral("version"), pending->version);
            object.insert(QStringLiteral("message"),
                          QStringLiteral("Vesko couldn’t install the update to %1. %2")
                              .arg(pending->version, error->message));
            record.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
            record.commit();
        }
    }
    // Comes last so that the new process starts from the final files and can find a failure
    // record. A failed start is logged but doesn't change the result.
    if (!pending->relaunchExecutable.isEmpty()) {
        if (!QProcess::startDetached(pending->relaunchExecutable, {}))
            qCWarning(lcInstall) << "could not start" << pending->relaunchExecutable;
    }
    return !error;
}

} // namespace vesko::UpdateInstaller
