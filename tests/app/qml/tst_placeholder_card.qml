import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 500
    height: 300

    Component {
        id: cardComponent
        PlaceholderCard {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "PlaceholderCard"
        when: windowShown

        function test_closable_data() {
            return [
                { tag: "a pane", closable: false, role: Accessible.Pane },
                { tag: "a modal's card", closable: true, role: Accessible.Dialog }
            ]
        }

        function test_closable(data) {
            const card = createTemporaryObject(cardComponent, root, { title: "<b>Search</b>", closable: data.closable })
            compare(findChild(card, "placeholderClose").visible, data.closable)
            compare(card.Accessible.role, data.role)
            compare(card.Accessible.name, "<b>Search</b>")
            const title = findChild(card, "placeholderTitle")
            compare(title.textFormat, Text.PlainText)
            compare(title.text, "<b>Search</b>")
        }

        function test_closeButton() {
            const card = createTemporaryObject(cardComponent, root, { title: "Search", closable: true })
            const spy = createTemporaryObject(spyComponent, root, { target: card, signalName: "close" })
            mouseClick(findChild(card, "placeholderClose"))
            compare(spy.count, 1)
        }
    }
}
