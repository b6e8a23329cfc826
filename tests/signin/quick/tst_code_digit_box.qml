import QtQuick
import QtTest
import Vesko.Design
import Vesko.SignIn

Item {
    id: window
    width: 200
    height: 100

    Component {
        id: boxComponent
        CodeDigitBox {
            width: 50
        }
    }

    TestCase {
        name: "CodeDigitBox"
        when: windowShown

        function test_theBoxMirrorsItsPlace_data() {
            return [
                { tag: "the next place", active: true, character: "", border: 2 },
                { tag: "a typed digit", active: false, character: "7", border: 1.5 },
                { tag: "markup stays text", active: false, character: "<b>x</b>", border: 1.5 }
            ]
        }

        function test_theBoxMirrorsItsPlace(data) {
            const box = createTemporaryObject(boxComponent, window,
                                              { index: 3, active: data.active, character: data.character })
            compare(box.objectName, "box3")
            compare(findChild(box, "outline").border.width, data.border)
            const character = findChild(box, "character")
            compare(character.text, data.character)
            compare(character.textFormat, Text.PlainText)
            verify(box.Accessible.ignored, "the field's hidden input speaks for the boxes")
        }
    }
}
