import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: modalComponent
        PlaceholderModal {
            title: "Settings"
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "PlaceholderModal"
        when: windowShown

        function test_closes_data() {
            return [
                { tag: "by its button", x: -1, closes: 1 },
                { tag: "by a click beside the card", x: 10, closes: 1 },
                { tag: "not by a click on the card", x: -2, closes: 0 }
            ]
        }

        function test_closes(data) {
            const modal = createTemporaryObject(modalComponent, root)
            const spy = createTemporaryObject(spyComponent, root, { target: modal, signalName: "close" })
            const card = findChild(modal, "placeholderCard")
            if (data.x === -1)
                mouseClick(findChild(modal, "placeholderClose"))
            else if (data.x === -2)
                mouseClick(card, 20, 10)
            else
                mouseClick(modal, data.x, 10)
            compare(spy.count, data.closes)
        }
    }
}
