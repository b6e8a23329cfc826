#pragma once

#include "platform/appcast.h"
#include "platform/update_error.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

namespace vesko {

class UpdateUserDriver;

// How far an update offered to the application has come.
enum class UpdateStage { notDownloaded, downloaded, installing };

// What the update engine tells its owner, and the few questions it asks. The engine calls these
// on the main thread, from inside its own work: an owner that changes state in answer should do
// so after the call has returned.
class UpdaterDelegate
{
public:
    virtual ~UpdaterDelegate() = default;

    // Whether the application shows updates of scheduled checks gently itself (a notice of its
    // own) rather than in the engine's window.
    virtual bool supportsGentleReminders() = 0;
    // Whether the engine's window should show an update a scheduled check found.
    virtual bool shouldShowScheduledUpdateInWindow(const AppcastItem &item) = 0;
    // The engine will show the update in its window (true) or leaves it to the application.
    virtual void willShowUpdate(bool inWindow, const AppcastItem &item, UpdateStage stage) = 0;
    // The user has seen the update in the engine's window.
    virtual void userAttendedToUpdate(const AppcastItem &item) = 0;

    virtual void foundUpdate(const AppcastItem &item) = 0;
    virtual void foundNoUpdate() = 0;
    // A check or an update ended with an error; code 1001 of the engine's domain means that the
    // feed holds no newer version.
    virtual void aborted(const UpdateError &error) = 0;
    // The update is downloaded, verified and staged: it installs when the application quits, or
    // at once through `installNow` (quit, install, start the new build). Returns whether the
    // application takes charge of it.
    virtual bool willInstallOnQuit(const AppcastItem &item, std::function<void()> installNow) = 0;
    // An install the user asked for could not be done; nothing of the running build changed.
    virtual void installFailed(const UpdateError &error) = 0;
};

// The update engine as the application's updater drives it: its two automatic settings, its
// checks (one without a window, one in the engine's own window) and its can-check flag.
class UpdaterController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void startUpdater() = 0;

    virtual bool automaticallyChecks() const = 0;
    virtual void setAutomaticallyChecks(bool value) = 0;
    // Where the engine cannot install, it refuses automatic downloads: read the setting back.
    virtual bool automaticallyDownloads() const = 0;
    virtual void setAutomaticallyDownloads(bool value) = 0;
    virtual std::optional<QDateTime> lastCheckDate() const = 0;
    // A check, a download or an update shown in the window is under way.
    virtual bool updateInProgress() const = 0;
    // Whether a check the user starts can begin now.
    virtual bool canCheckForUpdates() const = 0;

    // Checks the feed and only reports: found, not found or aborted. No window, no download.
    virtual void checkForUpdateInformation() = 0;
    // The user's check, in the engine's window, which downloads and installs from there; an
    // update already under way comes to the front instead.
    virtual void checkForUpdates() = 0;

    // The engine's window, for the view that draws it; none for an engine without one.
    virtual UpdateUserDriver *userDriver() { return nullptr; }

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
    void lastCheckDateChanged();
};

} // namespace vesko
