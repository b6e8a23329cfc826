#pragma once

#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace vesko::test {

// One signed-in account for a settings view test, made afresh for each case: a real store
// talking to a loopback fake service that keeps the account's settings and voice profile and
// answers the account's deletion, in folders of the fixture's own.
class SettingsFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store CONSTANT)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)
    // Saves of settings fail (500) while set.
    Q_PROPERTY(bool failSaves MEMBER m_failSaves)
    // Uploads of the voice sample fail (500) while set.
    Q_PROPERTY(bool failUploads MEMBER m_failUploads)
    // The account's deletion waits for ever while set.
    Q_PROPERTY(bool stallDeletion MEMBER m_stallDeletion)
    Q_PROPERTY(int accountDeletions READ accountDeletions NOTIFY accountDeleted)

public:
    explicit SettingsFixture(QObject *parent = nullptr);
    ~SettingsFixture() override;

    WorkspaceStore *store() const { return m_store.get(); }
    static QString screenshotDir();
    int accountDeletions() const { return m_accountDeletions; }

    // Requests the service received to `method` `path`.
    Q_INVOKABLE int requestCount(const QString &method, const QString &path) const;
    // The JSON body of the last of them (empty when none).
    Q_INVOKABLE QJsonObject lastBody(const QString &method, const QString &path) const;
    // The account's settings as the service keeps them.
    Q_INVOKABLE QJsonObject serviceSettings() const { return m_settings; }
    Q_INVOKABLE void loadSettings();

Q_SIGNALS:
    void accountDeleted();

private:
    QTemporaryDir m_dir;
    FakeService m_service;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<WorkspaceStore> m_store;
    QJsonObject m_settings;
    bool m_enrolled = false;
    bool m_failSaves = false;
    bool m_failUploads = false;
    bool m_stallDeletion = false;
    int m_accountDeletions = 0;
};

} // namespace vesko::test
