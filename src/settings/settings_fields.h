#pragma once

#include "model/user_settings.h"
#include "store/workspace_store.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Which theme card is chosen for a stored theme string: "light" and "dark" as they are, any
// other text (including "auto" and the empty string) "auto".
QString selectedTheme(const QString &themePreference);
// The line under the theme cards.
QString themeCaption(const QString &theme);
// The Preferences page's voice-profile row: its description and its button.
QString voiceProfileRowDescription(bool enrolled);
QString voiceProfileRowButton(bool enrolled);

// The account's settings as the settings pages show them, read from the workspace store on
// every change, and the writers through which every control hands a change to the store. The
// pages keep no copy of a setting: a failed save that the store takes back shows here at once.
class SettingsFields : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString displayLanguage READ displayLanguage NOTIFY settingsChanged)
    Q_PROPERTY(bool autoSummarise READ autoSummarise NOTIFY settingsChanged)
    Q_PROPERTY(QString summarizationLanguage READ summarizationLanguage NOTIFY settingsChanged)
    Q_PROPERTY(QString summarizationModel READ summarizationModel NOTIFY settingsChanged)
    Q_PROPERTY(QString themePreference READ themePreference NOTIFY settingsChanged)
    Q_PROPERTY(bool autoActionItems READ autoActionItems NOTIFY settingsChanged)
    Q_PROPERTY(bool voiceProfileEnrolled READ voiceProfileEnrolled NOTIFY settingsChanged)
    Q_PROPERTY(QString voiceIsolationLevel READ voiceIsolationLevel NOTIFY settingsChanged)
    Q_PROPERTY(bool echoCancellation READ echoCancellation NOTIFY settingsChanged)
    Q_PROPERTY(QString selectedTheme READ selectedThemeValue NOTIFY settingsChanged)
    Q_PROPERTY(QString themeCaption READ themeCaptionValue NOTIFY settingsChanged)
    Q_PROPERTY(QString voiceProfileDescription READ voiceProfileDescription NOTIFY settingsChanged)
    Q_PROPERTY(QString voiceProfileButton READ voiceProfileButton NOTIFY settingsChanged)

public:
    explicit SettingsFields(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);

    QString displayLanguage() const { return settings().displayLanguage; }
    bool autoSummarise() const { return settings().autoSummarise; }
    QString summarizationLanguage() const { return settings().summarizationLanguage; }
    QString summarizationModel() const { return settings().summarizationModel; }
    QString themePreference() const { return settings().themePreference; }
    bool autoActionItems() const { return settings().autoActionItems; }
    bool voiceProfileEnrolled() const { return settings().voiceProfileEnrolled; }
    QString voiceIsolationLevel() const { return settings().voiceIsolationLevel; }
    bool echoCancellation() const { return settings().echoCancellation; }
    QString selectedThemeValue() const { return selectedTheme(settings().themePreference); }
    QString themeCaptionValue() const { return themeCaption(selectedThemeValue()); }
    QString voiceProfileDescription() const
    {
        return voiceProfileRowDescription(settings().voiceProfileEnrolled);
    }
    QString voiceProfileButton() const
    {
        return voiceProfileRowButton(settings().voiceProfileEnrolled);
    }

    // A switch's change, by the setting's JSON key: always sent, also when nothing changed.
    Q_INVOKABLE void setBool(const QString &key, bool value);
    // A select's choice, by the setting's JSON key: sent also when it is the current value.
    Q_INVOKABLE void setString(const QString &key, const QString &value);
    // A theme card: "auto", "light" or "dark".
    Q_INVOKABLE void setThemePreference(const QString &theme);
    // The voice-profile buttons lead to the Voice Profile page.
    Q_INVOKABLE void openVoiceProfilePage();

Q_SIGNALS:
    void storeChanged();
    void settingsChanged();

private:
    const UserSettings &settings() const;

    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_connection;
};

} // namespace vesko
