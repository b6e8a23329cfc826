#include "store/workspace_store.h"

#include "model/json_value.h"
#include "service/service_outcome.h"
#include "service/workspace_api.h"
#include "store/write_turns.h"

#include <memory>
#include <optional>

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
    auto fetching = outcomeOf(m_api->fetchSettings());
    const ServiceOutcome<UserSettings> loaded = co_await std::move(fetching);
    if (!guard)
        co_return;
    if (!loaded.failed()) {
        m_serviceSettings = *loaded.value;
        assignSettings(keepingSettingsInFlight(*loaded.value));
        setSettingsLoaded(true);
        setSettingsError(std::nullopt);
        // Written and applied on every load, so that the computer follows the account.
        storeThemePreference(loaded.value->themePreference);
    } else {
        handleError(loaded.error, true);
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

namespace {

// Copies one setting's value between two copies of the settings.
void copySetting(UserSettings &to, const UserSettings &from, SettingKey key)
{
    switch (key) {
    case SettingKey::displayLanguage:
        to.displayLanguage = from.displayLanguage;
        break;
    case SettingKey::autoSummarise:
        to.autoSummarise = from.autoSummarise;
        break;
    case SettingKey::summarizationLanguage:
        to.summarizationLanguage = from.summarizationLanguage;
        break;
    case SettingKey::summarizationModel:
        to.summarizationModel = from.summarizationModel;
        break;
    case SettingKey::themePreference:
        to.themePreference = from.themePreference;
        break;
    case SettingKey::autoActionItems:
        to.autoActionItems = from.autoActionItems;
        break;
    case SettingKey::voiceIsolationLevel:
        to.voiceIsolationLevel = from.voiceIsolationLevel;
        break;
    case SettingKey::echoCancellation:
        to.echoCancellation = from.echoCancellation;
        break;
    case SettingKey::notifyShareInvites:
        to.notifyShareInvites = from.notifyShareInvites;
        break;
    case SettingKey::notifyTranscriptionReady:
        to.notifyTranscriptionReady = from.notifyTranscriptionReady;
        break;
    }
}

} // namespace

UserSettings WorkspaceStore::keepingSettingsInFlight(UserSettings fromService) const
{
    // What the user set and the service has not answered yet stays on screen; its own answer
    // (or its failure) decides it.
    for (auto it = m_settingWrites.cbegin(); it != m_settingWrites.cend(); ++it) {
        if (it->inFlight > 0)
            copySetting(fromService, m_settings, it.key());
    }
    return fromService;
}

void WorkspaceStore::changeSetting(SettingKey key, const JSONValue &value,
                                   const std::function<void(UserSettings &)> &apply)
{
    // Until the service has answered anything, what shows is what it is taken to hold.
    if (!m_serviceSettings)
        m_serviceSettings = m_settings;
    UserSettings changed = m_settings;
    apply(changed);
    assignSettings(changed);
    const quint64 token = ++m_settingsSaveToken;
    SettingWrites &writes = m_settingWrites[key];
    writes.latest = token;
    writes.latestFailed = false;
    ++writes.inFlight;
    const std::chrono::milliseconds startedAt = m_clock->monotonic();
    setSavingSettingKey(key);
    setSettingsError(std::nullopt);
    m_savedSettingTask.cancel();
    setSavedSettingKey(std::nullopt);
    sendSetting(key, value, token, startedAt);
}

QCoro::Task<> WorkspaceStore::sendSetting(SettingKey key, JSONValue value, quint64 token,
                                          std::chrono::milliseconds startedAt)
{
    QPointer<WorkspaceStore> guard(this);
    // Two writes of one setting sent together may be handled in either order, and the service
    // would keep the older value while the screen shows the newer: each waits for the answer to
    // the one before it. The turn ends with the answer, not after the "saving" second below.
    const auto turn = std::make_shared<WriteTurn>();
    AfterTurn afterPrevious { m_settingTurns.value(key).lock() };
    m_settingTurns.insert(key, turn);
    std::optional<TurnEnd> end;
    end.emplace(turn);
    co_await afterPrevious;
    if (!guard)
        co_return;

    auto updating = outcomeOf(m_api->updateSettings(key, value));
    const ServiceOutcome<UserSettings> updated = co_await std::move(updating);
    end.reset();
    if (!guard)
        co_return;

    SettingWrites &writes = m_settingWrites[key];
    --writes.inFlight;
    // Writes of one setting supersede each other; writes of different settings do not. Only
    // the newest write of this setting may restore it, and restoring it touches no other one.
    const bool newestOfKey = writes.latest == token;

    if (updated.failed()) {
        handleError(updated.error, true);
        if (!newestOfKey)
            co_return;
        writes.latestFailed = true;
        UserSettings restored = m_settings;
        copySetting(restored, *m_serviceSettings, key);
        assignSettings(restored);
        setSettingsError(kSaveSettingFailed);
        if (token == m_settingsSaveToken)
            setSavingSettingKey(std::nullopt);
        showToast(kSaveSettingFailed, false, false);
        co_return;
    }

    const UserSettings &stored = *updated.value;
    m_serviceSettings = stored;
    if (token == m_settingsSaveToken) {
        assignSettings(keepingSettingsInFlight(stored));
    } else if (newestOfKey || writes.latestFailed) {
        // An older write that lands after the newest one of its setting failed is what the
        // service holds now.
        UserSettings shown = m_settings;
        copySetting(shown, stored, key);
        assignSettings(shown);
    }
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
