import QtQuick
import QtTest
import Vesko.Design
import Vesko.Recorder

Item {
    id: root
    width: 300
    height: 100

    Component {
        id: buttonComponent
        CreateNoteTabButton { width: 200 }
    }

    TestCase {
        name: "CreateNoteTabButton"
        when: windowShown

        function test_looks_data() {
            return [
                { tag: "selected", selected: true, weight: Font.DemiBold, description: "Selected" },
                { tag: "not selected", selected: false, weight: Font.Medium, description: "" }
            ]
        }

        function test_looks(data) {
            const button = createTemporaryObject(buttonComponent, root,
                                                 { title: "Import <i>Audio</i>", isSelected: data.selected })
            const title = findChild(button, "tabTitle")
            compare(title.textFormat, Text.PlainText)
            compare(title.text, "Import <i>Audio</i>")
            compare(title.font.weight, data.weight)
            compare(button.Accessible.role, Accessible.PageTab)
            compare(button.Accessible.description, data.description)
            compare(findChild(button, "tabFace").color.a > 0, data.selected)
            // Only the selected tab casts its shadow; the other draws none at rest.
            compare(findChild(button, "shadowRing").visible, data.selected)
        }

        // The raised face and its shadow come in and go out with the selection, not at once.
        function test_selection_eases_the_face_and_shadow() {
            if (Theme.reduceMotion)
                skip("reduce motion is on: the selection jumps")
            const button = createTemporaryObject(buttonComponent, root, { title: "Record Audio", isSelected: false })
            const face = findChild(button, "tabFace")
            const shadow = findChild(button, "shadowRing")
            button.isSelected = true
            verify(face.color.a < 1, "the face is still coming in")
            tryVerify(() => face.color.a === 1, 1000)
            verify(shadow.visible)
            button.isSelected = false
            verify(shadow.visible, "the shadow is still going")
            tryVerify(() => !shadow.visible, 1000)
            // The shadow's tint rounds to clear a frame or so before the face's does.
            tryVerify(() => face.color.a === 0, 1000)
        }
    }
}
