import QtQuick
import QtTest
import Vesko.Connections
import Vesko.Design

// The Connectors tab bar's selected tab lifts off the track on a shadow in the light appearance;
// in the dark one, and for the tab that is not selected, nothing is cast.
Item {
    id: stage
    width: 500
    height: 120

    Component {
        id: barComponent
        ConnectorsTabBar {
            x: 20
            y: 20
            width: 420
            connectedCount: 3
        }
    }

    TestCase {
        name: "ConnectorsTabBar"
        when: windowShown

        function cleanup() {
            Theme.preference = "auto"
        }

        // Whether a tab draws any of its shadow layers.
        function casts(tab) {
            const stack = findChild(tab, "tabShadow")
            for (let i = 0; i < stack.children.length; ++i) {
                const child = stack.children[i]
                if (child.tint !== undefined && child.visible)
                    return true
            }
            return false
        }

        function test_selected_tab_shadow_data() {
            return [
                { tag: "browse, light", selected: "browse", appearance: "light", browse: true,
                  connected: false },
                { tag: "connected, light", selected: "connected", appearance: "light", browse: false,
                  connected: true },
                { tag: "browse, dark", selected: "browse", appearance: "dark", browse: false,
                  connected: false },
                { tag: "connected, dark", selected: "connected", appearance: "dark", browse: false,
                  connected: false }
            ]
        }

        function test_selected_tab_shadow(data) {
            Theme.preference = data.appearance
            const bar = createTemporaryObject(barComponent, stage, { selected: data.selected })
            waitForRendering(bar)
            compare(casts(findChild(bar, "browseTab")), data.browse)
            compare(casts(findChild(bar, "connectedTab")), data.connected)

            // The shadow moves with the selection.
            bar.selected = data.selected === "browse" ? "connected" : "browse"
            compare(casts(findChild(bar, "browseTab")), data.connected)
            compare(casts(findChild(bar, "connectedTab")), data.browse)
        }
    }
}
