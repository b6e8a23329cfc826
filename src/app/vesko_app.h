#pragma once

#include "app/workspace_commands.h"
#include "recording/meeting_coordinator.h"
#include "signin/authentication_store.h"
#include "update/software_updater.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QJSEngine;
class QMenu;
class QQmlEngine;
class QQuickWindow;
class QSystemTrayIcon;

namespace vesko {

class MeetingMenuBarLabel;
class MeetingMenuBarMenu;
class MeetingTrayMenu;
class UserDefaults;

// The application: prepares fonts and appearance before any window exists, keeps the objects
// that live as long as the process (each made on first use), the main window's commands and the
// tray icon that stands in for the menu-bar item. The process keeps running with the window
// closed only while a tray is there to bring the window back.
class VeskoApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(AuthenticationStore *authentication READ authentication CONSTANT)
    Q_PROPERTY(SoftwareUpdater *updater READ updater CONSTANT)
    Q_PROPERTY(MeetingCoordinator *meetings READ meetings CONSTANT)
    Q_PROPERTY(WorkspaceCommands *commands READ commands CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    // Whether the process outlives a closed window (a tray icon can bring it back).
    Q_PROPERTY(bool keepsRunningWithoutWindow READ keepsRunningWithoutWindow CONSTANT)
    Q_PROPERTY(QString copyright READ copyright CONSTANT)

public:
    // Runs the start-up steps: registers the fonts, then applies the stored theme.
    explicit VeskoApp(UserDefaults *defaults, QObject *parent = nullptr);
    ~VeskoApp() override;

    static VeskoApp *instance();
    static VeskoApp *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    AuthenticationStore *authentication();
    // The second of the long-lived objects: checks, downloads and installs updates.
    SoftwareUpdater *updater();
    MeetingCoordinator *meetings();
    WorkspaceCommands *commands() const { return m_commands.get(); }
    QString version() const;
    bool keepsRunningWithoutWindow() const { return m_tray != nullptr; }
    QString copyright() const;

    // The main window, once QML made it: the tray reopens it.
    void attachWindow(QQuickWindow *window);
    // Meeting detection runs from launch, signed in or not, tray or not: the tray label's duties
    // (the way to open the window, the coordinator's activation, the first-launch login item, the
    // signed-in user kept in step with the sign-in phase) run here.
    void startMeetingDetection();
    static void followSignInPhase(MeetingCoordinator *coordinator,
                                  AuthenticationStore *authentication);
    Q_INVOKABLE void showMainWindow();
    // Quits, unless an upload runs: then the window asks first (quitConfirmationRequested).
    Q_INVOKABLE void quit();
    Q_INVOKABLE void quitAnyway();
    // Whether quitting now would cut an upload short.
    Q_INVOKABLE bool quitNeedsConfirmation() const;

Q_SIGNALS:
    void quitConfirmationRequested();

private:
    void installTray();
    void attachTrayMenu();
    void updateTrayIcon();

    UserDefaults *m_defaults;
    std::unique_ptr<AuthenticationStore> m_authentication;
    std::unique_ptr<SoftwareUpdater> m_updater;
    std::unique_ptr<MeetingCoordinator> m_meetings;
    std::unique_ptr<WorkspaceCommands> m_commands;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<MeetingMenuBarLabel> m_menuBarLabel;
    std::unique_ptr<MeetingMenuBarMenu> m_menuBarMenu;
    std::unique_ptr<QMenu> m_trayMenu;
    std::unique_ptr<MeetingTrayMenu> m_trayMenuRows;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};

} // namespace vesko
