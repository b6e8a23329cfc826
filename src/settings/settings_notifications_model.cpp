/*
 * Joins three sources behind the Notifications page's switches: account settings in the
 * WorkspaceStore, this computer's UserDefaults, and the system's login item. Store and defaults
 * are read afresh by each getter, and their change signals tell the views to read again; only the
 * login state is cached. Setters write to the source and leave the notification to come back from
 * there, except for the login item, which is read back and announced directly.
 */
#include "settings/settings_notifications_model.h"

#include "platform/login_item.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"

namespace vesko {

bool emailSwitchesDisabled(bool settingsLoaded, bool isLoadingSettings, bool isSaving)
{
    return !settingsLoaded || isLoadingSettings || isSaving;
}

// A null defaults pointer makes the other constructor take the standard ones.
SettingsNotificationsModel::SettingsNotificationsModel(QObject *parent)
    : SettingsNotificationsModel(nullptr, parent)
{
}

// The defaults are held by plain pointer and not owned, so they must outlive this model. The login
// state is read once here and again only in setOpensAtLogin.
SettingsNotificationsModel::SettingsNotificationsModel(UserDefaults *defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults ? defaults : UserDefaults::standard())
    , m_opensAtLogin(isOpenAtLogin())
{
    // The tray's "Detect Meetings" writes the same key; both follow every write.
    connect(m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == kDetectMeetingsKey || key == kAskAboutOtherAppsKey)
            Q_EMIT defaultsChanged();
    });
}

void SettingsNotificationsModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_store = store;
    if (m_store) {
        // The loop needs all these signals to have the same signature, or the list's type could
        // not be deduced. One shared storeStateChanged serves them all, since a single change can
        // affect several properties.
        for (auto signal :
             { &WorkspaceStore::settingsChanged, &WorkspaceStore::settingsLoadedChanged,
               &WorkspaceStore::isLoadingSettingsChanged, &WorkspaceStore::savingSettingKeyChanged,
               &WorkspaceStore::settingsErrorChanged })
            m_connections << connect(m_store, signal, this,
                                     &SettingsNotificationsModel::storeStateChanged);
    }
    Q_EMIT storeChanged();
    Q_EMIT storeStateChanged();
}

// Reads as off before the settings load, whatever the store's initial value is; the switch is
// disabled during that time.
bool SettingsNotificationsModel::notifyShareInvites() const
{
    return m_store && m_store->settingsLoaded() && m_store->settings().notifyShareInvites;
}

bool SettingsNotificationsModel::notifyTranscriptionReady() const
{
    return m_store && m_store->settingsLoaded() && m_store->settings().notifyTranscriptionReady;
}

bool SettingsNotificationsModel::emailSwitchesDisabledValue() const
{
    if (!m_store)
        return true;
    return emailSwitchesDisabled(m_store->settingsLoaded(), m_store->isLoadingSettings(),
                                 m_store->savingSettingKey().has_value());
}

QString SettingsNotificationsModel::settingsError() const
{
    return m_store ? m_store->settingsError().value_or(QString()) : QString();
}

// Unlike the e-mail switches, this ignores whether settings have loaded: after a failed first load
// they have not, and retry must still be possible.
bool SettingsNotificationsModel::retryDisabled() const
{
    return !m_store || m_store->isLoadingSettings() || m_store->savingSettingKey().has_value();
}

bool SettingsNotificationsModel::detectMeetings() const
{
    // Stored as text in the INI file: read typed, so that "false" is off.
    return m_defaults->boolValue(kDetectMeetingsKey, true);
}

// No signal here: the write comes back through valueChanged, which emits defaultsChanged.
void SettingsNotificationsModel::setDetectMeetings(bool on)
{
    m_defaults->setValue(kDetectMeetingsKey, on);
}

bool SettingsNotificationsModel::askAboutOtherApps() const
{
    return m_defaults->boolValue(kAskAboutOtherAppsKey, true);
}

void SettingsNotificationsModel::setAskAboutOtherApps(bool on)
{
    m_defaults->setValue(kAskAboutOtherAppsKey, on);
}

// Keeps no local copy, so the switch shows the new value only once the store's settings hold it.
void SettingsNotificationsModel::setNotifyShareInvites(bool on)
{
    if (m_store)
        m_store->setSetting(SettingKey::notifyShareInvites, on);
}

void SettingsNotificationsModel::setNotifyTranscriptionReady(bool on)
{
    if (m_store)
        m_store->setSetting(SettingKey::notifyTranscriptionReady, on);
}

void SettingsNotificationsModel::setOpensAtLogin(bool on)
{
    setOpenAtLogin(on);
    // Emitted even when unchanged: a switch that flipped goes back to what the system says.
    m_opensAtLogin = isOpenAtLogin();
    Q_EMIT opensAtLoginChanged();
}

void SettingsNotificationsModel::retryLoadSettings()
{
    if (m_store)
        m_store->requestLoadSettings();
}

} // namespace vesko
