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
        PopupItem {
            width: 228
            iconName: "luSettings"
            title: "Settings"
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "PopupItem"
        when: windowShown

        function keycaps(item) {
            const caps = []
            const walk = node => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.objectName === "keycapLabel")
                        caps.push(child)
                    walk(child)
                }
            }
            walk(item)
            return caps
        }

        function test_keycaps_data() {
            return [
                { tag: "none", shortcut: [], count: 0 },
                { tag: "three", shortcut: ["Shift", "Ctrl", ","], count: 3 }
            ]
        }

        function test_keycaps(data) {
            const item = createTemporaryObject(itemComponent, root, { shortcut: data.shortcut })
            const caps = keycaps(item)
            compare(caps.length, data.count)
            for (let i = 0; i < caps.length; ++i) {
                compare(caps[i].text, data.shortcut[i])
                verify(caps[i].parent.width >= 17, "a key cap is at least 17 wide")
            }
            if (caps.length > 1) {
                const first = caps[0].parent.mapToItem(item, 0, 0)
                const second = caps[1].parent.mapToItem(item, 0, 0)
                verify(second.x >= first.x + caps[0].parent.width, "key caps do not overlap")
            }
        }

        function test_clicked() {
            const item = createTemporaryObject(itemComponent, root)
            const spy = createTemporaryObject(spyComponent, root, { target: item, signalName: "clicked" })
            mouseClick(item)
            item.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(spy.count, 2)
            compare(item.Accessible.name, "Settings")
        }
    }
}
