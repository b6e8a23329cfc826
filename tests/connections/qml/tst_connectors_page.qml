import QtQuick
import QtTest
import Vesko.Connections
import Vesko.ConnectionsTest
import Vesko.Design
import Vesko.Settings

// The Connectors page rendered by Qt Quick over a real store and connections model, against the
// fixture's loopback service. Each case checks where the effect lands: the service's copy.
Item {
    id: stage
    width: 760
    height: 1400

    Component {
        id: fixtureComponent
        ConnectorsFixture {}
    }

    Component {
        id: pageComponent
        SettingsConnectorsTab {}
    }

    // The settings modal as the window's overlay shows it, with this module's page.
    Component {
        id: modalComponent
        SettingsModal {
            width: 1200
            height: 840
            connectorsPage: Component {
                SettingsConnectorsTab {}
            }
        }
    }

    TestCase {
        name: "ConnectorsPage"
        when: windowShown

        function seed(fixture) {
            fixture.setAccounts([
                { id: "acc-a", provider: "google", email: "ann@example.com", status: "active",
                  isDefault: true, capabilities: { calendar: true } },
                { id: "acc-o", provider: "microsoft", email: "<b>bo</b>@example.com", status: "active",
                  capabilities: { calendar: false } }
            ])
            fixture.setTools([
                { id: "linear-1", provider: "linear", category: "tasks", status: "active",
                  workspace: { name: "<i>Eng</i>" }, isDefault: true, access: "read_write",
                  defaultTarget: { id: "gone", name: "Platform" } },
                { id: "github-1", provider: "github", category: "tasks", status: "active",
                  workspace: { name: "vesko" }, access: "read_write" },
                { id: "slack-1", provider: "slack", category: "chat", status: "active",
                  workspace: { name: "HQ" }, access: "read_only" },
                { id: "wiki-1", provider: "notion", status: "active", workspace: { name: "Wiki" } }
            ])
            fixture.setToolProviders({
                linear: { configured: true }, jira: { configured: true }, slack: { configured: true },
                github: { configured: true, installUrl: "https://github.com/apps/vesko/installations/new" }
            })
            fixture.setDirectory("linear-1", [{ id: "eng", name: "Engineering", detail: "ENG" },
                                              { id: "des", name: "Design" }])
        }

        function openPage(width) {
            const fixture = createTemporaryObject(fixtureComponent, stage)
            seed(fixture)
            const page = createTemporaryObject(pageComponent, stage,
                                               { store: fixture.store, width: width || 700 })
            verify(page)
            tryVerify(() => page.page.loaded, 5000)
            return { fixture: fixture, page: page, model: page.page }
        }

        function save(fixture, item, name) {
            let saved = false
            item.grabToImage(result => { saved = result.saveToFile(fixture.screenshotDir + "/" + name + ".png") })
            tryVerify(() => saved, 5000)
        }

        function find(item, name) {
            const found = findChild(item, name)
            verify(found, "no " + name)
            return found
        }

        function cardOf(page, id) {
            const cards = find(page, "cards")
            for (let i = 0; i < cards.children.length; ++i) {
                const child = cards.children[i]
                if (child.cardId === id)
                    return child
            }
            fail("no card " + id)
        }

        function clickButton(button) {
            verify(button.visible && button.enabled, button.objectName + " is not clickable")
            mouseClick(button)
        }

        function test_tabs_data() {
            return [
                { tag: "browse wide", tab: "browse", width: 700 },
                { tag: "connected wide", tab: "connected", width: 700 },
                { tag: "browse narrow", tab: "browse", width: 480 },
                { tag: "connected narrow", tab: "connected", width: 480 }
            ]
        }

        function test_tabs(data) {
            const t = openPage(data.width)
            t.model.selectTab(data.tab)
            const bar = find(t.page, "tabBar")
            const narrow = data.width < 560
            compare(t.model.narrow, narrow)
            compare(find(bar, "browseTab").height, narrow ? 38 : 34)
            const search = find(t.page, "searchField")
            // Narrow: the search field runs the full width under the title.
            compare(search.width, narrow ? t.page.width : 260)
            compare(find(bar, "connectedTab").Accessible.name, "Connected, 6")
            verify(find(bar, "countBadgeText") instanceof TabularDigitsText)
            compare(find(t.page, "tabContent").Accessible.name, data.tab === "browse" ? "Browse" : "Connected")
            waitForRendering(t.page)
            save(t.fixture, t.page, "connectors-" + data.tag.replace(" ", "-"))
        }

        function test_serviceTextStaysText() {
            const t = openPage()
            t.model.selectTab("connected")
            const outlook = cardOf(t.page, "acc-o")
            const title = find(outlook, "cardTitle")
            compare(title.textFormat, Text.PlainText)
            compare(title.text, "<b>bo</b>@example.com")
            compare(find(outlook, "cardStatus").text, "Calendar access wasn\u2019t granted")
            compare(find(outlook, "cardButton").title, "Reconnect")
            compare(find(cardOf(t.page, "linear-1"), "cardTitle").text, "<i>Eng</i>")
            compare(find(t.page, "unknownAppsNote").text, "Update Vesko to manage one of these apps.")
            const link = find(cardOf(t.page, "github-1"), "installLink")
            verify(link.visible)
            compare(link.url, "https://github.com/apps/vesko/installations/new")
            verify(!find(cardOf(t.page, "linear-1"), "installLink").visible)
            // Read only: the tag and no target picker.
            verify(!find(cardOf(t.page, "slack-1"), "targetPickerLoader").active)
        }

        // The count line keeps its width as a search changes its counts.
        function test_countLineKeepsItsWidth() {
            const t = openPage()
            t.model.selectTab("connected")
            t.model.query = "ann"
            const line = find(t.page, "countLine")
            compare(line.text, "1 of 6")
            const width = line.implicitWidth
            t.model.query = "example"
            compare(line.text, "2 of 6")
            compare(line.implicitWidth, width)
        }

        function test_searchAndClear() {
            const t = openPage()
            t.model.selectTab("connected")
            const field = find(t.page, "searchField")
            const input = find(field, "searchInput")
            verify(!find(field, "clearButton").visible)
            field.focusField()
            keyClick("z")
            keyClick("z")
            compare(t.model.query, "zz")
            verify(find(t.page, "noMatch").visible)
            compare(find(t.page, "noMatchText").text, "Nothing connected matches \u201Czz\u201D.")
            compare(find(t.page, "announcement").Accessible.name, "No connectors match.")
            clickButton(find(field, "clearButton"))
            compare(t.model.query, "")
            verify(input.activeFocus, "the keyboard stays in the field")
            verify(!find(field, "clearButton").visible)

            // Ctrl+F brings the keyboard back to the field from anywhere on the page.
            find(t.page, "tabBar").forceActiveFocus()
            keyClick(Qt.Key_F, Qt.ControlModifier)
            verify(input.activeFocus)
        }

        function test_inTheSettingsModal() {
            const fixture = createTemporaryObject(fixtureComponent, stage)
            seed(fixture)
            fixture.store.settingsTab = "connectors"
            const modal = createTemporaryObject(modalComponent, stage, { store: fixture.store })
            verify(modal)
            const field = findChild(modal, "searchField")
            tryVerify(() => field !== null && findChild(modal, "tabBar").visible, 5000)
            // The search text is the modal's: typed here, kept there, and cleared on a page change.
            field.focusField()
            keyClick("s")
            keyClick("l")
            compare(modal.modal.connectorQuery, "sl")
            compare(findChild(modal, "announcement").Accessible.name, "1 result")
            fixture.store.settingsTab = "account"
            compare(modal.modal.connectorQuery, "")
        }

        function test_tabKeys_data() {
            return [
                { tag: "right from connected", from: "connected", key: Qt.Key_Right, to: "browse" },
                { tag: "left from browse", from: "browse", key: Qt.Key_Left, to: "connected" },
                { tag: "home", from: "connected", key: Qt.Key_Home, to: "browse" },
                { tag: "end", from: "browse", key: Qt.Key_End, to: "connected" }
            ]
        }

        function test_tabKeys(data) {
            const t = openPage()
            t.model.selectTab(data.from)
            const bar = find(t.page, "tabBar")
            find(bar, data.from + "Tab").forceActiveFocus()
            keyClick(data.key)
            compare(t.model.tab, data.to)
            verify(find(bar, data.to + "Tab").activeFocus)
        }

        function test_accessAndTargetReachTheService() {
            const t = openPage()
            t.model.selectTab("connected")
            const linear = cardOf(t.page, "linear-1")
            const loader = find(linear, "targetPickerLoader")
            tryVerify(() => loader.item && findChild(loader.item, "targetCombo").enabled, 5000)
            const combo = findChild(loader.item, "targetCombo")
            compare(combo.count, 4)
            compare(combo.displayText, "Platform")
            compare(combo.textAt(1), "Engineering (ENG)")
            combo.activated(2)
            tryCompare(t.model, "anyBusy", false, 5000)
            compare(t.fixture.serviceTool("linear-1").defaultTarget.id, "des")
            tryCompare(combo, "displayText", "Design")
            combo.activated(0)
            tryVerify(() => t.fixture.serviceTool("linear-1").defaultTarget === null, 5000)
            tryCompare(t.fixture.store, "toastText", "Default cleared")

            const access = find(linear, "accessCombo")
            compare(access.textAt(0), "Read and create")
            access.activated(1)
            tryVerify(() => t.fixture.serviceTool("linear-1").access === "read_only", 5000)
            // Read only now: the target picker goes.
            tryVerify(() => !loader.active)
            compare(find(cardOf(t.page, "slack-1"), "accessCombo").textAt(0), "Read and post")
        }

        function test_disconnectAfterConfirming() {
            const t = openPage()
            t.model.selectTab("connected")
            const github = cardOf(t.page, "github-1")
            const control = find(github, "disconnect")
            clickButton(find(control, "askButton"))
            verify(find(control, "confirmButton").visible)
            compare(find(control, "confirmButton").Accessible.name, "Confirm disconnect GitHub vesko")
            clickButton(find(control, "keepButton"))
            verify(!find(control, "confirmButton").visible)
            compare(t.fixture.serviceTools().length, 4)
            clickButton(find(control, "askButton"))
            waitForRendering(t.page)
            save(t.fixture, t.page, "connectors-confirm")
            clickButton(find(control, "confirmButton"))
            tryCompare(t.fixture.store, "toastText", "GitHub disconnected")
            compare(t.fixture.serviceTools().length, 3)
        }

        function test_failedActionToast() {
            const t = openPage()
            t.fixture.failingIds = ["github-1"]
            t.model.selectTab("connected")
            clickButton(find(cardOf(t.page, "github-1"), "cardButton"))
            tryCompare(t.fixture.store, "toastText", "Couldn\u2019t change that. Try again.")
            verify(t.fixture.store.toastIsError)
            verify(!t.fixture.serviceTool("github-1").isDefault)
            verify(find(cardOf(t.page, "github-1"), "cardButton").enabled)
        }

        function test_connectFromBrowse() {
            const t = openPage()
            t.model.selectTab("browse")
            const rows = find(t.page, "browseContent")
            let slack = null
            for (let i = 0; i < rows.children.length; ++i)
                if (rows.children[i].rowId === "tool:slack")
                    slack = rows.children[i]
            verify(slack)
            const button = find(slack, "connectButton")
            compare(button.Accessible.name, "Add workspace Slack")
            clickButton(button)
            tryCompare(t.fixture, "signInCount", 1, 5000)
            tryCompare(button, "title", "Connecting\u2026")
            t.fixture.allowSignIn(0)
            tryCompare(t.fixture.store, "toastText", "Slack connected", 5000)
            compare(t.fixture.serviceTools().length, 5)
        }

        function test_marks_data() {
            return [
                { tag: "letters without images", images: [], logo: false },
                { tag: "the Slack image", images: ["Slack"], logo: true }
            ]
        }

        function test_marks(data) {
            const fixture = createTemporaryObject(fixtureComponent, stage)
            fixture.provideMarkImages(data.images)
            const slack = createTemporaryObject(markComponent, stage,
                                                { iconAsset: "Slack", letter: "S", badge: Theme.neutral900 })
            const linear = createTemporaryObject(markComponent, stage,
                                                 { iconAsset: "Linear", letter: "L", badge: Theme.neutral900 })
            compare(findChild(slack, "logoTile").visible, data.logo)
            compare(findChild(slack, "letterTile").visible, !data.logo)
            verify(findChild(linear, "letterTile").visible, "only Slack has an image")
            compare(findChild(linear, "letter").text, "L")
            if (data.logo)
                compare(findChild(slack, "logoImage").width, 22)
        }

        Component {
            id: markComponent
            ProviderMark {}
        }

        function test_buttonLook_data() {
            return [
                { tag: "idle", busy: false, enabled: true, opacity: 1 },
                { tag: "disabled", busy: false, enabled: false, opacity: 0.5 },
                { tag: "busy and disabled", busy: true, enabled: false, opacity: 1 }
            ]
        }

        function test_buttonLook(data) {
            const button = createTemporaryObject(buttonComponent, stage,
                                                 { title: "Connect", glyph: "plug", busy: data.busy,
                                                   enabled: data.enabled })
            compare(button.opacity, data.opacity)
            compare(findChild(button, "spinner").visible, data.busy)
            compare(findChild(button, "icon").visible, !data.busy)
        }

        Component {
            id: buttonComponent
            ConnectorButton {}
        }
    }
}
