#pragma once

#include "fake_updater_controller.h"

#include "platform/clock.h"
#include "platform/update_user_driver.h"
#include "update/software_updater.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariantList>

#include <memory>

namespace vesko::test {

// A software updater over the fake engine for a view test or a gallery scene, on a clock the
// test moves. `developmentBuild` (set at creation) leaves the feed out of its bundle.
class UpdaterFixture : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(vesko::SoftwareUpdater *updater READ updater NOTIFY updaterChanged)
    Q_PROPERTY(bool developmentBuild MEMBER m_developmentBuild)
    Q_PROPERTY(int installNowCalls READ installNowCalls NOTIFY countsChanged)
    Q_PROPERTY(int windowChecks READ windowChecks NOTIFY countsChanged)
    Q_PROPERTY(int informationChecks READ informationChecks NOTIFY countsChanged)

public:
    explicit UpdaterFixture(QObject *parent = nullptr);
    ~UpdaterFixture() override;

    SoftwareUpdater *updater() const { return m_state->updater.get(); }
    int installNowCalls() const { return m_state->engine ? m_state->engine->installNowCalls : 0; }
    int windowChecks() const { return m_state->engine ? m_state->engine->windowChecks : 0; }
    int informationChecks() const
    {
        return m_state->engine ? m_state->engine->informationChecks : 0;
    }

    // The engine's events, delivered as the bridge delivers them.
    Q_INVOKABLE void found(const QString &version);
    Q_INVOKABLE void notFound();
    Q_INVOKABLE void failCheck(const QString &message);
    Q_INVOKABLE void leaveToApplication(const QString &version, bool downloaded);
    Q_INVOKABLE void installOnQuit(const QString &version);
    Q_INVOKABLE void installFailed(const QString &message);
    Q_INVOKABLE void setLastCheck(int secondsAgo);
    Q_INVOKABLE void setCanCheck(bool canCheck);
    Q_INVOKABLE void setRefusesDownloads(bool refuses);
    Q_INVOKABLE void advance(int milliseconds);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void updaterChanged();
    void countsChanged();

private:
    void deliver();

    // Kept a moment past the fixture, so that views made after it (and destroyed after it)
    // never see their updater go first.
    struct State
    {
        ManualClock clock { QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC) };
        FakeUpdaterController *engine = nullptr;
        std::unique_ptr<SoftwareUpdater> updater;
    };

    bool m_developmentBuild = false;
    std::unique_ptr<State> m_state = std::make_unique<State>();
};

// The update engine's window model in a phase the test picks.
class UpdateWindowFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::UpdateUserDriver *driver READ driver CONSTANT)
    Q_PROPERTY(QStringList requests READ requests NOTIFY requestsChanged)

public:
    explicit UpdateWindowFixture(QObject *parent = nullptr);
    ~UpdateWindowFixture() override;

    UpdateUserDriver *driver() { return m_driver; }
    QStringList requests() const { return m_requests; }

    Q_INVOKABLE void checking() { m_driver->showChecking(); }
    Q_INVOKABLE void upToDate() { m_driver->showUpToDate(); }
    Q_INVOKABLE void found(const QString &version, const QString &notes)
    {
        m_driver->showFound(version, notes);
    }
    Q_INVOKABLE void downloading(const QString &version, double received, double total)
    {
        m_driver->showDownloading(version, qint64(received), qint64(total));
    }
    Q_INVOKABLE void ready(const QString &version, bool installable)
    {
        m_driver->showReady(version, QStringLiteral("Faster search."), installable);
    }
    Q_INVOKABLE void saved(const QString &path) { m_driver->setSavedArchivePath(path); }
    Q_INVOKABLE void installing() { m_driver->setInstalling(true); }
    Q_INVOKABLE void failed(const QString &message) { m_driver->showFailed(message); }

Q_SIGNALS:
    void requestsChanged();

private:
    void record(const QString &request);

    // Deleted a moment after the fixture, so that the view made after it never sees it go first.
    UpdateUserDriver *m_driver = new UpdateUserDriver(QStringLiteral("1.4"));
    QStringList m_requests;
};

// The addresses the views asked the desktop to open, instead of a browser.
class OpenedLinks : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList urls READ urls NOTIFY urlsChanged)
public:
    using QObject::QObject;
    QStringList urls() const { return m_urls; }
    Q_INVOKABLE void clear()
    {
        m_urls.clear();
        Q_EMIT urlsChanged();
    }
public Q_SLOTS:
    void open(const QUrl &url)
    {
        m_urls.append(url.toString());
        Q_EMIT urlsChanged();
    }
Q_SIGNALS:
    void urlsChanged();

private:
    QStringList m_urls;
};

} // namespace vesko::test
