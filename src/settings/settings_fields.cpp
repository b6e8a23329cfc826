/*
 * Carries settings between the workspace store and the settings pages. Reads go through
 * settings(), writes go straight to the store, and the store's change signal is forwarded so that
 * bindings read again. With no store, reads give default values and writes are dropped.
 */
#include "settings/settings_fields.h"

#include "store/workspace_store.h"

namespace vesko {

QString selectedTheme(const QString &themePreference)
{
    if (themePreference == QLatin1String("light") || themePreference == QLatin1String("dark"))
        return themePreference;
    return QStringLiteral("auto");
}

QString themeCaption(const QString &theme)
{
    if (theme == QLatin1String("light"))
        return QStringLiteral("Crisp and bright, like paper.");
    if (theme == QLatin1String("dark"))
        return QStringLiteral("Easier on the eyes in low light.");
    return QStringLiteral("Follows your device's appearance, switching with it automatically.");
}

QString voiceProfileRowDescription(bool enrolled)
{
    return enrolled
        ? QStringLiteral("Active · Vesko labels you as “You” in new recordings")
        : QStringLiteral(
            "Record a short sample so Vesko can label you automatically in transcripts");
}

QString voiceProfileRowButton(bool enrolled)
{
    return enrolled ? QStringLiteral("Manage Voice Profile")
                    : QStringLiteral("+ Add your voice profile");
}

SettingsFields::SettingsFields(QObject *parent)
    : QObject(parent)
{
}

void SettingsFields::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    // Keeps a replaced store from announcing its changes through this object.
    disconnect(m_connection);
    m_store = store;
    if (m_store)
        m_connection = connect(m_store, &WorkspaceStore::settingsChanged, this,
                               &SettingsFields::settingsChanged);
    Q_EMIT storeChanged();
    // The new store's values may differ from the old one's, and the setting properties listen only
    // to this signal.
    Q_EMIT settingsChanged();
}

const UserSettings &SettingsFields::settings() const
{
    // Returned by reference, so the fallback has to outlive the call; a static does.
    static const UserSettings defaults;
    return m_store ? m_store->settings() : defaults;
}

void SettingsFields::setBool(const QString &key, bool value)
{
    if (m_store)
        m_store->setBoolSetting(key, value);
}

void SettingsFields::setString(const QString &key, const QString &value)
{
    if (m_store)
        m_store->setStringSetting(key, value);
}

void SettingsFields::setThemePreference(const QString &theme)
{
    // Normalised first, so only three values can reach the store: "dark" stays "dark", while
    // "sepia" is saved as "auto".
    if (m_store)
        m_store->setSetting(SettingKey::themePreference, selectedTheme(theme));
}

void SettingsFields::openVoiceProfilePage()
{
    if (m_store)
        m_store->setSettingsTab(WorkspaceStore::SettingsTab::voice);
}

} // namespace vesko
