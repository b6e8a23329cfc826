import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: placeholderComponent
        ScreenPlaceholder {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "ScreenPlaceholder"
        when: windowShown

        function test_showsItsCardInTheMiddle_data() {
            return [
                { tag: "actions", title: "Action Items" },
                { tag: "ask", title: "Ask Vesko" }
            ]
        }

        function test_showsItsCardInTheMiddle(data) {
            const placeholder = createTemporaryObject(placeholderComponent, root, { title: data.title })
            const card = findChild(placeholder, "placeholderCard")
            compare(card.Accessible.name, data.title)
            compare(findChild(card, "placeholderClose").visible, false)
            const centre = card.mapToItem(root, card.width / 2, card.height / 2)
            fuzzyCompare(centre.x, 400, 1)
            fuzzyCompare(centre.y, 300, 1)
        }
    }
}
