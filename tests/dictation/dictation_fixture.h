#pragma once

#include "dictation/dictation_controller.h"
#include "dictation/dictation_session_prefetch.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace vesko::test {

using namespace std::chrono_literals;

// Runs the event loop until `done` holds or the time is up. The audio server, the loopback
// services and the recorder's threads take their time on a loaded machine: the default leaves
// them plenty, and costs nothing when they are quick.
inline bool spinUntil(const std::function<bool()> &done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Runs the event loop for a while, whatever happens.
inline void spinFor(std::chrono::milliseconds time)
{
    QDeadlineTimer deadline(time);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The composer text a dictation writes into.
class Composer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        if (m_text == text)
            return;
        m_text = text;
        ++writes;
        Q_EMIT textChanged();
    }
    int writes = 0;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
};

// A signed-in account's store over the loopback fake service, with a manual clock.
class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setRootsForTesting(m_dir.filePath("support"), m_dir.filePath("tmp"));
        defaults = std::make_unique<UserDefaults>(m_dir.filePath("defaults.ini"));
        DictationSessionPrefetch::shared().take(nullptr);
        DictationSessionPrefetch::shared().setClock(&clock);
    }

    void TearDown() override
    {
        DictationSessionPrefetch::shared().take(nullptr);
        DictationSessionPrefetch::shared().setClock(nullptr);
        stores.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    WorkspaceStore *makeStore(const QString &userId = QStringLiteral("u-1"))
    {
        VeskoUser user;
        user.id = userId;
        user.email = QStringLiteral("ada@example.com");
        WorkspaceStore::Environment environment;
        environment.clock = &clock;
        environment.defaults = defaults.get();
        stores.push_back(std::make_unique<WorkspaceStore>(user, QStringLiteral("secret-token"),
                                                          APIConfiguration { service.baseUrl() },
                                                          environment));
        return stores.back().get();
    }

    QString temporaryFolder() const { return m_dir.filePath("tmp"); }

    QTemporaryDir m_dir;
    ManualClock clock;
    std::unique_ptr<UserDefaults> defaults;
    FakeService service;
    std::vector<std::unique_ptr<WorkspaceStore>> stores;
};

} // namespace vesko::test
