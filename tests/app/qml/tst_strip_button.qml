import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 200
    height: 100

    Component {
        id: buttonComponent
        StripButton {
            iconName: "search"
            Accessible.name: "Search"
        }
    }

    TestCase {
        name: "StripButton"
        when: windowShown

        function test_looks_data() {
            return [
                { tag: "active", active: true, hover: false, fill: Theme.neutral200, ink: Theme.ink },
                { tag: "active and hovered", active: true, hover: true, fill: Theme.neutral200, ink: Theme.ink },
                { tag: "hovered", active: false, hover: true, fill: Theme.borderTint(0x000000, 0.05), ink: Theme.ink },
                { tag: "idle", active: false, hover: false, fill: "transparent", ink: Theme.neutral500 }
            ]
        }

        function test_looks(data) {
            const button = createTemporaryObject(buttonComponent, root, { active: data.active })
            compare(button.width, 38)
            if (data.hover)
                mouseMove(button, 19, 19)
            tryCompare(button, "lit", data.hover)
            verify(Qt.colorEqual(button.currentFill, data.fill))
            verify(Qt.colorEqual(button.currentInk, data.ink))
            compare(button.Accessible.selected, data.active)
        }

        function test_theFocusRingShowsForTheKeyboardOnly() {
            const button = createTemporaryObject(buttonComponent, root)
            const ring = findChild(button, "focusRing")
            mouseClick(button)
            verify(!button.activeFocus, "a click leaves the keyboard where it was")
            verify(!ring.visible)
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(ring.visible)
        }
    }
}
