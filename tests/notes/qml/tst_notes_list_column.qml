import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// The left column over a real store: once notes are in, the date filter and the list show and
// the loading line does not; the loading line is plain and named for the screen reader.
Item {
    id: root
    width: 400
    height: 700

    Component {
        id: columnComponent
        NotesListColumn {
            anchors.fill: parent
            store: Fixture.store
        }
    }

    function note(id) {
        return { id: id, userId: "u-1", userEmail: "ada@example.com", title: "Note " + id,
                 createdAt: "2026-03-04T10:00:00Z", status: "ready", summary: "" };
    }

    TestCase {
        name: "NotesListColumn"
        when: windowShown

        function init() {
            Fixture.reset();
        }

        function test_shows_data() {
            return [
                { tag: "no notes", notes: 0, empty: true },
                { tag: "two notes", notes: 2, empty: false }
            ];
        }

        function test_shows(data) {
            const notes = [];
            for (let i = 0; i < data.notes; ++i)
                notes.push(note("n-" + i));
            Fixture.setNotes(notes);
            const column = createTemporaryObject(columnComponent, root);
            const loading = findChild(column, "loadingNotes");
            tryCompare(loading, "visible", false);
            compare(loading.textFormat, Text.PlainText);
            compare(loading.Accessible.role, Accessible.StaticText);
            compare(loading.Accessible.name, "Fetching synchronized notes...");
            verify(findChild(column, "dateFilterControl").visible);
            compare(findChild(column, "notesEmpty").visible, data.empty);
            tryCompare(findChild(column, "notesList"), "count", data.notes);
        }
    }
}
