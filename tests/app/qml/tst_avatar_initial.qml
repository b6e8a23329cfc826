import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 200
    height: 100

    Component {
        id: discComponent
        AvatarInitial {
            text: "A"
            size: 34
            fontSize: 13
        }
    }

    TestCase {
        name: "AvatarInitial"
        when: windowShown

        function test_styles_data() {
            return [
                { tag: "blue", style: AvatarInitial.Blue, blue: true, rose: false, letter: Theme.white },
                { tag: "rose", style: AvatarInitial.Rose, blue: false, rose: true, letter: Theme.white },
                { tag: "ink", style: AvatarInitial.Ink, blue: false, rose: false, letter: Theme.onInk },
                { tag: "warm", style: AvatarInitial.Warm, blue: false, rose: false, letter: Theme.neutral600 }
            ]
        }

        function test_styles(data) {
            const disc = createTemporaryObject(discComponent, root, { style: data.style })
            compare(findChild(disc, "blueDisc").visible, data.blue)
            compare(findChild(disc, "roseDisc").visible, data.rose)
            const letter = findChild(disc, "initialLetter")
            verify(Qt.colorEqual(letter.color, data.letter))
            compare(letter.textFormat, Text.PlainText)
            compare(disc.implicitWidth, 34)
        }
    }
}
