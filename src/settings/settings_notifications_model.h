#pragma once

#include "store/workspace_store.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

class UserDefaults;

// Whether the e-mail switches are off limits: until the settings first loaded, while they load,
// and while any setting is being saved.
bool emailSwitchesDisabled(bool settingsLoaded, bool isLoadingSettings, bool isSaving);

// The Notifications page: the two e-mail switches (account settings, written through the store),
// the two meeting-detection switches (this computer's preferences, which the meeting coordinator
// and the tray read and follow at once), the login item (the autostart entry, read back after
// each change) and the store's settings error with its retry.
class SettingsNotificationsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    // Off until the settings have loaded.
    Q_PROPERTY(bool notifyShareInvites READ notifyShareInvites NOTIFY storeStateChanged)
    Q_PROPERTY(bool notifyTranscriptionReady READ notifyTranscriptionReady NOTIFY storeStateChanged)
    Q_PROPERTY(bool emailSwitchesDisabled READ emailSwitchesDisabledValue NOTIFY storeStateChanged)
    Q_PROPERTY(QString settingsError READ settingsError NOTIFY storeStateChanged)
    Q_PROPERTY(bool retryDisabled READ retryDisabled NOTIFY storeStateChanged)
    Q_PROPERTY(
        bool detectMeetings READ detectMeetings WRITE setDetectMeetings NOTIFY defaultsChanged)
    Q_PROPERTY(bool askAboutOtherApps READ askAboutOtherApps WRITE setAskAboutOtherApps NOTIFY
                   defaultsChanged)
    Q_PROPERTY(bool opensAtLogin READ opensAtLogin NOTIFY opensAtLoginChanged)

public:
    static inline const QString kDetectMeetingsKey = QStringLiteral("meetingDetection.enabled");
    static inline const QString kAskAboutOtherAppsKey
        = QStringLiteral("meetingDetection.askAboutOtherApps");

    // The standard defaults unless the caller (a test) gives its own.
    explicit SettingsNotificationsModel(QObject *parent = nullptr);
    explicit SettingsNotificationsModel(UserDefaults *defaults, QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);

    bool notifyShareInvites() const;
    bool notifyTranscriptionReady() const;
    bool emailSwitchesDisabledValue() const;
    QString settingsError() const;
    bool retryDisabled() const;
    bool detectMeetings() const;
    void setDetectMeetings(bool on);
    bool askAboutOtherApps() const;
    void setAskAboutOtherApps(bool on);
    bool opensAtLogin() const { return m_opensAtLogin; }

    Q_INVOKABLE void setNotifyShareInvites(bool on);
    Q_INVOKABLE void setNotifyTranscriptionReady(bool on);
    // Acts on the system at once, then shows what the system reports.
    Q_INVOKABLE void setOpensAtLogin(bool on);
    // Starts a reload of the settings; does not wait for it.
    Q_INVOKABLE void retryLoadSettings();

Q_SIGNALS:
    void storeChanged();
    void storeStateChanged();
    void defaultsChanged();
    void opensAtLoginChanged();

private:
    UserDefaults *m_defaults;
    QPointer<WorkspaceStore> m_store;
    QList<QMetaObject::Connection> m_connections;
    bool m_opensAtLogin = false;
};

} // namespace vesko
