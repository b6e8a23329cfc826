#pragma once

#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "signin/authentication_store.h"
#include "support/fake_service.h"

#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace vesko::test {

// What the view tests drive: a real authentication store talking to a loopback fake service,
// on a clock the test moves. Each reset() starts from a fresh store and fresh routes.
class SignInTestbed : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::AuthenticationStore *store READ store NOTIFY storeChanged)
    Q_PROPERTY(QUrl serverUrl READ serverUrl NOTIFY storeChanged)

public:
    explicit SignInTestbed(QObject *parent = nullptr);
    ~SignInTestbed() override;

    AuthenticationStore *store() const { return m_store.get(); }
    QUrl serverUrl() const { return m_server->baseUrl(); }

    // A new store; with `googleConfigured`, Google sign-in is offered but its browser never
    // answers, so the store stays busy with it.
    Q_INVOKABLE void reset(bool googleConfigured = false);
    Q_INVOKABLE void reply(const QString &method, const QString &path, int status,
                           const QJsonObject &body);
    // The request is taken and never answered.
    Q_INVOKABLE void stall(const QString &method, const QString &path);
    Q_INVOKABLE int requestCount(const QString &path) const;
    Q_INVOKABLE QJsonObject lastBody(const QString &path) const;
    Q_INVOKABLE void advance(int milliseconds);
    // Sends a code to the address so that the store waits for it.
    Q_INVOKABLE void arriveAtCodeStep(const QString &email);

Q_SIGNALS:
    void storeChanged();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FakeService> m_server;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<AuthenticationStore> m_store;
    int m_generation = 0;
};

} // namespace vesko::test
