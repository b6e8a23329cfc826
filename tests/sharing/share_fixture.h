#pragma once

#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "sharing/share_modal_model.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace vesko::test {

// A share modal for a view test: a real store over a loopback fake service holding one note of
// the signed-in user with two invited addresses (one of them holding markup), selected and open
// in the share modal. The service answers sharing requests with the state they ask for.
class ShareFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store CONSTANT)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    explicit ShareFixture(QObject *parent = nullptr);
    ~ShareFixture() override;

    WorkspaceStore *store() const { return m_store.get(); }
    static QString screenshotDir();

    Q_INVOKABLE vesko::ShareModalModel *newModal();
    // The bodies of the sharing requests the service received, as compact JSON.
    Q_INVOKABLE QStringList shareRequests() const;

private:
    QTemporaryDir m_dir;
    FakeService m_service;
    ManualClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<WorkspaceStore> m_store;
    QStringList m_invited;
};

} // namespace vesko::test
