import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 500
    height: 100

    Component {
        id: rowComponent
        NoteTitleRow {
            width: 400
            noteId: "n-1"
            title: "Standup"
            subtitle: "Today · processing"
        }
    }

    TestCase {
        name: "NoteTitleRow"
        when: windowShown

        function test_looks_data() {
            return [
                { tag: "selected", selected: true, hover: false },
                { tag: "hovered", selected: false, hover: true },
                { tag: "neither", selected: false, hover: false }
            ]
        }

        function test_looks(data) {
            const row = createTemporaryObject(rowComponent, root, { selected: data.selected })
            if (data.hover)
                mouseMove(row, 20, 20)
            tryCompare(row, "lit", data.hover)
            compare(row.Accessible.name, "Standup")
            compare(row.Accessible.description, "Today · processing")
            compare(row.Accessible.selected, data.selected)
            compare(findChild(row, "rowSubtitle").text, "Today · processing")
        }
    }
}
