#pragma once

#include "platform/update_controller.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace vesko {

class Clock;
class InfoDictionary;
class Timer;
class UpdaterBridge;
class UserDefaults;

// The application's one software updater, over the update engine: what the About page shows
// (`status`), what the sidebars offer (`notice`), whether the menu's check can start, the two
// automatic settings, a check without a window that gives up after 30 seconds, and the install.
// A build without an update feed or key is a development build: no engine, nothing checked.
class SoftwareUpdater : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns its updater")

    Q_PROPERTY(StatusKind statusKind READ statusKind NOTIFY statusChanged)
    // The version of an available or ready update.
    Q_PROPERTY(QString statusVersion READ statusVersion NOTIFY statusChanged)
    // Why the last check failed, shown unchanged.
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusChanged)
    // The sidebar's notice: whether there is one, its version, and whether it offers a restart
    // into a downloaded update (else a download).
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeVersion READ noticeVersion NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeReadyToInstall READ noticeReadyToInstall NOTIFY noticeChanged)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks NOTIFY automaticallyChecksChanged)
    Q_PROPERTY(bool automaticallyDownloads READ automaticallyDownloads NOTIFY
                   automaticallyDownloadsChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString currentBuild READ currentBuild CONSTANT)
    // False in a development build: no engine, no menu item, no automatic updates.
    Q_PROPERTY(bool hasController READ hasController CONSTANT)
    // Invalid when no check is known.
    Q_PROPERTY(QDateTime lastCheckDate READ lastCheckDateOrInvalid NOTIFY lastCheckDateChanged)

public:
    enum class StatusKind { Idle, Checking, UpToDate, Available, ReadyToInstall, Failed };
    Q_ENUM(StatusKind)
    enum class NoticeKind { None, Available, ReadyToInstall };

    struct Status
    {
        StatusKind kind = StatusKind::Idle;
        QString version;
        QString message;
        QDateTime checkedAt;

        static Status idle() { return {}; }
        static Status checking() { return { StatusKind::Checking, {}, {}, {} }; }
        static Status upToDate(const QDateTime &at) { return { StatusKind::UpToDate, {}, {}, at }; }
        static Status available(const QString &v) { return { StatusKind::Available, v, {}, {} }; }
        static Status readyToInstall(const QString &v)
        {
            return { StatusKind::ReadyToInstall, v, {}, {} };
        }
        static Status failed(const QString &m) { return { StatusKind::Failed, {}, m, {} }; }
        friend bool operator==(const Status &, const Status &) = default;
    };

    struct Notice
    {
        NoticeKind kind = NoticeKind::Available;
        QString version;
        friend bool operator==(const Notice &, const Notice &) = default;
    };

    // Makes the update engine for a build that has a feed and a key, reporting to `delegate`.
    using ControllerFactory
        = std::function<std::unique_ptr<UpdaterController>(UpdaterDelegate *delegate)>;

    // `bundle` is the build's information dictionary; `clock` times the silent check's limit.
    SoftwareUpdater(const InfoDictionary &bundle, ControllerFactory makeController,
                    Clock *clock = nullptr, QObject *parent = nullptr);
    ~SoftwareUpdater() override;

    // The application's updater: the real engine over the compiled-in Info.json.
    static std::unique_ptr<SoftwareUpdater> makeDefault(UserDefaults *defaults);

    static constexpr std::chrono::seconds checkTimeout { 30 };

    const Status &status() const { return m_status; }
    const std::optional<Notice> &notice() const { return m_notice; }
    StatusKind statusKind() const { return m_status.kind; }
    QString statusVersion() const { return m_status.version; }
    QString statusMessage() const { return m_status.message; }
    NoticeKind noticeKind() const { return m_notice ? m_notice->kind : NoticeKind::None; }
    QString noticeVersion() const { return m_notice ? m_notice->version : QString(); }
    bool hasNotice() const { return m_notice.has_value(); }
    bool noticeReadyToInstall() const { return noticeKind() == NoticeKind::ReadyToInstall; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecks() const { return m_automaticallyChecks; }
    bool automaticallyDownloads() const { return m_automaticallyDownloads; }
    const QString &currentVersion() const { return m_currentVersion; }
    const QString &currentBuild() const { return m_currentBuild; }
    bool hasController() const { return m_controller != nullptr; }
    UpdaterController *controller() const { return m_controller.get(); }
    // The clock of the updater's time-out and check times; its views tell time by it too.
    Clock *clock() const { return m_clock; }
    std::optional<QDateTime> lastCheckDate() const;
    QDateTime lastCheckDateOrInvalid() const { return lastCheckDate().value_or(QDateTime()); }

    // The About page's check: without a window, failed after 30 seconds without an answer.
    Q_INVOKABLE void checkNow();
    // A downloaded update installs at once (the application quits, installs and starts again);
    // otherwise the engine's window offers the update.
    Q_INVOKABLE void installUpdate();
    Q_INVOKABLE void setAutomaticallyChecks(bool value);
    Q_INVOKABLE void setAutomaticallyDownloads(bool value);
    // The menu command: the engine's own check, in its window.
    Q_INVOKABLE void checkForUpdatesInWindow();
    // The sidebar card's dismissal: the notice goes until the engine sets one again.
    Q_INVOKABLE void dismissNotice() { setNotice(std::nullopt); }
    void setNotice(std::optional<Notice> notice);

    // The engine's events, delivered by the bridge on the main thread after the engine's call.
    void handleUpdateFound(const QString &version);
    void handleNoUpdateFound();
    void handleAbort(const UpdateError &error);
    void showNotice(const QString &version, bool downloaded);
    void handleInstallOnQuit(const QString &version, std::function<void()> installNow);
    void handleUserAttention();
    void handleInstallFailure(const QString &message);

Q_SIGNALS:
    void statusChanged();
    void noticeChanged();
    void canCheckForUpdatesChanged();
    void automaticallyChecksChanged();
    void automaticallyDownloadsChanged();
    void lastCheckDateChanged();
    // An install the user asked for failed; the engine's window says why. The card that showed
    // "Restarting…" offers its button again.
    void installFailed(const QString &message);

private:
    void setStatus(Status status);
    void setCanCheckForUpdates(bool value);
    void endCheck();

    Clock *m_clock;
    Status m_status;
    std::optional<Notice> m_notice;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecks = false;
    bool m_automaticallyDownloads = false;
    QString m_currentVersion;
    QString m_currentBuild;
    std::unique_ptr<UpdaterBridge> m_bridge;
    std::unique_ptr<UpdaterController> m_controller;
    std::function<void()> m_installNow;
    std::unique_ptr<Timer> m_checkTimeout;
};

} // namespace vesko
