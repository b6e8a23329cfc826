#include "update_fixtures.h"

#include "platform/info_dictionary.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace vesko::test {

UpdaterFixture::UpdaterFixture(QObject *parent)
    : QObject(parent)
    , m_clock(QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC))
{
}

UpdaterFixture::~UpdaterFixture() = default;

void UpdaterFixture::componentComplete()
{
    QJsonObject bundle { { "CFBundleShortVersionString", "1.4" }, { "CFBundleVersion", "1.4.2" } };
    if (!m_developmentBuild) {
        bundle.insert("VeskoUpdateFeedURL", "https://updates.example.test/appcast.xml");
        bundle.insert("VeskoUpdatePublicKey", "a2V5");
    }
    m_updater = std::make_unique<SoftwareUpdater>(
        InfoDictionary(bundle),
        [this](UpdaterDelegate *delegate) {
            auto made = std::make_unique<FakeUpdaterController>(delegate);
            m_engine = made.get();
            return made;
        },
        &m_clock);
    connect(m_updater.get(), &SoftwareUpdater::statusChanged, this, &UpdaterFixture::countsChanged);
    Q_EMIT updaterChanged();
}

void UpdaterFixture::deliver()
{
    QCoreApplication::processEvents();
    Q_EMIT countsChanged();
}

void UpdaterFixture::found(const QString &version)
{
    m_engine->found(version);
    deliver();
}

void UpdaterFixture::notFound()
{
    m_engine->notFound();
    deliver();
}

void UpdaterFixture::failCheck(const QString &message)
{
    m_updater->checkNow();
    m_engine->abort(UpdateError::feedUnreachable, message);
    deliver();
}

void UpdaterFixture::leaveToApplication(const QString &version, bool downloaded)
{
    m_engine->leaveToApplication(version, downloaded);
    deliver();
}

void UpdaterFixture::installOnQuit(const QString &version)
{
    m_engine->installOnQuit(version);
    deliver();
}

void UpdaterFixture::installFailed(const QString &message)
{
    m_engine->installFailed(message);
    deliver();
}

void UpdaterFixture::setLastCheck(int secondsAgo)
{
    m_engine->lastCheck = m_clock.now().addSecs(-secondsAgo);
    Q_EMIT m_engine->lastCheckDateChanged();
}

void UpdaterFixture::setCanCheck(bool canCheck)
{
    m_engine->setCanCheck(canCheck);
}

void UpdaterFixture::setRefusesDownloads(bool refuses)
{
    m_engine->refusesDownloads = refuses;
}

void UpdaterFixture::advance(int milliseconds)
{
    m_clock.advance(std::chrono::milliseconds(milliseconds));
}

UpdateWindowFixture::UpdateWindowFixture(QObject *parent)
    : QObject(parent)
{
    connect(&m_driver, &UpdateUserDriver::installRequested, this, [this] { record("install"); });
    connect(&m_driver, &UpdateUserDriver::cancelRequested, this, [this] { record("cancel"); });
    connect(&m_driver, &UpdateUserDriver::saveArchiveRequested, this, [this] { record("save"); });
    connect(&m_driver, &UpdateUserDriver::dismissed, this, [this] { record("dismiss"); });
}

void UpdateWindowFixture::record(const QString &request)
{
    m_requests.append(request);
    Q_EMIT requestsChanged();
}

} // namespace vesko::test
