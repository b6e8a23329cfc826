import QtQuick
import QtTest
import Vesko.Design
import Vesko.Update
import UpdateTestFixture

Item {
    id: stage
    width: 640
    height: 720

    TestCase {
        id: testCase
        name: "SettingsAboutTab"
        when: windowShown

        Component {
            id: fixtureComponent
            UpdaterFixture {}
        }
        Component {
            id: devFixtureComponent
            UpdaterFixture { developmentBuild: true }
        }
        Component {
            id: pageComponent
            SettingsAboutTab {
                width: 600
                height: 700
            }
        }

        function makePage(fixture) {
            return createTemporaryObject(pageComponent, stage, { updater: fixture.updater })
        }

        function visibleChild(item, name) {
            const found = findChild(item, name)
            return found && found.visible ? found : null
        }

        function test_status_data() {
            return [
                { tag: "development build", dev: true, arrange: f => f.setLastCheck(300),
                  pill: "Development build", detail: null, button: null },
                { tag: "never checked", arrange: f => {}, pill: "Not checked yet", detail: null,
                  button: "Check now" },
                { tag: "checked in an earlier run", arrange: f => f.setLastCheck(86400 + 60),
                  pill: "Up to date", detail: "Checked yesterday", button: "Check now" },
                { tag: "checking", arrange: f => f.updater.checkNow(), pill: "Checking for updates…",
                  detail: null, button: "Check now", disabled: true },
                { tag: "up to date", arrange: f => f.notFound(), pill: "Up to date",
                  detail: "Checked now", button: "Check now" },
                { tag: "available", arrange: f => f.found("2.0"), pill: "Update available",
                  detail: "Install Vesko 2.0", button: "Download & install", icon: "download" },
                { tag: "ready", arrange: f => f.installOnQuit("2.0"), pill: "Update available",
                  detail: "Install Vesko 2.0", button: "Restart to update", icon: "rotateCcw" },
                { tag: "failed", arrange: f => f.failCheck("The update server answered with an error (503)."),
                  pill: "Couldn’t check for updates",
                  detail: "The update server answered with an error (503).", button: "Try again" },
                { tag: "failed without a message", arrange: f => f.failCheck(""),
                  pill: "Couldn’t check for updates", detail: "", button: "Try again" },
            ]
        }

        function test_status(data) {
            const fixture = createTemporaryObject(data.dev ? devFixtureComponent : fixtureComponent, testCase)
            data.arrange(fixture)
            const page = makePage(fixture)
            compare(findChild(page, "pillText").text, data.pill)
            compare(findChild(page, "pillText").textFormat, Text.PlainText)
            compare(findChild(page, "pillSpinner").visible, data.tag === "checking")
            compare(findChild(page, "pillCheck").visible, data.pill === "Up to date")
            const detail = visibleChild(page, "statusDetail")
            if (data.detail === null) {
                verify(!detail)
            } else {
                verify(detail)
                compare(detail.text, data.detail)
                compare(detail.textFormat, Text.PlainText)
            }
            const secondary = visibleChild(page, "secondaryAction")
            const primary = visibleChild(page, "primaryAction")
            if (data.button === null) {
                verify(!secondary && !primary)
            } else if (data.icon) {
                verify(primary && !secondary)
                compare(primary.title, data.button)
                compare(findChild(primary, "primaryIcon").name, data.icon)
            } else {
                verify(secondary && !primary)
                compare(secondary.title, data.button)
                compare(secondary.Accessible.name, data.button)
                compare(secondary.enabled, !data.disabled)
                // The settings' button draws its face at half strength while disabled.
                compare(secondary.contentItem.children[0].opacity, data.disabled ? 0.5 : 1)
            }
            compare(visibleChild(page, "checksRow") !== null, !data.dev)
            compare(visibleChild(page, "downloadsRow") !== null, !data.dev)
            compare(visibleChild(page, "developmentRow") !== null, !!data.dev)
            compare(findChild(page, "productName").text, "Vesko for Linux")
            compare(findChild(page, "versionText").text, "Version 1.4")
        }

        function test_buttons_act_on_the_updater() {
            const fixture = createTemporaryObject(fixtureComponent, testCase)
            const page = makePage(fixture)
            mouseClick(visibleChild(page, "secondaryAction"))
            compare(fixture.informationChecks, 1)
            compare(fixture.updater.statusKind, SoftwareUpdater.Checking)
            // While checking, "Check now" ignores clicks.
            mouseClick(findChild(page, "secondaryAction"))
            compare(fixture.informationChecks, 1)

            fixture.installOnQuit("2.0")
            mouseClick(visibleChild(page, "primaryAction"))
            compare(fixture.installNowCalls, 1)
        }

        function test_switches_show_what_the_updater_publishes() {
            const fixture = createTemporaryObject(fixtureComponent, testCase)
            const page = makePage(fixture)
            const checks = findChild(page, "checksSwitch")
            const downloads = findChild(page, "downloadsSwitch")
            compare(checks.isOn, true)
            compare(downloads.isOn, false)
            compare(checks.Accessible.name, "Check for updates automatically")

            // Still usable while a check runs.
            fixture.updater.checkNow()
            mouseClick(downloads)
            compare(fixture.updater.automaticallyDownloads, true)
            compare(downloads.isOn, true)

            // Checks off: both off, and downloads cannot be turned on.
            mouseClick(checks)
            compare(fixture.updater.automaticallyChecks, false)
            compare(downloads.isOn, false)
            compare(downloads.disabled, true)
            mouseClick(downloads)
            compare(fixture.updater.automaticallyDownloads, false)

            // Checks on again: downloads usable, its value unchanged.
            mouseClick(checks)
            compare(downloads.disabled, false)
            compare(downloads.isOn, false)

            // An engine that refuses: the switch goes back.
            fixture.setRefusesDownloads(true)
            mouseClick(downloads)
            compare(fixture.updater.automaticallyDownloads, false)
            compare(downloads.isOn, false)
        }

        function test_checked_time_ages_while_the_page_is_open() {
            const fixture = createTemporaryObject(fixtureComponent, testCase)
            fixture.notFound()
            fixture.advance(59 * 1000)
            const page = makePage(fixture)
            compare(findChild(page, "statusDetail").text, "Checked 59 seconds ago")
            fixture.advance(30 * 1000)
            compare(findChild(page, "statusDetail").text, "Checked 1 minute ago")
        }

        // The version stands in digits of one width and can be selected, to be copied.
        function test_version_can_be_selected() {
            const fixture = createTemporaryObject(fixtureComponent, testCase)
            const page = makePage(fixture)
            waitForRendering(page)
            const version = findChild(page, "versionText")
            verify(version instanceof TabularDigitsText)
            const edit = findChild(version, "digitsEdit")
            mouseDrag(edit, 1, edit.height / 2, version.width + 10, 0)
            compare(edit.selectedText, "Version 1.4")
        }

        function test_development_build_explains_itself() {
            const fixture = createTemporaryObject(devFixtureComponent, testCase)
            const page = makePage(fixture)
            const row = findChild(page, "developmentRow")
            compare(findChild(row, "rowTitle").text, "Automatic updates")
            compare(findChild(row, "rowDescription").text,
                    "This is a development build. Vesko downloaded from vesko.ai keeps itself up to date.")
        }

        function test_footer_opens_its_links() {
            const fixture = createTemporaryObject(fixtureComponent, testCase)
            const page = makePage(fixture)
            OpenedLinks.clear()
            compare(findChild(page, "websiteLink").title, "vesko.ai")
            mouseClick(findChild(page, "websiteLink"))
            mouseClick(findChild(page, "privacyLink"))
            mouseClick(findChild(page, "termsLink"))
            compare(OpenedLinks.urls, ["https://vesko.ai", "https://vesko.ai/privacy", "https://vesko.ai/terms"])
            compare(findChild(page, "copyright").textFormat, Text.PlainText)
            verify(findChild(page, "copyright").text.length > 0)
        }
    }
}
