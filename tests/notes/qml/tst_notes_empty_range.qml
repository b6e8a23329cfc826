import QtQuick
import QtTest
import Vesko.Notes

// The notes list's empty state: its two lines read as plain text, and "Show all" appears only
// when a filter hides notes, answering a click, Space and Return alike.
Item {
    id: root
    width: 300
    height: 200

    Component {
        id: emptyComponent
        NotesEmptyRange {
            width: root.width
        }
    }

    SignalSpy {
        id: showAll
        signalName: "showAll"
    }

    TestCase {
        name: "NotesEmptyRange"
        when: windowShown

        function init() {
            showAll.clear();
        }

        function test_shows_data() {
            return [
                { tag: "filtered", showsShowAll: true },
                { tag: "unfiltered", showsShowAll: false }
            ];
        }

        function test_shows(data) {
            const empty = createTemporaryObject(emptyComponent, root,
                                                { showsShowAll: data.showsShowAll });
            const button = findChild(empty, "showAllButton");
            compare(button.parent.visible, data.showsShowAll);
            compare(button.Accessible.name, "Show all");
            compare(button.Accessible.role, Accessible.Button);
            const lines = empty.children[0].children;
            compare(lines[0].text, "No notes found");
            compare(lines[0].Accessible.name, "No notes found");
            compare(lines[1].text, "No recordings match the selected date range.");
            for (const line of [lines[0], lines[1]])
                compare(line.textFormat, Text.PlainText);
        }

        function test_action_data() {
            return [{ tag: "click", key: 0 }, { tag: "space", key: Qt.Key_Space },
                    { tag: "return", key: Qt.Key_Return }];
        }

        function test_action(data) {
            const empty = createTemporaryObject(emptyComponent, root, { showsShowAll: true });
            showAll.target = empty;
            const button = findChild(empty, "showAllButton");
            if (data.key === 0) {
                mouseClick(button);
            } else {
                button.forceActiveFocus();
                keyClick(data.key);
            }
            compare(showAll.count, 1);
        }
    }
}
