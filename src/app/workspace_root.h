#pragma once

#include "app/workspace_commands.h"
#include "recording/meeting_coordinator.h"
#include "signin/authentication_store.h"
#include "store/workspace_store.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vesko {

class RecordingStore;

// One signed-in account on screen. When it is complete it creates the account's store for the
// user and session token the authentication store holds at that moment, gives the store its
// sign-out and account-deleted callbacks, publishes it to the window's commands and starts it.
// The store's first toast is the authentication store's notice of a sign-in the keyring did not
// keep, when there is one; it stays until dismissed.
// It also attaches the store to the meeting coordinator, which then uploads recordings that an
// earlier run left unsent. When it goes, it withdraws the store from the commands and detaches it
// from the coordinator (withdrawing a meeting prompt on screen); a store that still has an edit
// to write is kept until that save has finished.
class WorkspaceRoot : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(AuthenticationStore *authentication READ authentication WRITE setAuthentication
                   NOTIFY authenticationChanged)
    Q_PROPERTY(WorkspaceCommands *commands READ commands WRITE setCommands NOTIFY commandsChanged)
    Q_PROPERTY(MeetingCoordinator *meetings READ meetings WRITE setMeetings NOTIFY meetingsChanged)
    Q_PROPERTY(WorkspaceStore *store READ store NOTIFY storeChanged)
    // Where the store finds the service; empty for the application's configured one. Read when
    // the root is complete.
    Q_PROPERTY(QUrl serviceUrl READ serviceUrl WRITE setServiceUrl NOTIFY serviceUrlChanged)

public:
    explicit WorkspaceRoot(QObject *parent = nullptr);
    ~WorkspaceRoot() override;

    AuthenticationStore *authentication() const { return m_authentication; }
    void setAuthentication(AuthenticationStore *authentication);
    WorkspaceCommands *commands() const { return m_commands; }
    void setCommands(WorkspaceCommands *commands);
    // Where the store finds the service; the application's configured one unless set before the
    // root is complete.
    void setConfiguration(APIConfiguration configuration)
    {
        m_configuration = std::move(configuration);
    }
    QUrl serviceUrl() const { return m_configuration ? m_configuration->baseURL : QUrl(); }
    void setServiceUrl(const QUrl &url);

    MeetingCoordinator *meetings() const { return m_meetings; }
    void setMeetings(MeetingCoordinator *meetings);
    WorkspaceStore *store() const { return m_store.get(); }

    void classBegin() override { }
    void componentComplete() override;

    // The callbacks given to the store; exposed so that their order of steps can be tested.
    static void signOutRequested(QPointer<WorkspaceStore> store,
                                 QPointer<AuthenticationStore> authentication, bool expired);
    static void accountDeleted(QPointer<WorkspaceStore> store,
                               QPointer<AuthenticationStore> authentication, QString userId,
                               std::shared_ptr<RecordingStore> recordings,
                               QPointer<MeetingCoordinator> meetings = nullptr);

Q_SIGNALS:
    void authenticationChanged();
    void commandsChanged();
    void meetingsChanged();
    void storeChanged();
    void serviceUrlChanged();

private:
    struct StoreRelease
    {
        void operator()(WorkspaceStore *store) const;
    };

    void makeStore();

    QPointer<AuthenticationStore> m_authentication;
    QPointer<WorkspaceCommands> m_commands;
    QPointer<MeetingCoordinator> m_meetings;
    std::optional<APIConfiguration> m_configuration;
    std::unique_ptr<WorkspaceStore, StoreRelease> m_store;
};

} // namespace vesko
