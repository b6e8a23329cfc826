import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 300
    height: 100

    Component {
        id: itemComponent
        NavItem {
            width: 238
            tab: "ask"
            title: "Ask Vesko"
            iconName: "messageSquare"
            roundCaps: false
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "NavItem"
        when: windowShown

        function test_looks_data() {
            return [
                { tag: "active", active: true, hover: false, ink: Theme.inkStrong, weight: 600 },
                { tag: "hovered", active: false, hover: true, ink: Theme.ink, weight: 450 },
                { tag: "neither", active: false, hover: false, ink: Theme.neutral700, weight: 450 }
            ]
        }

        function test_looks(data) {
            const item = createTemporaryObject(itemComponent, root, { active: data.active })
            if (data.hover)
                mouseMove(item, 20, 10)
            tryCompare(item, "lit", data.hover)
            const title = findChild(item, "navTitle")
            // The hover look eases in.
            tryVerify(() => Qt.colorEqual(title.color, data.ink))
            compare(title.font.weight, data.weight)
            compare(item.Accessible.selected, data.active)
            compare(item.Accessible.role, Accessible.Button)
            compare(item.Accessible.name, "Ask Vesko")
        }

        function test_clickedByPointerKeyboardAndReader() {
            const item = createTemporaryObject(itemComponent, root, { active: false })
            const spy = createTemporaryObject(spyComponent, root, { target: item, signalName: "clicked" })
            mouseClick(item)
            item.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            item.Accessible.pressAction()
            compare(spy.count, 4)
        }
    }
}
