import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// The right column over a real store: one plain, named line with no notes, the note's document
// otherwise, and a change of note takes the document back to its top.
Item {
    id: root
    width: 900
    height: 500

    Component {
        id: columnComponent
        NoteDetailColumn {
            anchors.fill: parent
            store: Fixture.store
        }
    }

    Component {
        id: shortColumnComponent
        NoteDetailColumn {
            width: 900
            height: 120
            store: Fixture.store
        }
    }

    function note(id, createdAt) {
        return { id: id, userId: "u-1", userEmail: "ada@example.com", title: "Note " + id,
                 createdAt: createdAt, status: "failed", summary: "Line\n".repeat(4) };
    }

    TestCase {
        name: "NoteDetailColumn"
        when: windowShown

        function init() {
            Fixture.reset();
        }

        function test_shows_data() {
            return [
                { tag: "no notes", notes: false },
                { tag: "a note", notes: true }
            ];
        }

        function test_shows(data) {
            if (data.notes)
                Fixture.setNotes([note("n-1", "2026-03-04T10:00:00Z")]);
            const column = createTemporaryObject(columnComponent, root);
            const empty = findChild(column, "emptyDetail");
            tryCompare(empty, "visible", !data.notes);
            compare(empty.textFormat, Text.PlainText);
            compare(empty.text, "Select a note to read");
            compare(empty.Accessible.name, "Select a note to read");
            compare(findChild(column, "noteDocument").visible, data.notes);
        }

        function test_other_note_scrolls_to_top() {
            Fixture.setNotes([note("n-1", "2026-03-04T10:00:00Z"), note("n-2", "2026-03-03T10:00:00Z")]);
            const column = createTemporaryObject(shortColumnComponent, root);
            const document = findChild(column, "noteDocument");
            tryVerify(() => document.visible && document.contentHeight > document.height);
            document.contentY = 40;
            compare(document.contentY, 40);
            Fixture.store.requestSelectNote("n-2");
            tryCompare(Fixture.store, "selectedNoteId", "n-2");
            tryCompare(document, "contentY", 0);
        }
    }
}
