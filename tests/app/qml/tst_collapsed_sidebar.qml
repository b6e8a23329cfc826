import QtQuick
import QtTest
import Vesko.App
import Vesko.Design
import AppTestFixture

Item {
    id: root
    width: 500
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
        id: stripComponent
        CollapsedSidebar {
            width: 60
            height: 840
        }
    }

    TestCase {
        name: "CollapsedSidebar"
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

        function makeStrip(reduceMotion) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            const overlays = createTemporaryObject(stackComponent, root, { store: fixture.store })
            fixture.store.isSidebarCollapsed = true
            const properties = { store: fixture.store, overlays: overlays }
            if (reduceMotion !== undefined)
                properties.reduceMotion = reduceMotion
            const strip = makeView(stripComponent, properties)
            waitForRendering(strip)
            return { store: fixture.store, overlays: overlays, strip: strip }
        }

        function tabButtons(strip) {
            const found = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.stripLabel !== undefined)
                        found.push(child)
                    walk(child)
                }
            }
            walk(strip)
            return found
        }

        function test_tabs_data() {
            return [
                { tag: "notes", index: 0, name: "Notes", tooltip: "Notes", badge: "", icon: "notesBars", tab: "notes" },
                { tag: "actions", index: 1, name: "Action Items", tooltip: "Action Items", badge: "", icon: "checkSquare", tab: "actions" },
                { tag: "ask", index: 2, name: "Ask Vesko AI", tooltip: "Ask Vesko", badge: "AI", icon: "messageSquare", tab: "ask" }
            ]
        }

        function test_tabs(data) {
            const made = makeStrip()
            const button = tabButtons(made.strip)[data.index]
            compare(button.Accessible.name, data.name)
            compare(button.tooltipTitle, data.tooltip)
            compare(button.tooltipBadge, data.badge)
            compare(button.iconName, data.icon)
            compare(button.active, data.tab === "notes")
            mouseClick(button)
            compare(made.store.workspaceTab, data.tab)
            compare(button.active, true)
            compare(button.Accessible.selected, true)
        }

        function test_controls_data() {
            return [
                { tag: "logo", name: "logoButton", label: "Expand sidebar", flag: "isSidebarCollapsed", value: false },
                { tag: "create", name: "stripCreateButton", label: "Create Note", flag: "isCreateOpen", value: true },
                { tag: "search", name: "stripSearchButton", label: "Search", flag: "isSearchOpen", value: true }
            ]
        }

        function test_controls(data) {
            const made = makeStrip()
            const button = findChild(made.strip, data.name)
            compare(button.Accessible.name, data.label)
            button.Accessible.pressAction()
            compare(made.store[data.flag], data.value)
        }

        function test_theAvatarsTooltipWaitsWhileTheMenuIsOpen() {
            const made = makeStrip()
            const avatar = findChild(made.strip, "stripAccountButton")
            compare(avatar.Accessible.name, "Account")
            compare(avatar.tooltipTitle, "Ada Lovelace")
            compare(avatar.tooltipDescription, "ada@example.com")
            verify(avatar.tooltipEnabled)
            mouseClick(avatar)
            verify(made.overlays.accountMenuOpen)
            verify(!avatar.tooltipEnabled)
            tryVerify(() => findChild(made.strip, "popupEmail") !== null)
        }

        function test_theLogoSettles() {
            const made = makeStrip()
            tryCompare(made.strip, "markSettled", true)
            tryCompare(made.strip, "opacity", 1)
            tryCompare(made.strip, "scale", 1)
        }

        function test_theLogoUnderReduceMotion_data() {
            return [
                { tag: "motion", reduceMotion: false },
                { tag: "reduced motion", reduceMotion: true }
            ]
        }

        // Reduce motion stills the mark's settling, which then stands whole from the start, but
        // not the swap to the expand icon under the pointer, which moves either way.
        function test_theLogoUnderReduceMotion(data) {
            const made = makeStrip(data.reduceMotion)
            const mark = findChild(made.strip, "logoMark")
            const expand = findChild(made.strip, "expandIcon")
            if (data.reduceMotion) {
                compare(mark.opacity, 1)
                compare(mark.scale, 1)
                compare(mark.rotation, 0)
            } else {
                verify(mark.scale < 1, "the mark is still growing")
            }
            tryCompare(mark, "scale", 1)

            const logo = findChild(made.strip, "logoButton")
            mouseMove(logo, logo.width / 2, logo.height / 2)
            verify(logo.hovered)
            verify(expand.opacity < 1, "the expand icon fades in")
            tryCompare(expand, "opacity", 1)
            tryCompare(expand, "scale", 1)

            mouseMove(made.strip, made.strip.width / 2, made.strip.height - 200)
            verify(expand.opacity > 0, "and out again")
            tryCompare(expand, "opacity", 0)
        }
    }
}
