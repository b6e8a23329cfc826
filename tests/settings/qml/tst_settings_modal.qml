import QtQuick
import QtTest
import Vesko.Connections
import Vesko.Design
import Vesko.Settings
import Vesko.SettingsTest
import Vesko.Update

// The settings modal over a real store: each page (written as a picture under the build tree),
// the sidebar, the ways of closing and the Escape rules, and the save indicator. The Connectors
// and About pages are the real ones, given to the modal as the window's overlay gives them.
Item {
    id: root
    width: 1180
    height: 800

    Component {
        id: fixtureComponent
        SettingsFixture {}
    }

    Component {
        id: updaterComponent
        UpdaterFixture {}
    }

    Component {
        id: modalComponent
        SettingsModal {
            id: modal
            property UpdaterFixture updates
            width: root.width
            height: root.height
            connectorsPage: Component {
                SettingsConnectorsTab {}
            }
            aboutPage: Component {
                SettingsAboutTab {
                    updater: modal.updates.updater
                }
            }
        }
    }

    // Without the pages of the later modules.
    Component {
        id: bareModalComponent
        SettingsModal {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "SettingsModal"
        when: windowShown

        function make(tab) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const updates = createTemporaryObject(updaterComponent, root)
            fixture.store.settingsTab = tab || "account"
            fixture.store.isSettingsOpen = true
            const modal = createTemporaryObject(modalComponent, root,
                                                { store: fixture.store, updates: updates })
            modal.forceActiveFocus()
            waitForRendering(modal)
            return { fixture: fixture, modal: modal }
        }

        function shoot(made, name) {
            wait(Theme.motion(300))
            waitForRendering(made.modal)
            grabImage(made.modal).save(made.fixture.screenshotDir + "/settings-" + name + ".png")
        }

        function pageTitle(modal) {
            return findChild(findChild(modal, "pageLoader").item, "titleLabel").text
        }

        // Each page under its title in the settings' heading style, and something only that
        // page shows: the Connectors page its search, the About page the running version.
        function test_pages_data() {
            return [
                { tag: "account", title: "Account" },
                { tag: "preferences", title: "Preferences" },
                { tag: "personalization", title: "Personalization" },
                { tag: "voice", title: "Voice Profile & Biometrics" },
                { tag: "notifications", title: "Notifications" },
                { tag: "connectors", title: "Connectors", shows: "searchField" },
                { tag: "about", title: "About Vesko", shows: "versionText", text: "Version 1.4" }
            ]
        }

        function test_pages(data) {
            const made = make(data.tag)
            compare(pageTitle(made.modal), data.title)
            for (const tab of ["account", "preferences", "personalization", "voice",
                               "notifications", "connectors", "about"])
                compare(findChild(made.modal, "nav_" + tab).Accessible.selected, tab === data.tag)
            if (data.shows) {
                const shown = findChild(findChild(made.modal, "pageLoader").item, data.shows)
                verify(shown && shown.visible, data.shows + " on the page")
                if (data.text)
                    compare(shown.text, data.text)
            }
            shoot(made, data.tag)
        }

        // A page another module gives is never promised by a stand-in: without it the pane is
        // empty under its entry.
        function test_aMissingPageLeavesThePaneEmpty_data() {
            return [{ tag: "connectors" }, { tag: "about" }]
        }

        function test_aMissingPageLeavesThePaneEmpty(data) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            fixture.store.settingsTab = data.tag
            fixture.store.isSettingsOpen = true
            const modal = createTemporaryObject(bareModalComponent, root, { store: fixture.store })
            verify(findChild(modal, "nav_" + data.tag).Accessible.selected)
            compare(findChild(modal, "pageLoader").item, null)
        }

        function lightness(color) {
            return Qt.darker(color, 1).hslLightness
        }

        // In the dark appearance the card and its sidebar are dark grounds with light text on
        // them, the chosen theme card is Dark, and its caption says so.
        function test_dark() {
            Theme.preference = "dark"
            const made = make("preferences")
            made.fixture.store.setStringSetting("themePreference", "dark")
            verify(Theme.dark)
            const card = findChild(made.modal, "cardFill")
            const sidebar = findChild(made.modal, "sidebarFill")
            verify(Qt.colorEqual(card.color, Theme.surface))
            verify(Qt.colorEqual(sidebar.color, Theme.surfaceSidebar))
            verify(lightness(card.color) < 0.2, "a dark card: " + card.color)
            verify(lightness(sidebar.color) < 0.2, "a dark sidebar: " + sidebar.color)
            verify(!Qt.colorEqual(card.color, sidebar.color), "the sidebar stands apart from the page")
            const title = findChild(findChild(made.modal, "pageLoader").item, "titleLabel")
            compare(title.text, "Preferences")
            verify(lightness(title.color) > 0.7, "light text on it: " + title.color)
            const entry = findChild(findChild(made.modal, "nav_preferences"), "navTitle")
            verify(lightness(entry.color) > 0.7, "the chosen entry reads light: " + entry.color)
            tryCompare(findChild(made.modal, "themeCard_dark").Accessible, "checked", true)
            compare(findChild(made.modal, "themeCard_light").Accessible.checked, false)
            compare(findChild(made.modal, "themeCard_auto").Accessible.checked, false)
            compare(findChild(made.modal, "themeCaption").text, "Easier on the eyes in low light.")
            shoot(made, "preferences-dark")
            Theme.preference = "auto"
        }

        function test_sidebarChangesThePage() {
            const made = make("account")
            mouseClick(findChild(made.modal, "nav_notifications"))
            compare(made.fixture.store.settingsTab, "notifications")
            compare(pageTitle(made.modal), "Notifications")
            mouseClick(findChild(made.modal, "versionFooter"))
            compare(made.fixture.store.settingsTab, "about")
            verify(findChild(made.modal, "versionLabel").text.startsWith("Vesko 0."))
            verify(findChild(made.modal, "versionLabel") instanceof TabularDigitsText)
        }

        function test_closing_data() {
            return [
                { tag: "close button", how: "button" },
                { tag: "backdrop", how: "backdrop" },
                { tag: "Escape", how: "escape" }
            ]
        }

        function test_closing(data) {
            const made = make("preferences")
            if (data.how === "button")
                mouseClick(findChild(made.modal, "closeButton"))
            else if (data.how === "backdrop")
                mouseClick(made.modal, 5, 5)
            else
                keyClick(Qt.Key_Escape)
            verify(!made.fixture.store.isSettingsOpen)
            compare(made.fixture.store.settingsTab, "preferences")
        }

        // What holds Escape back: an open select closes alone; the palette above and the
        // delete-account dialog take it; the Connectors search is cleared first.
        function test_escapeRules_data() {
            return [
                { tag: "select", setup: "select", open: true },
                { tag: "search palette", setup: "search", open: true },
                { tag: "covered by another overlay", setup: "covered", open: true },
                { tag: "delete dialog", setup: "dialog", open: true },
                { tag: "connectors search", setup: "query", open: true }
            ]
        }

        function test_escapeRules(data) {
            const made = make(data.setup === "select" ? "preferences"
                              : data.setup === "query" ? "connectors" : "account")
            const store = made.fixture.store
            if (data.setup === "select") {
                const select = findChild(made.modal, "displayLanguageSelect")
                mouseClick(findChild(select, "selectTrigger"))
                verify(select.isOpen)
                keyClick(Qt.Key_Escape)
                verify(!select.isOpen)
            } else if (data.setup === "search") {
                store.isSearchOpen = true
                keyClick(Qt.Key_Escape)
            } else if (data.setup === "covered") {
                made.modal.covered = true
                keyClick(Qt.Key_Escape)
            } else if (data.setup === "dialog") {
                store.isDeleteAccountOpen = true
                tryVerify(() => findChild(made.modal, "deleteAccountDialog") !== null)
                keyClick(Qt.Key_Escape)
                verify(!store.isDeleteAccountOpen)
            } else {
                made.modal.modal.connectorQuery = "slack"
                keyClick(Qt.Key_Escape)
                compare(made.modal.modal.connectorQuery, "")
            }
            compare(store.isSettingsOpen, data.open)
            if (data.setup !== "search" && data.setup !== "covered") {
                keyClick(Qt.Key_Escape)
                verify(!store.isSettingsOpen, "the next Escape closes the modal")
            }
        }

        function test_saveIndicator() {
            const made = make("personalization")
            wait(Theme.motion(300)) // the card's entrance scales it
            verify(!findChild(made.modal, "saveIndicator").visible)
            const closeX = findChild(made.modal, "closeButton").mapToItem(made.modal, 0, 0).x
            mouseClick(findChild(made.modal, "autoActionItemsSwitch"))
            const indicator = findChild(made.modal, "saveIndicator")
            verify(indicator.visible)
            compare(findChild(indicator, "saveLabel").text, "Saving")
            tryCompare(findChild(indicator, "saveLabel"), "text", "Saved", 3000)
            tryVerify(() => !indicator.visible, 4000)
            compare(findChild(made.modal, "closeButton").mapToItem(made.modal, 0, 0).x, closeX)
            compare(made.fixture.serviceSettings().autoActionItems, false)
        }

        function test_updateDot() {
            const made = make("account")
            verify(!findChild(made.modal, "footerDot").visible)
            made.modal.updateAvailable = true
            verify(findChild(findChild(made.modal, "nav_about"), "updateDot").visible)
            verify(findChild(made.modal, "footerDot").visible)
            verify(!findChild(findChild(made.modal, "nav_voice"), "updateDot").visible)
            compare(made.fixture.store.settingsTab, "account")
        }
    }
}
