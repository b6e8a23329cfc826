#pragma once

#include "connections/integrations_model.h"
#include "connections_test_support.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace vesko::test {

// One signed-in account with its connections, for the Connectors page's tests: a real store and
// connections model talking to a loopback service that keeps the account's calendar accounts and
// tools as the real one does (defaults, access, targets, disconnects, directories, connects),
// and a browser sign-in that the test answers. Made afresh for each case.
class ConnectorsFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store CONSTANT)
    Q_PROPERTY(vesko::IntegrationsModel *integrations READ integrations CONSTANT)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)
    // Changes and disconnects of these ids answer 500.
    Q_PROPERTY(QStringList failingIds MEMBER m_failingIds)
    // Changes and disconnects wait until releaseChanges().
    Q_PROPERTY(bool holdChanges MEMBER m_holdChanges)
    // List requests are answered with the lists as they are when asked, sent at releaseLists().
    Q_PROPERTY(bool holdLists MEMBER m_holdLists)
    Q_PROPERTY(int signInCount READ signInCount NOTIFY signInStarted)

public:
    explicit ConnectorsFixture(QObject *parent = nullptr);
    ~ConnectorsFixture() override;

    WorkspaceStore *store() const { return m_store.get(); }
    IntegrationsModel *integrations() const { return m_integrations; }
    static QString screenshotDir();
    int signInCount() const { return int(m_webAuth.calls.size()); }

    // The service's lists and configuration.
    Q_INVOKABLE void setAccounts(const QJsonArray &accounts) { m_accounts = accounts; }
    Q_INVOKABLE void setTools(const QJsonArray &tools) { m_tools = tools; }
    Q_INVOKABLE void setProviders(const QJsonObject &providers) { m_providers = providers; }
    Q_INVOKABLE void setToolProviders(const QJsonObject &providers) { m_toolProviders = providers; }
    // A tool's directory: its targets, or failing with `status` when it is not 200.
    Q_INVOKABLE void setDirectory(const QString &toolId, const QJsonArray &targets,
                                  int status = 200);
    // Connecting this provider answers 400 with the code "not_configured".
    Q_INVOKABLE void setNotConfigured(const QString &provider) { m_notConfigured.insert(provider); }
    // Connecting this provider answers 400 with another code.
    Q_INVOKABLE void setRefused(const QString &provider) { m_refused.insert(provider); }
    // The list request answers 500 while set.
    Q_INVOKABLE void setListFails(bool fails) { m_listFails = fails; }
    Q_INVOKABLE void releaseChanges();
    Q_INVOKABLE void releaseLists();
    // Logo images of these marks, in a folder of the fixture that the marks look in.
    Q_INVOKABLE void provideMarkImages(const QStringList &names);

    // The connections as the service keeps them now.
    Q_INVOKABLE QJsonArray serviceAccounts() const { return m_accounts; }
    Q_INVOKABLE QJsonArray serviceTools() const { return m_tools; }
    Q_INVOKABLE QJsonObject serviceTool(const QString &id) const;
    Q_INVOKABLE int requestCount(const QString &method, const QString &path) const;
    Q_INVOKABLE QJsonObject lastBody(const QString &method, const QString &path) const;
    Q_INVOKABLE bool waitForRequests(int count);
    // Loads the lists into the connections model, as the page's first showing does.
    Q_INVOKABLE void load();

    // The browser sign-in: the `index`-th one comes back allowed, denied with an error code, or
    // cancelled.
    Q_INVOKABLE void allowSignIn(int index);
    Q_INVOKABLE void failSignIn(int index, const QString &code);
    Q_INVOKABLE void cancelSignIn(int index);

    FakeService &service() { return m_service; }
    ManualClock &clock() { return m_clock; }

Q_SIGNALS:
    void signInStarted();

private:
    FakeReply answer(const RecordedRequest &request);
    FakeReply change(const RecordedRequest &request, QJsonArray &list, const QString &id,
                     const QString &key);

    QTemporaryDir m_dir;
    FakeService m_service;
    ManualClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<WorkspaceStore> m_store;
    ScriptedWebAuth m_webAuth;
    IntegrationsModel *m_integrations = nullptr;

    QJsonArray m_accounts;
    QJsonArray m_tools;
    QJsonObject m_providers;
    QJsonObject m_toolProviders;
    QHash<QString, std::pair<QJsonArray, int>> m_directories;
    QSet<QString> m_notConfigured;
    QSet<QString> m_refused;
    QStringList m_failingIds;
    bool m_holdChanges = false;
    bool m_listFails = false;
    QList<std::pair<std::shared_ptr<LiveBody>, QByteArray>> m_held;
    bool m_holdLists = false;
    QList<std::pair<std::shared_ptr<LiveBody>, QByteArray>> m_heldLists;
    int m_nextId = 1;
};

} // namespace vesko::test
