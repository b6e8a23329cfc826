import QtQuick
import QtTest
import Vesko.Design
import Vesko.Settings
import Vesko.SettingsTest

// The pages over a real store: what each control writes (checked at the service), what shows
// before the settings load and after a refused save, and the Account page's texts.
Item {
    id: root
    width: 760
    height: 1000

    Component {
        id: fixtureComponent
        SettingsFixture {}
    }
    Component {
        id: preferences
        SettingsPreferencesTab { width: 680 }
    }
    Component {
        id: personalization
        SettingsPersonalizationTab { width: 680 }
    }
    Component {
        id: voice
        SettingsVoiceTab { width: 680 }
    }
    Component {
        id: notifications
        SettingsNotificationsTab { width: 680 }
    }
    Component {
        id: account
        SettingsAccountTab { width: 680 }
    }

    TestCase {
        name: "SettingsPages"
        when: windowShown

        function make(component) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const page = createTemporaryObject(component, root, { store: fixture.store })
            waitForRendering(page)
            return { fixture: fixture, page: page }
        }

        function choose(page, selectName, label) {
            const select = findChild(page, selectName)
            mouseClick(findChild(select, "selectTrigger"))
            tryVerify(() => findChild(select, "selectMenu") !== null)
            const options = select.model
            for (let i = 0; i < options.count; ++i) {
                if (options.options[i].label === label) {
                    options.activeIndex = i
                    keyClick(Qt.Key_Return)
                    return
                }
            }
            fail("no option " + label)
        }

        function test_selectsWriteTheirSetting_data() {
            return [
                { tag: "display language", page: preferences, select: "displayLanguageSelect",
                  label: "Deutsch", key: "displayLanguage", value: "de" },
                { tag: "summarisation language", page: preferences,
                  select: "summarizationLanguageSelect", label: "Japanese (日本語)",
                  key: "summarizationLanguage", value: "ja" },
                { tag: "model", page: preferences, select: "summarizationModelSelect",
                  label: "OpenAI GPT-4o", key: "summarizationModel", value: "openai/gpt-4o" },
                { tag: "voice isolation", page: voice, select: "voiceIsolationSelect",
                  label: "Studio (Quiet room)", key: "voiceIsolationLevel", value: "studio" },
                { tag: "the chosen option again", page: voice, select: "voiceIsolationSelect",
                  label: "Aggressive (Coffee shops & street)", key: "voiceIsolationLevel",
                  value: "aggressive" }
            ]
        }

        function test_selectsWriteTheirSetting(data) {
            const made = make(data.page)
            choose(made.page, data.select, data.label)
            tryVerify(() => made.fixture.requestCount("PATCH", "/api/user/settings") === 1)
            const body = made.fixture.lastBody("PATCH", "/api/user/settings")
            compare(Object.keys(body).length, 1)
            compare(body[data.key], data.value)
            compare(findChild(findChild(made.page, data.select), "selectLabel").text, data.label)
        }

        function test_switchesWriteTheirSetting_data() {
            return [
                { tag: "auto-summarise", page: preferences, name: "autoSummariseSwitch", key: "autoSummarise" },
                { tag: "action items", page: personalization, name: "autoActionItemsSwitch", key: "autoActionItems" },
                { tag: "echo cancellation", page: voice, name: "echoCancellationSwitch", key: "echoCancellation" }
            ]
        }

        function test_switchesWriteTheirSetting(data) {
            const made = make(data.page)
            const control = findChild(made.page, data.name)
            verify(control.isOn)
            mouseClick(control)
            verify(!control.isOn, "at once")
            tryVerify(() => made.fixture.requestCount("PATCH", "/api/user/settings") === 1)
            compare(made.fixture.lastBody("PATCH", "/api/user/settings")[data.key], false)
            tryVerify(() => made.fixture.serviceSettings()[data.key] === false)
        }

        function test_aRefusedSaveFlipsBack() {
            const made = make(voice)
            made.fixture.failSaves = true
            const control = findChild(made.page, "echoCancellationSwitch")
            mouseClick(control)
            verify(!control.isOn)
            tryVerify(() => control.isOn, 5000, "the store put the old value back")
            compare(made.fixture.store.settingsError, "Could not save setting. Please try again.")
        }

        function test_themeCards() {
            const made = make(preferences)
            verify(findChild(made.page, "themeCard_auto").isSelected)
            compare(findChild(made.page, "themeCaption").text,
                    "Follows your device's appearance, switching with it automatically.")
            mouseClick(findChild(made.page, "themeCard_dark"))
            verify(findChild(made.page, "themeCard_dark").isSelected)
            compare(findChild(findChild(made.page, "themeCard_dark"), "themeName").text, "✓ Dark")
            compare(findChild(made.page, "themeCaption").text, "Easier on the eyes in low light.")
            verify(Theme.dark, "the window follows at once")
            tryVerify(() => made.fixture.serviceSettings().themePreference === "dark")
            mouseClick(findChild(made.page, "themeCard_auto"))
            verify(!Theme.dark || Theme.preference === "auto")
        }

        function test_voiceProfileRowLeadsToItsPage() {
            const made = make(preferences)
            compare(findChild(made.page, "voiceProfileButton").title, "+ Add your voice profile")
            made.fixture.store.setVoiceProfileEnrolled(true)
            compare(findChild(made.page, "voiceProfileButton").title, "Manage Voice Profile")
            mouseClick(findChild(made.page, "voiceProfileButton"))
            compare(made.fixture.store.settingsTab, "voice")
            compare(made.fixture.requestCount("PATCH", "/api/user/settings"), 0)
        }

        function test_dictionaryChangesNothing() {
            const made = make(personalization)
            compare(findChild(made.page, "dictionaryButton").title, "Edit Dictionary (4 terms)")
            mouseClick(findChild(made.page, "dictionaryButton"))
            wait(100)
            compare(made.fixture.requestCount("PATCH", "/api/user/settings"), 0)
        }

        function test_emailSwitchesWaitForTheSettings() {
            const made = make(notifications)
            const invites = findChild(made.page, "shareInvitesSwitch")
            const ready = findChild(made.page, "transcriptionReadySwitch")
            verify(!invites.isOn && invites.disabled, "off and disabled before the settings load")
            mouseClick(invites)
            verify(!invites.isOn)
            made.fixture.loadSettings()
            tryVerify(() => invites.isOn && !invites.disabled)
            mouseClick(ready)
            verify(!ready.isOn)
            verify(invites.disabled, "both wait while one saves")
            tryVerify(() => !invites.disabled, 4000)
            compare(made.fixture.serviceSettings().notifyTranscriptionReady, false)
            compare(made.fixture.serviceSettings().notifyShareInvites, true)
        }

        function test_errorBannerAndRetry() {
            const made = make(notifications)
            made.fixture.failSaves = true
            made.fixture.loadSettings()
            tryVerify(() => !findChild(made.page, "shareInvitesSwitch").disabled)
            verify(!findChild(made.page, "errorBanner").visible)
            mouseClick(findChild(made.page, "shareInvitesSwitch"))
            tryVerify(() => findChild(made.page, "errorBanner").visible, 5000)
            compare(findChild(made.page, "errorText").text, "Could not save setting. Please try again.")
            compare(findChild(made.page, "errorText").textFormat, Text.PlainText)
            verify(findChild(made.page, "shareInvitesSwitch").isOn, "flipped back")
            // The message and "Retry" stand on one baseline, the message's first line's.
            const text = findChild(made.page, "errorText")
            const retry = findChild(made.page, "retryButton")
            fuzzyCompare(text.mapToItem(made.page, 0, text.baselineOffset).y,
                         retry.mapToItem(made.page, 0, retry.baselineOffset).y, 0.5)
            verify(retry.mapToItem(made.page, 0, 0).x >= text.mapToItem(made.page, text.width, 0).x)
            mouseClick(findChild(made.page, "retryButton"))
            tryVerify(() => !findChild(made.page, "errorBanner").visible, 5000)
        }

        function test_detectionSwitches() {
            const made = make(notifications)
            const detect = findChild(made.page, "detectMeetingsSwitch")
            const others = findChild(made.page, "askAboutOtherAppsSwitch")
            verify(detect.isOn && others.isOn, "on when nothing is stored")
            mouseClick(detect)
            verify(!detect.isOn)
            verify(others.disabled)
            verify(others.isOn, "keeps its own value while disabled")
            mouseClick(detect)
            verify(!others.disabled && others.isOn)
        }

        function test_account() {
            const made = make(account)
            compare(findChild(findChild(made.page, "emailItem"), "infoValue").text, "ada@example.com")
            compare(findChild(findChild(made.page, "nameItem"), "infoValue").text, "Ada Lovelace")
            compare(findChild(findChild(made.page, "nameItem"), "infoValue").textFormat, Text.PlainText)
            mouseClick(findChild(made.page, "deleteAccountButton"))
            verify(made.fixture.store.isDeleteAccountOpen)
        }
    }
}
