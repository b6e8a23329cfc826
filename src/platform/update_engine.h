#pragma once

#include "platform/appcast.h"
#include "platform/kept_task.h"
#include "platform/update_controller.h"
#include "platform/update_installer.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vesko {

class Clock;
class InfoDictionary;
class Timer;
class UpdateUserDriver;
class UserDefaults;

// The application's update engine: a signed feed over https, checks on a daily schedule and on
// request, downloads verified against the build's public key before anything is unpacked, and
// installs that replace the build's files when the application quits, where this user can write
// them. Its window (UpdateUserDriver) is drawn by the application.
class UpdateEngine final : public UpdaterController
{
    Q_OBJECT
public:
    struct Configuration
    {
        QUrl feedUrl;
        // The raw Ed25519 public key (32 bytes); anything else fails every check.
        QByteArray publicKey;
        // The running build: its version decides what is newer; its display version is shown.
        QString currentVersion;
        QString currentDisplayVersion;
        // The running executable, taken at start: the install replaces the build around it and
        // the immediate install starts it again.
        QString executablePath;
        // Authorities the engine trusts besides the system's, for its own requests only.
        QList<QSslCertificate> extraCaCertificates;
        // Downloads and staged updates; the private temporary folder by default.
        QString temporaryFolder;
        std::chrono::milliseconds firstCheckDelay { std::chrono::seconds(10) };
        std::chrono::milliseconds checkInterval { std::chrono::hours(24) };
        std::chrono::milliseconds transferTimeout { std::chrono::seconds(60) };
        qint64 maximumFeedBytes = qint64(2) << 20;
        qint64 maximumArchiveBytes = qint64(1) << 30;
        // Ends the application through its normal quit path (the immediate install).
        std::function<void()> requestQuit;
    };

    // The feed, key and trusted authorities of the build's Info.json, the running build's
    // versions and executable.
    static Configuration configurationFromInfo(const InfoDictionary &info);

    // Keys of the two settings and of the last check in the user defaults.
    static QString automaticallyChecksKey();
    static QString automaticallyDownloadsKey();
    static QString lastCheckDateKey();

    UpdateEngine(Configuration configuration, UpdaterDelegate *delegate, UserDefaults *defaults,
                 Clock *clock, QObject *parent = nullptr);
    ~UpdateEngine() override;

    void startUpdater() override;
    bool automaticallyChecks() const override;
    void setAutomaticallyChecks(bool value) override;
    bool automaticallyDownloads() const override;
    void setAutomaticallyDownloads(bool value) override;
    std::optional<QDateTime> lastCheckDate() const override;
    bool updateInProgress() const override;
    bool canCheckForUpdates() const override;
    void checkForUpdateInformation() override;
    void checkForUpdates() override;
    UpdateUserDriver *userDriver() override { return m_driver.get(); }

    // Whether this user could install an update over the running build at all.
    bool canInstall() const;
    // The update downloaded, verified and unpacked, if any.
    std::optional<AppcastItem> stagedUpdate() const;

private:
    enum class CheckKind { information, scheduled, interactive };

    struct Fetched
    {
        std::optional<UpdateError> error;
        QByteArray body;
        bool cancelled = false;
    };

    struct Staged
    {
        AppcastItem item;
        QString archivePath;
        UpdateInstaller::Plan plan;
        bool installable = false;
    };

    void startCheck(CheckKind kind);
    QCoro::Task<> runCheck(CancellationToken token);
    void finishCheck(CheckKind kind, const Fetched &fetched);
    void offer(CheckKind kind, const AppcastItem &item);
    void showInWindow(const AppcastItem &item);
    void startDownload(const AppcastItem &item, bool interactive);
    QCoro::Task<> runDownload(AppcastItem item, CancellationToken token);
    void installNow();
    void saveArchive();
    void endSession();
    void discardStaged();
    void scheduleNextCheck();
    void updateCanCheck();
    void setLastCheckDate(const QDateTime &date);
    QCoro::Task<Fetched> fetch(QUrl url, QIODevice *sink, qint64 limit,
                               std::function<void(qint64)> progress, CancellationToken token);

    Configuration m_configuration;
    UpdaterDelegate *m_delegate;
    UserDefaults *m_defaults;
    Clock *m_clock;
    QNetworkAccessManager m_network;
    QSslConfiguration m_ssl;
    std::unique_ptr<UpdateUserDriver> m_driver;
    std::unique_ptr<Timer> m_scheduleTimer;
    KeptTask m_checkTask;
    KeptTask m_downloadTask;
    CheckKind m_checkKind = CheckKind::information;
    bool m_checkInWindow = false;
    bool m_started = false;
    bool m_canCheck = false;
    // The update the window offers (found, downloading or ready).
    std::optional<AppcastItem> m_sessionItem;
    // The download under way, and whether the window shows it.
    AppcastItem m_downloadItem;
    bool m_downloadInWindow = false;
    std::optional<Staged> m_staged;
};

} // namespace vesko
