#include "update/software_updater.h"

#include "platform/clock.h"
#include "platform/info_dictionary.h"
#include "platform/logging.h"
#include "platform/update_engine.h"
#include "platform/user_defaults.h"
#include "update/updater_bridge.h"

VESKO_LOGGING_CATEGORY(lcUpdater, "Update")

namespace vesko {

namespace {

const QString emDash = QStringLiteral("\u2014");

QString stringOrDash(const InfoDictionary &bundle, const QString &key)
{
    const QJsonValue value = bundle.value(key);
    return value.isString() ? value.toString() : emDash;
}

} // namespace

SoftwareUpdater::SoftwareUpdater(const InfoDictionary &bundle, ControllerFactory makeController,
                                 Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_currentVersion(stringOrDash(bundle, QStringLiteral("CFBundleShortVersionString")))
    , m_currentBuild(stringOrDash(bundle, QStringLiteral("CFBundleVersion")))
    , m_bridge(std::make_unique<UpdaterBridge>())
{
    // A missing key or one that is not text counts as empty; no trimming.
    const QString publicKey = bundle.string(QStringLiteral("VeskoUpdatePublicKey"));
    const QString feedUrl = bundle.string(QStringLiteral("VeskoUpdateFeedURL"));
    if (publicKey.isEmpty() || feedUrl.isEmpty() || !makeController) {
        qCInfo(lcUpdater) << "development build: no update feed";
        return;
    }
    m_controller = makeController(m_bridge.get());
    if (!m_controller)
        return;
    m_bridge->owner = this;
    setCanCheckForUpdates(m_controller->canCheckForUpdates());
    connect(m_controller.get(), &UpdaterController::canCheckForUpdatesChanged, this,
            &SoftwareUpdater::setCanCheckForUpdates);
    connect(m_controller.get(), &UpdaterController::lastCheckDateChanged, this,
            &SoftwareUpdater::lastCheckDateChanged);
    m_controller->startUpdater();
    m_automaticallyChecks = m_controller->automaticallyChecks();
    m_automaticallyDownloads = m_controller->automaticallyDownloads();
    Q_EMIT automaticallyChecksChanged();
    Q_EMIT automaticallyDownloadsChanged();
}

SoftwareUpdater::~SoftwareUpdater()
{
    // The engine reports to the bridge until it is gone; the bridge's owner goes first.
    m_bridge->owner = nullptr;
    m_controller.reset();
}

std::unique_ptr<SoftwareUpdater> SoftwareUpdater::makeDefault(UserDefaults *defaults)
{
    UserDefaults *store = defaults ? defaults : UserDefaults::standard();
    return std::make_unique<SoftwareUpdater>(
        InfoDictionary::main(), [store](UpdaterDelegate *delegate) {
            return std::make_unique<UpdateEngine>(
                UpdateEngine::configurationFromInfo(InfoDictionary::main()), delegate, store,
                Clock::system());
        });
}

std::optional<QDateTime> SoftwareUpdater::lastCheckDate() const
{
    if (m_status.kind == StatusKind::UpToDate)
        return m_status.checkedAt;
    if (!m_controller)
        return std::nullopt;
    return m_controller->lastCheckDate();
}

void SoftwareUpdater::setStatus(Status status)
{
    // Every assignment is published, changed or not.
    m_status = std::move(status);
    Q_EMIT statusChanged();
    Q_EMIT lastCheckDateChanged();
}

void SoftwareUpdater::setNotice(std::optional<Notice> notice)
{
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void SoftwareUpdater::setCanCheckForUpdates(bool value)
{
    m_canCheckForUpdates = value;
    Q_EMIT canCheckForUpdatesChanged();
}

void SoftwareUpdater::checkNow()
{
    if (!m_controller)
        return;
    if (m_controller->updateInProgress()) {
        m_controller->checkForUpdates();
        return;
    }
    setStatus(Status::checking());
    m_controller->checkForUpdateInformation();
    // A new limit replaces the last one: at most one can fire.
    m_checkTimeout = m_clock->createTimer();
    m_checkTimeout->setSingleShot(true);
    connect(m_checkTimeout.get(), &Timer::timeout, this, [this] {
        m_checkTimeout.release()->deleteLater();
        if (m_status == Status::checking())
            setStatus(Status::failed(QStringLiteral("Vesko couldn’t reach the update server.")));
    });
    m_checkTimeout->start(checkTimeout);
}

void SoftwareUpdater::endCheck()
{
    if (m_checkTimeout) {
        m_checkTimeout->stop();
        m_checkTimeout.release()->deleteLater();
    }
}

void SoftwareUpdater::installUpdate()
{
    if (m_installNow) {
        // Kept: a failed install may be tried again.
        m_installNow();
        return;
    }
    if (m_controller)
        m_controller->checkForUpdates();
}

void SoftwareUpdater::checkForUpdatesInWindow()
{
    if (m_controller)
        m_controller->checkForUpdates();
}

void SoftwareUpdater::setAutomaticallyChecks(bool value)
{
    if (m_controller)
        m_controller->setAutomaticallyChecks(value);
    m_automaticallyChecks = value;
    Q_EMIT automaticallyChecksChanged();
    if (value)
        return;
    // No automatic downloads without automatic checks.
    if (m_controller) {
        m_controller->setAutomaticallyDownloads(false);
        m_automaticallyDownloads = m_controller->automaticallyDownloads();
    } else {
        m_automaticallyDownloads = false;
    }
    Q_EMIT automaticallyDownloadsChanged();
}

void SoftwareUpdater::setAutomaticallyDownloads(bool value)
{
    if (m_controller) {
        // The engine may refuse: what it reads back is what shows.
        m_controller->setAutomaticallyDownloads(value);
        m_automaticallyDownloads = m_controller->automaticallyDownloads();
    } else {
        m_automaticallyDownloads = value;
    }
    Q_EMIT automaticallyDownloadsChanged();
}

void SoftwareUpdater::handleUpdateFound(const QString &version)
{
    endCheck();
    if (m_status.kind == StatusKind::ReadyToInstall)
        return;
    setStatus(Status::available(version));
}

void SoftwareUpdater::handleNoUpdateFound()
{
    endCheck();
    if (m_status.kind == StatusKind::ReadyToInstall)
        return;
    setStatus(Status::upToDate(m_clock->now()));
}

void SoftwareUpdater::handleAbort(const UpdateError &error)
{
    endCheck();
    if (error.isNoNewerVersion()) {
        if (m_status.kind != StatusKind::ReadyToInstall)
            setStatus(Status::upToDate(m_clock->now()));
        return;
    }
    if (m_status.kind == StatusKind::Checking)
        setStatus(Status::failed(error.localizedDescription()));
}

void SoftwareUpdater::showNotice(const QString &version, bool downloaded)
{
    if (!downloaded && m_notice && m_notice->kind == NoticeKind::ReadyToInstall)
        return;
    setNotice(Notice { downloaded ? NoticeKind::ReadyToInstall : NoticeKind::Available, version });
    if (downloaded)
        setStatus(Status::readyToInstall(version));
    else if (m_status.kind != StatusKind::ReadyToInstall)
        setStatus(Status::available(version));
}

void SoftwareUpdater::handleInstallOnQuit(const QString &version, std::function<void()> installNow)
{
    m_installNow = std::move(installNow);
    setStatus(Status::readyToInstall(version));
    setNotice(Notice { NoticeKind::ReadyToInstall, version });
}

void SoftwareUpdater::handleUserAttention()
{
    if (m_notice && m_notice->kind == NoticeKind::Available)
        setNotice(std::nullopt);
}

void SoftwareUpdater::handleInstallFailure(const QString &message)
{
    qCWarning(lcUpdater) << "install failed:" << message;
    Q_EMIT installFailed(message);
}

} // namespace vesko
