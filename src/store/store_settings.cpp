#include "store/workspace_store.h"

#include "model/json_value.h"
#include "service/workspace_api.h"

namespace vesko {

namespace {

const QString kSaveSettingFailed = QStringLiteral("Could not save setting. Please try again.");
const QString kLoadSettingsFailed
    = QStringLiteral("Could not load account settings. Please try again.");
constexpr std::chrono::milliseconds kMinimumSavingTime { 1000 };
constexpr std::chrono::milliseconds kSavedIndicatorTime { 2000 };

} // namespace

QCoro::Task<> WorkspaceStore::loadSettings()
{
    QPointer<WorkspaceStore> guard(this);
    setIsLoadingSettings(true);
    std::optional<UserSettings> loaded;
    std::exception_ptr failure;
    try {
        auto awaited = m_api->fetchSettings();
        loaded = co_await std::move(awaited);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (loaded) {
        assignSettings(*loaded);
        setSettingsLoaded(true);
        setSettingsError(std::nullopt);
        // Written and applied on every load, so that the computer follows the account.
        storeThemePreference(loaded->themePreference);
    } else {
        handleError(failure, true);
        setSettingsError(kLoadSettingsFailed);
    }
    setIsLoadingSettings(false);
}

void WorkspaceStore::requestLoadSettings()
{
    [](QPointer<WorkspaceStore> store) -> QCoro::Task<> {
        if (store) {
            auto awaited = store->loadSettings();
            co_await std::move(awaited);
        }
    }(this);
}

void WorkspaceStore::setSetting(SettingKey key, bool boolValue)
{
    changeSetting(key, JSONValue::boolean(boolValue), [key, boolValue](UserSettings &settings) {
        switch (key) {
        case SettingKey::autoSummarise:
            settings.autoSummarise = boolValue;
            break;
        case SettingKey::autoActionItems:
            settings.autoActionItems = boolValue;
            break;
        case SettingKey::echoCancellation:
            settings.echoCancellation = boolValue;
            break;
        case SettingKey::notifyShareInvites:
            settings.notifyShareInvites = boolValue;
            break;
        case SettingKey::notifyTranscriptionReady:
            settings.notifyTranscriptionReady = boolValue;
            break;
        default:
            break;
        }
    });
}

void WorkspaceStore::setSetting(SettingKey key, const QString &stringValue)
{
    changeSetting(key, JSONValue::string(stringValue), [key, stringValue](UserSettings &settings) {
        switch (key) {
        case SettingKey::displayLanguage:
            settings.displayLanguage = stringValue;
            break;
        case SettingKey::summarizationLanguage:
            settings.summarizationLanguage = stringValue;
            break;
        case SettingKey::summarizationModel:
            settings.summarizationModel = stringValue;
            break;
        case SettingKey::themePreference:
            settings.themePreference = stringValue;
            break;
        case SettingKey::voiceIsolationLevel:
            settings.voiceIsolationLevel = stringValue;
            break;
        default:
            break;
        }
    });
}

void WorkspaceStore::setVoiceProfileEnrolled(bool enrolled)
{
    UserSettings changed = m_settings;
    changed.voiceProfileEnrolled = enrolled;
    assignSettings(changed);
}

namespace {

bool isBoolSetting(SettingKey key)
{
    switch (key) {
    case SettingKey::autoSummarise:
    case SettingKey::autoActionItems:
    case SettingKey::echoCancellation:
    case SettingKey::notifyShareInvites:
    case SettingKey::notifyTranscriptionReady:
        return true;
    default:
        return false;
    }
}

} // namespace

bool WorkspaceStore::setBoolSetting(const QString &key, bool value)
{
    const std::optional<SettingKey> setting = settingKeyFromRawValue(key);
    if (!setting || !isBoolSetting(*setting))
        return false;
    setSetting(*setting, value);
    return true;
}

bool WorkspaceStore::setStringSetting(const QString &key, const QString &value)
{
    const std::optional<SettingKey> setting = settingKeyFromRawValue(key);
    if (!setting || isBoolSetting(*setting))
        return false;
    setSetting(*setting, value);
    return true;
}

QVariant WorkspaceStore::settingValue(const QString &key) const
{
    return m_settings.toJson().value(key).toVariant();
}

void WorkspaceStore::changeSetting(SettingKey key, const JSONValue &value,
                                   const std::function<void(UserSettings &)> &apply)
{
    const UserSettings previous = m_settings;
    UserSettings changed = m_settings;
    apply(changed);
    assignSettings(changed);
    const quint64 token = ++m_settingsSaveToken;
    const std::chrono::milliseconds startedAt = m_clock->monotonic();
    setSavingSettingKey(key);
    setSettingsError(std::nullopt);
    m_savedSettingTask.cancel();
    setSavedSettingKey(std::nullopt);
    sendSetting(key, value, token, startedAt, previous);
}

QCoro::Task<> WorkspaceStore::sendSetting(SettingKey key, JSONValue value, quint64 token,
                                          std::chrono::milliseconds startedAt,
                                          UserSettings previous)
{
    QPointer<WorkspaceStore> guard(this);
    std::optional<UserSettings> stored;
    std::exception_ptr failure;
    try {
        auto awaited = m_api->updateSettings(key, value);
        stored = co_await std::move(awaited);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;

    if (!stored) {
        handleError(failure, true);
        if (token != m_settingsSaveToken)
            co_return;
        assignSettings(previous);
        setSettingsError(kSaveSettingFailed);
        setSavingSettingKey(std::nullopt);
        showToast(kSaveSettingFailed, false, false);
        co_return;
    }

    if (token == m_settingsSaveToken)
        assignSettings(*stored);
    // The indicator shows "saving" for at least a second, so that a quick save is still seen.
    const std::chrono::milliseconds elapsed = m_clock->monotonic() - startedAt;
    if (elapsed < kMinimumSavingTime) {
        // Teardown wakes this wait, so a store closed within that second leaves no coroutine
        // waiting on a timer that may never fire.
        Clock &clock = *m_clock;
        const CancellationToken closing = m_syncCancel.token();
        const bool waited = co_await sleep(clock, kMinimumSavingTime - elapsed, closing);
        if (!waited || !guard)
            co_return;
    }
    if (token != m_settingsSaveToken)
        co_return;
    setSavingSettingKey(std::nullopt);
    setSavedSettingKey(key);
    m_savedSettingTask.start([this, guard](CancellationToken cancel) -> QCoro::Task<> {
        const bool waited = co_await sleep(*m_clock, kSavedIndicatorTime, cancel);
        if (waited && alive(guard, cancel))
            setSavedSettingKey(std::nullopt);
    });
}

} // namespace vesko
