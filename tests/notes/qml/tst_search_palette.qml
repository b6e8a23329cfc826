import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: paletteComponent
        SearchPalette {
            anchors.fill: parent
            store: Fixture.store
        }
    }

    SignalSpy {
        id: closed
        signalName: "close"
    }

    function note(id, title, createdAt) {
        return { id: id, userId: "u-1", userEmail: "ada@example.com", title: title,
                 createdAt: createdAt, status: "ready", summary: "" };
    }

    TestCase {
        name: "SearchPalette"
        when: windowShown

        function init() {
            Fixture.reset();
            closed.clear();
        }

        function open() {
            const palette = createTemporaryObject(paletteComponent, root);
            closed.target = palette;
            wait(100);
            return palette;
        }

        function test_empty_states_data() {
            return [
                { tag: "no notes", notes: false, query: "", title: "No notes yet" },
                { tag: "no match", notes: true, query: "zzz", title: "No notes found" }
            ];
        }

        function test_empty_states(data) {
            if (data.notes)
                Fixture.setNotes([note("n-1", "Standup", "2026-03-04T10:00:00Z")]);
            const palette = open();
            const field = findChild(palette, "searchField");
            verify(field.activeFocus);
            field.text = data.query;
            const empty = findChild(palette, "searchEmpty");
            verify(empty.visible);
            compare(empty.children[0].text, data.title);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Return);
            compare(closed.count, 0);
        }

        function test_keyboard_opens_the_selected_note() {
            Fixture.setNotes([note("n-1", "Standup", "2026-03-04T10:00:00Z"),
                              note("n-2", "Retro", "2026-03-03T10:00:00Z"),
                              note("n-3", "Planning", "2026-03-02T10:00:00Z")]);
            const palette = open();
            keyClick(Qt.Key_Up);   // wraps to the last
            keyClick(Qt.Key_Return);
            compare(closed.count, 1);
            tryCompare(Fixture.store, "selectedNoteId", "n-3");
        }

        function test_escape_and_clear() {
            Fixture.setNotes([note("n-1", "Standup", "2026-03-04T10:00:00Z")]);
            const palette = open();
            keyClick(Qt.Key_S);
            const clear = findChild(palette, "clearQueryButton");
            verify(clear.visible);
            mouseClick(clear);
            compare(findChild(palette, "searchField").text, "");
            keyClick(Qt.Key_Escape);
            compare(closed.count, 1);
        }
    }
}
