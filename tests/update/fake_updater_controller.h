/*
 * Replaces the real update engine in tests, with no network, timer or window behind it. Calls from
 * the updater end in counters and plain public fields, which a test reads or presets. A check is
 * only counted, so a test that wants an answer fires it itself, and that event goes straight to
 * the delegate given at construction.
 */
#pragma once

#include "platform/update_controller.h"

#include <QDateTime>

#include <optional>

namespace vesko::test {

// An update engine that does only what a test tells it: it records the updater's calls, keeps
// the settings the updater writes (refusing automatic downloads when told to), and lets the test
// fire the engine's events at the updater's bridge.
class FakeUpdaterController final : public UpdaterController
{
public:
    explicit FakeUpdaterController(UpdaterDelegate *delegate)
        : m_delegate(delegate)
    {
    }

    // ---- what the updater calls ----
    void startUpdater() override
    {
        ++starts;
        // Goes through the setter so that listeners get the change signal and not just a changed
        // field.
        setCanCheck(true);
    }
    bool automaticallyChecks() const override { return checks; }
    void setAutomaticallyChecks(bool value) override { checks = value; }
    bool automaticallyDownloads() const override { return downloads; }
    // While refusesDownloads is set, a request for true is stored as false, and the caller can
    // find out only by reading the value back.
    void setAutomaticallyDownloads(bool value) override { downloads = value && !refusesDownloads; }
    std::optional<QDateTime> lastCheckDate() const override { return lastCheck; }
    bool updateInProgress() const override { return inProgress; }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdateInformation() override { ++informationChecks; }
    void checkForUpdates() override { ++windowChecks; }

    // ---- what the test arranges ----
    void setCanCheck(bool value)
    {
        canCheck = value;
        Q_EMIT canCheckForUpdatesChanged(value);
    }

    // ---- the engine's events ----
    static AppcastItem item(const QString &version)
    {
        AppcastItem item;
        item.version = version;
        item.displayVersion = version;
        return item;
    }
    void found(const QString &version) { m_delegate->foundUpdate(item(version)); }
    void notFound() { m_delegate->foundNoUpdate(); }
    // The defaults describe a server failure in the engine's own domain; pass another domain to
    // test that the same code is read differently there.
    void abort(int code,
               const QString &message
               = QStringLiteral("The update server answered with an error (500)."),
               const QString &domain = UpdateError::engineDomain())
    {
        m_delegate->aborted(UpdateError { domain, code, message });
    }
    void leaveToApplication(const QString &version, bool downloaded)
    {
        // The first argument tells who shows the update: false leaves it to the application, true
        // means the engine's own window.
        m_delegate->willShowUpdate(false, item(version),
                                   downloaded ? UpdateStage::downloaded
                                              : UpdateStage::notDownloaded);
    }
    void showInWindow(const QString &version)
    {
        m_delegate->willShowUpdate(true, item(version), UpdateStage::notDownloaded);
    }
    void attended(const QString &version) { m_delegate->userAttendedToUpdate(item(version)); }
    bool installOnQuit(const QString &version)
    {
        // Returns the delegate's answer. The action captures this object, so it may be called only
        // while the controller exists.
        return m_delegate->willInstallOnQuit(item(version), [this] { ++installNowCalls; });
    }
    void installFailed(const QString &message)
    {
        m_delegate->installFailed(UpdateError::make(UpdateError::installFailed, message));
    }

    int starts = 0;
    int informationChecks = 0;
    int windowChecks = 0;
    int installNowCalls = 0;
    bool checks = true;
    bool downloads = false;
    bool refusesDownloads = false;
    bool inProgress = false;
    bool canCheck = false;
    // Changed only by the test: firing notFound or found does not touch it.
    std::optional<QDateTime> lastCheck;

private:
    UpdaterDelegate *m_delegate;
};

} // namespace vesko::test
