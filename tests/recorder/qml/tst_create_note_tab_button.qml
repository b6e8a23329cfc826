import QtQuick
import QtTest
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
        }
    }
}
