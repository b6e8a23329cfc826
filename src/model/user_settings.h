#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace vesko {

// The account's settings as the service keeps them. Read leniently: a member that is missing,
// null or of another JSON type takes its default, so an old or partial record never breaks the
// settings screens.
struct UserSettings
{
    QString displayLanguage = QStringLiteral("default");
    bool autoSummarise = true;
    QString summarizationLanguage = QStringLiteral("auto");
    QString summarizationModel = QStringLiteral("google/gemini-2.5-flash");
    QString themePreference = QStringLiteral("auto");
    bool autoActionItems = true;
    bool voiceProfileEnrolled = false;
    QString voiceIsolationLevel = QStringLiteral("aggressive");
    bool echoCancellation = true;
    bool notifyShareInvites = true;
    bool notifyTranscriptionReady = true;

    // Fails only for a value that is not an object. Members it does not know are dropped.
    static std::optional<UserSettings> fromJson(const QJsonValue &value);
    // All eleven members, every time.
    QJsonObject toJson() const;

    friend bool operator==(const UserSettings &, const UserSettings &) = default;
};

// A setting the user changes on its own; its raw value is the member's JSON key.
enum class SettingKey {
    displayLanguage,
    autoSummarise,
    summarizationLanguage,
    summarizationModel,
    themePreference,
    autoActionItems,
    voiceIsolationLevel,
    echoCancellation,
    notifyShareInvites,
    notifyTranscriptionReady,
};

inline constexpr SettingKey allSettingKeys[] = {
    SettingKey::displayLanguage,       SettingKey::autoSummarise,
    SettingKey::summarizationLanguage, SettingKey::summarizationModel,
    SettingKey::themePreference,       SettingKey::autoActionItems,
    SettingKey::voiceIsolationLevel,   SettingKey::echoCancellation,
    SettingKey::notifyShareInvites,    SettingKey::notifyTranscriptionReady,
};

QString rawValue(SettingKey key);
// Exact, case-sensitive; "voiceProfileEnrolled" is not a setting of its own.
std::optional<SettingKey> settingKeyFromRawValue(QStringView raw);

inline size_t qHash(SettingKey key, size_t seed = 0)
{
    return qHash(rawValue(key), seed);
}

} // namespace vesko
