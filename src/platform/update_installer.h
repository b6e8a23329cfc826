#pragma once

#include "platform/update_error.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vesko::UpdateInstaller {

// What one install writes: each file of `files`, relative to `stagingFolder`, to the same place
// under `prefix` (the folder that holds "bin/", "lib/", "share/" of the running build).
struct Plan
{
    QString stagingFolder;
    QString prefix;
    QStringList files;
};

// The prefix of the build whose executable is `executablePath`: the folder above its "bin".
QString prefixOf(const QString &executablePath);

// Whether this user could replace the running build at all (its executable and the executable's
// folder are writable). Automatic downloads are refused where it could not.
bool canReplace(const QString &executablePath);

// Checks, without writing anything, that every file of the plan can be written: each target is
// absent or a regular file this user may write, in a folder this user may write or create.
std::optional<UpdateError> check(const Plan &plan);

// Installs the plan: each file is first written in full beside its target, then all are renamed
// over their targets; when a write or a rename fails, the targets already replaced are put back
// and the new files removed, so the build is either the old or the new one.
std::optional<UpdateError> install(const Plan &plan);

// An install that waits for the application's end: its normal quit path (pending edits written,
// a recording ended) runs first, then runApplication() calls finishPendingInstall().
struct PendingInstall
{
    Plan plan;
    QString version;
    // The executable to start once the install is done (the immediate install), or empty.
    QString relaunchExecutable;
};

// The one pending install of the process; a newer one replaces it.
void setPending(std::optional<PendingInstall> pending);
const std::optional<PendingInstall> &pending();

// Installs the pending update, if any, after the application's objects are gone; a failure is
// written down for the next start (takeFailureRecord), since nobody is left to see it. Then
// starts the relaunch executable, when one is set, whether the install succeeded or not: the
// user asked for a running Vesko. Returns whether an install ran and succeeded.
bool finishPendingInstall();

// Where a failure of an install at quit waits for the next start.
QString failureRecordPath();
// The message of an install that failed at the last quit; the record is removed.
std::optional<QString> takeFailureRecord();

} // namespace vesko::UpdateInstaller
