import QtQuick
import QtTest
import Vesko.App
import Vesko.Design
import AppTestFixture

Item {
    id: root
    width: 400
    height: 840

    Component {
        id: fixtureComponent
        WorkspaceFixture {}
    }
    Component {
        id: stackComponent
        OverlayStack {}
    }
    Component {
        id: modelComponent
        WorkspaceViewModel {}
    }
    Component {
        id: sidebarComponent
        ExpandedSidebar {
            width: 270
            height: 840
        }
    }

    TestCase {
        name: "ExpandedSidebar"
        when: windowShown

        // Views go before the fixtures they show: a store never disappears under its view.
        property var views: []

        function makeView(component, properties) {
            const view = createTemporaryObject(component, root, properties)
            views.push(view)
            return view
        }

        function cleanup() {
            while (views.length > 0)
                { const view = views.pop(); if (view) view.destroy() }
        }

        function makeSidebar(user, reduceMotion) {
            const fixture = createTemporaryObject(fixtureComponent, root, user || {})
            const overlays = createTemporaryObject(stackComponent, root, { store: fixture.store })
            const viewModel = createTemporaryObject(modelComponent, root, { store: fixture.store })
            const properties = { store: fixture.store, overlays: overlays, viewModel: viewModel }
            if (reduceMotion !== undefined)
                properties.reduceMotion = reduceMotion
            const sidebar = makeView(sidebarComponent, properties)
            waitForRendering(sidebar)
            return { store: fixture.store, overlays: overlays, sidebar: sidebar }
        }

        function navItems(sidebar) {
            const found = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.tab !== undefined && child.iconName !== undefined)
                        found.push(child)
                    walk(child)
                }
            }
            walk(sidebar)
            return found
        }

        function test_theTabsMarkTheOneOnScreen_data() {
            return [
                { tag: "notes", tab: "notes", active: 0 },
                { tag: "actions", tab: "actions", active: 1 },
                { tag: "ask", tab: "ask", active: 2 }
            ]
        }

        function test_theTabsMarkTheOneOnScreen(data) {
            const made = makeSidebar()
            made.store.workspaceTab = data.tab
            const items = navItems(made.sidebar)
            compare(items.length, 3)
            compare(items.map(item => item.Accessible.name), ["Notes", "Action Items", "Ask Vesko"])
            for (let i = 0; i < 3; ++i) {
                compare(items[i].active, i === data.active)
                compare(items[i].Accessible.selected, i === data.active)
            }
        }

        function test_aTabIsChosenByClickOrKeyboard_data() {
            return [
                { tag: "click", how: "click" },
                { tag: "space", how: "space" },
                { tag: "return", how: "return" }
            ]
        }

        function test_aTabIsChosenByClickOrKeyboard(data) {
            const made = makeSidebar()
            const ask = navItems(made.sidebar)[2]
            if (data.how === "click") {
                mouseClick(ask)
            } else {
                ask.forceActiveFocus(Qt.TabFocusReason)
                keyClick(data.how === "space" ? Qt.Key_Space : Qt.Key_Return)
            }
            compare(made.store.workspaceTab, "ask")
        }

        function test_theAccountRowOpensAndClosesTheMenu() {
            const made = makeSidebar()
            const row = findChild(made.sidebar, "accountRow")
            compare(row.Accessible.name, "Ada Lovelace")
            compare(row.Accessible.description, "Account options (Settings, Sign out)")
            mouseClick(row)
            verify(made.overlays.accountMenuOpen)
            compare(row.z, 100)
            const email = findChild(made.sidebar, "popupEmail")
            tryVerify(() => email !== null && email.text === "ada@example.com")
            mouseClick(row)
            verify(!made.overlays.accountMenuOpen)
            compare(row.z, 0)
        }

        // The row's help shows as the kit's hover help after the pointer rests on it, in plain
        // text, and stands back while the menu is open.
        function test_theAccountRowHasHoverHelp() {
            const made = makeSidebar()
            const row = findChild(made.sidebar, "accountRow")
            const help = findChild(made.sidebar, "accountHelp")
            verify(help, "the account row has hover help")
            compare(help.helpText, "Account options (Settings, Sign out)")
            compare(help.contentItem.textFormat, Text.PlainText)
            verify(!help.visible)

            mouseMove(row, row.width / 2, row.height / 2)
            tryVerify(() => help.visible, 3000, "the help shows after a rest")
            mouseClick(row)
            verify(made.overlays.accountMenuOpen)
            tryVerify(() => !help.visible, 3000, "the open menu takes the help's place")
            mouseClick(row)
            verify(!made.overlays.accountMenuOpen)
            mouseMove(root, root.width - 2, 2)
            tryVerify(() => !help.visible, 3000, "the help goes with the pointer")
        }

        function test_theAccountNameIsPlainText_data() {
            return [
                { tag: "markup", name: "<b>x</b>", shown: "<b>x</b>" },
                { tag: "blank name", name: "   ", shown: "ada" }
            ]
        }

        function test_theAccountNameIsPlainText(data) {
            const made = makeSidebar({ displayName: data.name })
            const label = findChild(made.sidebar, "accountName")
            compare(label.textFormat, Text.PlainText)
            compare(label.text, data.shown)
        }

        function test_buttonsAreNamedForScreenReaders() {
            const made = makeSidebar()
            compare(findChild(made.sidebar, "collapseButton").Accessible.name, "Collapse sidebar")
            compare(findChild(made.sidebar, "createButton").Accessible.name, "Create")
            compare(findChild(made.sidebar, "webLink").Accessible.name, "Open Vesko on the Web")
        }

        function test_createAndCollapse() {
            const made = makeSidebar()
            mouseClick(findChild(made.sidebar, "createButton"))
            verify(made.store.isCreateOpen)
            mouseClick(findChild(made.sidebar, "collapseButton"))
            verify(made.store.isSidebarCollapsed)
        }

        function test_theWordmarkIsRevealed_data() {
            return [
                { tag: "motion", reduceMotion: false },
                { tag: "reduced motion", reduceMotion: true }
            ]
        }

        // It wipes in and fades in, or stands whole from the first frame under reduce motion.
        function test_theWordmarkIsRevealed(data) {
            const made = makeSidebar(undefined, data.reduceMotion)
            const wordmark = findChild(made.sidebar, "wordmark")
            if (data.reduceMotion) {
                compare(wordmark.opacity, 1)
                compare(wordmark.x, 0)
                compare(wordmark.parent.width, wordmark.implicitWidth)
            } else {
                verify(wordmark.parent.width < wordmark.implicitWidth, "the wipe is under way")
            }
            tryCompare(wordmark, "opacity", 1)
            tryCompare(wordmark, "x", 0)
            tryCompare(wordmark.parent, "width", wordmark.implicitWidth)
        }
    }
}
