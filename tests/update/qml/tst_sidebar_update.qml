import QtQuick
import QtTest
import Vesko.Design
import Vesko.Update
import UpdateTestFixture

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        id: testCase
        name: "SidebarUpdate"
        when: windowShown

        Component {
            id: fixtureComponent
            UpdaterFixture {}
        }
        Component {
            id: cardComponent
            SidebarUpdateNotice { width: 238 }
        }
        Component {
            id: stripComponent
            SidebarUpdateStripButton { x: 10; y: 10 }
        }

        function setUp(notice) {
            const fixture = createTemporaryObject(fixtureComponent, testCase)
            if (notice === "available")
                fixture.leaveToApplication("2.0", false)
            else if (notice === "ready")
                fixture.installOnQuit("2.0")
            const card = createTemporaryObject(cardComponent, stage, { updater: fixture.updater })
            const strip = createTemporaryObject(stripComponent, stage, { updater: fixture.updater, y: 200 })
            return { fixture: fixture, card: card, strip: strip }
        }

        function test_texts_data() {
            return [
                { tag: "available", notice: "available", button: "Download & install", icon: "download",
                  name: "Download and install Vesko 2.0", strip: "Download update",
                  tip: "Click to download and install Vesko 2.0" },
                { tag: "ready", notice: "ready", button: "Restart to update", icon: "rotateCcw",
                  name: "Restart Vesko to install version 2.0", strip: "Restart to update",
                  tip: "Click to restart and install Vesko 2.0" },
            ]
        }

        function test_texts(data) {
            const s = setUp(data.notice)
            verify(s.card.visible && s.strip.visible)
            compare(findChild(s.card, "noticeTitle").text, "Update available")
            compare(findChild(s.card, "noticeSubtitle").text, "Install Vesko 2.0")
            compare(findChild(s.card, "installLabel").text, data.button)
            compare(findChild(s.card, "installIcon").name, data.icon)
            compare(findChild(s.card, "noticeInstall").Accessible.name, data.name)
            compare(findChild(s.card, "dismissNotice").Accessible.name, "Remind me later")
            compare(s.strip.Accessible.name, data.strip)
            compare(s.strip.tooltipTitle, "Update available")
            compare(s.strip.tooltipBadge, "2.0")
            compare(s.strip.tooltipDescription, data.tip)
        }

        function test_nothing_without_a_notice() {
            const s = setUp("none")
            verify(!s.card.visible)
            compare(s.card.implicitHeight, 0)
            verify(!s.strip.visible)
        }

        function test_restart_shows_progress_and_ignores_more_clicks() {
            const s = setUp("ready")
            const button = findChild(s.card, "noticeInstall")
            mouseClick(button)
            compare(s.fixture.installNowCalls, 1)
            compare(findChild(s.card, "installLabel").text, "Restarting…")
            verify(findChild(s.card, "installSpinner").visible)
            verify(!findChild(s.card, "installIcon").visible)
            mouseClick(button)
            compare(s.fixture.installNowCalls, 1)
        }

        function test_a_failed_install_gives_the_button_back() {
            const s = setUp("ready")
            const button = findChild(s.card, "noticeInstall")
            mouseClick(button)
            compare(findChild(s.card, "installLabel").text, "Restarting…")
            s.fixture.installFailed("Vesko can’t update itself here.")
            compare(findChild(s.card, "installLabel").text, "Restart to update")
            verify(!findChild(s.card, "installSpinner").visible)
            mouseClick(button)
            compare(s.fixture.installNowCalls, 2)
        }

        function test_download_and_install_opens_the_window_without_restarting() {
            const s = setUp("available")
            mouseClick(findChild(s.card, "noticeInstall"))
            compare(s.fixture.windowChecks, 1)
            compare(findChild(s.card, "installLabel").text, "Download & install")
            mouseClick(s.strip)
            compare(s.fixture.windowChecks, 2)
        }

        function test_dismiss_hides_card_and_strip_and_keeps_the_status() {
            const s = setUp("ready")
            mouseClick(findChild(s.card, "dismissNotice"))
            verify(!s.fixture.updater.hasNotice)
            verify(!s.card.visible)
            verify(!s.strip.visible)
            compare(s.fixture.updater.statusKind, SoftwareUpdater.ReadyToInstall)
        }

        function test_hovering_the_strip_emphasizes_its_glyph() {
            const s = setUp("available")
            const tile = findChild(s.strip, "glyphTile")
            mouseMove(s.strip, 200, 200)
            compare(tile.color, Theme.surface)
            mouseMove(s.strip, s.strip.width / 2, s.strip.height / 2)
            tryCompare(tile, "color", Theme.neutral100)
            compare(tile.border.color, Theme.neutral300)
            tryCompare(findChild(s.strip, "sideTooltip"), "opacity", 1)
        }
    }
}
