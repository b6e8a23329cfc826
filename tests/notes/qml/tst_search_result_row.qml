import QtQuick
import QtTest
import Vesko.Notes

// One search result: title, snippet and tag read as given (markup stays literal), the tag and
// date show only when present, the selection is told to the screen reader, and the pointer
// hovers and opens by the row's index and note id.
Item {
    id: root
    width: 500
    height: 200

    Component {
        id: rowComponent
        SearchResultRow {
            width: root.width
        }
    }

    SignalSpy {
        id: activated
        signalName: "activated"
    }
    SignalSpy {
        id: hovered
        signalName: "hovered"
    }

    function make(more) {
        const props = { noteId: "n-1", title: "Standup", titleRanges: [], snippet: "We met",
                        snippetRanges: [], tag: "", dateText: "", isSelected: false, index: 3 };
        for (const key in more)
            props[key] = more[key];
        return props;
    }

    TestCase {
        name: "SearchResultRow"
        when: windowShown

        function init() {
            activated.clear();
            hovered.clear();
        }

        function test_shows_data() {
            return [
                { tag: "plain", more: { title: "Standup", tag: "Team", dateText: "Mar 4" },
                  tagShown: true },
                { tag: "markup", more: { title: "<b>x</b>", snippet: "<img src=x>", tag: "<i>t</i>",
                                         titleRanges: [0, 3], isSelected: true },
                  tagShown: true },
                { tag: "no tag", more: { tag: "", dateText: "" }, tagShown: false }
            ];
        }

        function test_shows(data) {
            const row = createTemporaryObject(rowComponent, root, make(data.more));
            const props = make(data.more);
            compare(findChild(row, "resultTitle").text, props.title);
            compare(findChild(row, "resultSnippet").text, props.snippet);
            const tag = findChild(row, "resultTag");
            compare(tag.text, props.tag);
            compare(tag.textFormat, Text.PlainText);
            compare(tag.parent.visible, data.tagShown);
            compare(row.Accessible.role, Accessible.ListItem);
            compare(row.Accessible.name, props.title);
            compare(row.Accessible.description, props.snippet);
            compare(row.Accessible.selected, props.isSelected);
        }

        function test_pointer() {
            const row = createTemporaryObject(rowComponent, root, make({ noteId: "n-9", index: 4 }));
            activated.target = row;
            hovered.target = row;
            mouseMove(row, row.width / 2, row.height / 2);
            tryVerify(() => hovered.count >= 1);
            compare(hovered.signalArguments[0][0], 4);
            mouseClick(row);
            compare(activated.count, 1);
            compare(activated.signalArguments[0][0], "n-9");
        }
    }
}
