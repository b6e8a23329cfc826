/*
 * Converts the account settings to and from JSON, and each SettingKey to and from its JSON key.
 * fromJson starts from a default-constructed UserSettings and overwrites just the members that
 * have the right type, so the defaults live in the struct's initialisers alone. The keys are
 * spelled out separately in fromJson, toJson and rawValue, and these spellings must stay the same.
 */
#include "model/user_settings.h"

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

// Leaves the field untouched unless the member is a string. A missing key yields an undefined
// value, which fails the test too; an empty string passes it and replaces the default.
void readText(const QJsonObject &object, QLatin1StringView key, QString &field)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        field = value.toString();
}

// There is no conversion: 1 or "true" is not a JSON boolean and leaves the default standing.
void readFlag(const QJsonObject &object, QLatin1StringView key, bool &field)
{
    const QJsonValue value = object.value(key);
    if (value.isBool())
        field = value.toBool();
}

} // namespace

std::optional<UserSettings> UserSettings::fromJson(const QJsonValue &value)
{
    // Null or an array gives none, while an empty object gives a full set of defaults.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    UserSettings settings;
    readText(object, "displayLanguage"_L1, settings.displayLanguage);
    readFlag(object, "autoSummarise"_L1, settings.autoSummarise);
    readText(object, "summarizationLanguage"_L1, settings.summarizationLanguage);
    readText(object, "summarizationModel"_L1, settings.summarizationModel);
    readText(object, "themePreference"_L1, settings.themePreference);
    readFlag(object, "autoActionItems"_L1, settings.autoActionItems);
    readFlag(object, "voiceProfileEnrolled"_L1, settings.voiceProfileEnrolled);
    readText(object, "voiceIsolationLevel"_L1, settings.voiceIsolationLevel);
    readFlag(object, "echoCancellation"_L1, settings.echoCancellation);
    readFlag(object, "notifyShareInvites"_L1, settings.notifyShareInvites);
    readFlag(object, "notifyTranscriptionReady"_L1, settings.notifyTranscriptionReady);
    return settings;
}

QJsonObject UserSettings::toJson() const
{
    // QJsonObject does not keep insertion order, so the order of these entries has no effect on
    // the result.
    return QJsonObject {
        { "displayLanguage"_L1, displayLanguage },
        { "autoSummarise"_L1, autoSummarise },
        { "summarizationLanguage"_L1, summarizationLanguage },
        { "summarizationModel"_L1, summarizationModel },
        { "themePreference"_L1, themePreference },
        { "autoActionItems"_L1, autoActionItems },
        { "voiceProfileEnrolled"_L1, voiceProfileEnrolled },
        { "voiceIsolationLevel"_L1, voiceIsolationLevel },
        { "echoCancellation"_L1, echoCancellation },
        { "notifyShareInvites"_L1, notifyShareInvites },
        { "notifyTranscriptionReady"_L1, notifyTranscriptionReady },
    };
}

QString rawValue(SettingKey key)
{
    switch (key) {
    case SettingKey::displayLanguage:
        return u"displayLanguage"_s;
    case SettingKey::autoSummarise:
        return u"autoSummarise"_s;
    case SettingKey::summarizationLanguage:
        return u"summarizationLanguage"_s;
    case SettingKey::summarizationModel:
        return u"summarizationModel"_s;
    case SettingKey::themePreference:
        return u"themePreference"_s;
    case SettingKey::autoActionItems:
        return u"autoActionItems"_s;
    case SettingKey::voiceIsolationLevel:
        return u"voiceIsolationLevel"_s;
    case SettingKey::echoCancellation:
        return u"echoCancellation"_s;
    case SettingKey::notifyShareInvites:
        return u"notifyShareInvites"_s;
    case SettingKey::notifyTranscriptionReady:
        return u"notifyTranscriptionReady"_s;
    }
    // An enumerator listed in allSettingKeys but not handled above would end here, and
    // settingKeyFromRawValue would then match it to empty text.
    return {};
}

std::optional<SettingKey> settingKeyFromRawValue(QStringView raw)
{
    for (SettingKey key : allSettingKeys) {
        if (raw == rawValue(key))
            return key;
    }
    return std::nullopt;
}

} // namespace vesko
