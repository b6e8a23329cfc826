/*
 * Puts a SoftwareUpdater over a fake engine, and an update window model in a phase of choice,
 * under the control of a test. Once componentComplete() has built the updater, engine events such
 * as found() go straight to the fake, and deliver() then runs the event loop and has the counters
 * read again. Calls meant for the engine do nothing while there is none.
 */
#include "update_fixtures.h"

#include "platform/info_dictionary.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTimer>

namespace vesko::test {

UpdaterFixture::UpdaterFixture(QObject *parent)
    : QObject(parent)
{
}

UpdaterFixture::~UpdaterFixture()
{
    // The empty lambda holds the last reference, so State goes on a later turn of the event loop.
    // Its members are destroyed in reverse order, which takes the updater before the clock it
    // points to.
    std::shared_ptr<State> state(m_state.release());
    QTimer::singleShot(0, QCoreApplication::instance(), [state] {});
}

void UpdaterFixture::componentComplete()
{
    QJsonObject bundle { { "CFBundleShortVersionString", "1.4" }, { "CFBundleVersion", "1.4.2" } };
    // `developmentBuild` is read once, here, so changing it later has no effect on the updater.
    if (!m_developmentBuild) {
        bundle.insert("VeskoUpdateFeedURL", "https://updates.example.test/appcast.xml");
        bundle.insert("VeskoUpdatePublicKey", "a2V5");
    }
    State *state = m_state.get();
    // The factory captures State and not the fixture, because the updater outlives the fixture.
    // `engine` only borrows the fake; ownership leaves with the returned pointer.
    state->updater = std::make_unique<SoftwareUpdater>(
        InfoDictionary(bundle),
        [state](UpdaterDelegate *delegate) {
            auto made = std::make_unique<FakeUpdaterController>(delegate);
            state->engine = made.get();
            return made;
        },
        &state->clock);
    connect(state->updater.get(), &SoftwareUpdater::statusChanged, this,
            &UpdaterFixture::countsChanged);
    Q_EMIT updaterChanged();
}

void UpdaterFixture::deliver()
{
    QCoreApplication::processEvents();
    Q_EMIT countsChanged();
}

void UpdaterFixture::found(const QString &version)
{
    if (!m_state->engine)
        return;
    m_state->engine->found(version);
    deliver();
}

void UpdaterFixture::notFound()
{
    if (!m_state->engine)
        return;
    m_state->engine->notFound();
    deliver();
}

void UpdaterFixture::failCheck(const QString &message)
{
    if (!m_state->engine)
        return;
    // The check is requested through the updater first, so that the abort follows a request.
    m_state->updater->checkNow();
    m_state->engine->abort(UpdateError::feedUnreachable, message);
    deliver();
}

void UpdaterFixture::leaveToApplication(const QString &version, bool downloaded)
{
    if (!m_state->engine)
        return;
    m_state->engine->leaveToApplication(version, downloaded);
    deliver();
}

void UpdaterFixture::installOnQuit(const QString &version)
{
    if (!m_state->engine)
        return;
    m_state->engine->installOnQuit(version);
    deliver();
}

void UpdaterFixture::installFailed(const QString &message)
{
    if (!m_state->engine)
        return;
    m_state->engine->installFailed(message);
    deliver();
}

void UpdaterFixture::setLastCheck(int secondsAgo)
{
    if (!m_state->engine)
        return;
    // Counts back from the fixture's own clock: at its starting time of 12:00, 3600 gives 11:00.
    // The field is written directly, so the signal has to be emitted by hand.
    m_state->engine->lastCheck = m_state->clock.now().addSecs(-secondsAgo);
    Q_EMIT m_state->engine->lastCheckDateChanged();
}

void UpdaterFixture::setCanCheck(bool canCheck)
{
    if (!m_state->engine)
        return;
    m_state->engine->setCanCheck(canCheck);
}

void UpdaterFixture::setRefusesDownloads(bool refuses)
{
    if (!m_state->engine)
        return;
    m_state->engine->refusesDownloads = refuses;
}

void UpdaterFixture::advance(int milliseconds)
{
    m_state->clock.advance(std::chrono::milliseconds(milliseconds));
}

UpdateWindowFixture::UpdateWindowFixture(QObject *parent)
    : QObject(parent)
{
    connect(m_driver, &UpdateUserDriver::installRequested, this, [this] { record("install"); });
    connect(m_driver, &UpdateUserDriver::cancelRequested, this, [this] { record("cancel"); });
    connect(m_driver, &UpdateUserDriver::saveArchiveRequested, this, [this] { record("save"); });
    connect(m_driver, &UpdateUserDriver::dismissed, this, [this] { record("dismiss"); });
}

UpdateWindowFixture::~UpdateWindowFixture()
{
    m_driver->deleteLater();
}

void UpdateWindowFixture::record(const QString &request)
{
    // Repeats are kept, in the order they came, so a test can spot a request sent twice.
    m_requests.append(request);
    Q_EMIT requestsChanged();
}

} // namespace vesko::test
