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
        WorkspaceSidebar {
            height: 840
        }
    }

    TestCase {
        name: "WorkspaceSidebar"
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

        function test_theFormFollowsTheStore_data() {
            return [
                { tag: "expanded", collapsed: false, width: 270, expanded: true },
                { tag: "collapsed", collapsed: true, width: 60, expanded: false }
            ]
        }

        function test_theFormFollowsTheStore(data) {
            const fixture = createTemporaryObject(fixtureComponent, root)
            fixture.store.isSidebarCollapsed = data.collapsed
            const overlays = createTemporaryObject(stackComponent, root, { store: fixture.store })
            const viewModel = createTemporaryObject(modelComponent, root, { store: fixture.store })
            const sidebar = makeView(sidebarComponent,
                                                  { store: fixture.store, overlays: overlays, viewModel: viewModel })
            tryCompare(sidebar, "width", data.width)
            compare(findChild(sidebar, "expandedSidebar").active, data.expanded)
            compare(findChild(sidebar, "collapsedSidebar").active, !data.expanded)
            // Flipping the form closes an open account menu: the new form starts with it closed.
            overlays.toggleAccountMenu()
            fixture.store.isSidebarCollapsed = !data.collapsed
            verify(!overlays.accountMenuOpen)
            tryCompare(sidebar, "width", data.collapsed ? 270 : 60)
        }
    }
}
