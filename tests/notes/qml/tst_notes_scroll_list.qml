import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// The notes by day over a real store: the empty state or the list, the list named for the screen
// reader, and Up/Down moving the store's selection through the rows without running off the ends.
Item {
    id: root
    width: 400
    height: 600

    Component {
        id: listComponent
        Item {
            anchors.fill: parent
            property alias list: view
            NotesListModel {
                id: notes
                store: Fixture.store
            }
            NotesScrollList {
                id: view
                anchors.fill: parent
                store: Fixture.store
                notes: notes
            }
        }
    }

    function note(id, createdAt) {
        return { id: id, userId: "u-1", userEmail: "ada@example.com", title: "Note " + id,
                 createdAt: createdAt, status: "ready", summary: "" };
    }

    TestCase {
        name: "NotesScrollList"
        when: windowShown

        function init() {
            Fixture.reset();
        }

        function test_shows_data() {
            return [
                { tag: "none", count: 0 },
                { tag: "one", count: 1 },
                { tag: "three", count: 3 }
            ];
        }

        function test_shows(data) {
            const notes = [];
            for (let i = 0; i < data.count; ++i)
                notes.push(note("n-" + i, "2026-03-0" + (4 - i) + "T10:00:00Z"));
            Fixture.setNotes(notes);
            const holder = createTemporaryObject(listComponent, root);
            const list = findChild(holder, "notesList");
            tryCompare(list, "count", data.count);
            compare(list.visible, data.count > 0);
            compare(findChild(holder, "notesEmpty").visible, data.count === 0);
            compare(list.Accessible.role, Accessible.List);
            compare(list.Accessible.name, "Notes");
        }

        function test_keys_move_selection() {
            Fixture.setNotes([note("n-1", "2026-03-04T10:00:00Z"), note("n-2", "2026-03-03T10:00:00Z"),
                              note("n-3", "2026-03-02T10:00:00Z")]);
            const holder = createTemporaryObject(listComponent, root);
            const list = findChild(holder, "notesList");
            tryCompare(list, "count", 3);
            Fixture.store.requestSelectNote("n-3");
            tryCompare(Fixture.store, "selectedNoteId", "n-3");
            list.forceActiveFocus();
            keyClick(Qt.Key_Down);
            wait(50);
            compare(Fixture.store.selectedNoteId, "n-3");
            keyClick(Qt.Key_Up);
            tryCompare(Fixture.store, "selectedNoteId", "n-2");
            keyClick(Qt.Key_Up);
            tryCompare(Fixture.store, "selectedNoteId", "n-1");
            keyClick(Qt.Key_Up);
            wait(50);
            compare(Fixture.store.selectedNoteId, "n-1");
        }

        function test_row_click_selects() {
            Fixture.setNotes([note("n-1", "2026-03-04T10:00:00Z"), note("n-2", "2026-03-03T10:00:00Z")]);
            const holder = createTemporaryObject(listComponent, root);
            const list = findChild(holder, "notesList");
            tryCompare(list, "count", 2);
            wait(50);
            const rows = [];
            const children = list.contentItem.children;
            for (let i = 0; i < children.length; ++i)
                if (children[i].noteId === "n-2")
                    rows.push(children[i]);
            compare(rows.length, 1);
            mouseClick(rows[0]);
            tryCompare(Fixture.store, "selectedNoteId", "n-2");
        }
    }
}
