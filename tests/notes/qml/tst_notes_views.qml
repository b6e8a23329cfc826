import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

Item {
    id: root
    width: 1200
    height: 800

    Component {
        id: workspaceComponent
        NotesWorkspaceView {
            anchors.fill: parent
            store: Fixture.store
        }
    }

    function note(id, more) {
        const base = { id: id, userId: "u-1", userEmail: "ada@example.com", title: "Note " + id,
                       createdAt: "2026-03-04T10:00:00Z", status: "ready", summary: "Summary " + id,
                       transcript: [{ speakerId: "s", start: 0, end: 2, text: "hi" }] };
        for (const key in more)
            base[key] = more[key];
        return base;
    }

    TestCase {
        name: "NotesViews"
        when: windowShown

        function init() {
            Fixture.reset();
        }

        function test_detail_data() {
            return [
                { tag: "failed, no text", more: { status: "failed", summary: "" },
                  object: "failedCard", text: "Unable to process audio recording. Please try again." },
                { tag: "failed, text", more: { status: "failed", summary: "Silent audio" },
                  object: "failedCard", text: "Silent audio" },
                { tag: "summarising", more: { status: "processing", processingMode: "summarising" },
                  object: "processingPlaceholder", text: "" },
                { tag: "transcribing", more: { status: "processing", processingMode: "transcribing" },
                  object: "generatePrompt", text: "" },
                { tag: "ready", more: {}, object: "editorHost", text: "" }
            ];
        }

        function test_detail(data) {
            Fixture.setNotes([note("n-1", data.more)]);
            const view = createTemporaryObject(workspaceComponent, root);
            wait(100);
            const shown = findChild(view, data.object);
            verify(shown);
            verify(shown.visible);
            if (data.text !== "")
                compare(findChild(shown, "failureMessage").text, data.text);
        }

        // A filter that hides every note shows the empty state, and "Show all" brings the notes
        // back by clearing the filter.
        function test_empty_and_show_all() {
            const view = createTemporaryObject(workspaceComponent, root);
            wait(50);
            verify(findChild(view, "emptyDetail").visible);
            verify(findChild(view, "notesEmpty").visible);
            verify(!findChild(view, "showAllButton").parent.visible);

            Fixture.setNotes([note("n-1", { createdAt: "2020-01-01T10:00:00Z" })]);
            Fixture.store.workspaceTab = "notes";
            Fixture.setDateFilter("today");
            const list = findChild(view, "notesList");
            tryCompare(list, "visible", false);
            const showAll = findChild(view, "showAllButton");
            tryCompare(showAll.parent, "visible", true);
            mouseClick(showAll);
            tryCompare(Fixture.store, "dateFilterLabel", "All dates");
            tryCompare(list, "visible", true);
            compare(list.count, 1);
        }

        // What the title field edits is the store's title: typed letters, Return, and a cleared
        // title that becomes "Untitled" when editing ends.
        function test_title_typing_and_untitled() {
            Fixture.setNotes([note("n-1", {})]);
            const view = createTemporaryObject(workspaceComponent, root);
            wait(50);
            const title = findChild(view, "titleField");
            mouseClick(title);
            verify(title.activeFocus);
            keyClick(Qt.Key_End);
            keyClick(Qt.Key_X);
            tryVerify(() => Fixture.noteTitle("n-1") === "Note n-1x");
            keyClick(Qt.Key_Return);
            compare(title.activeFocus, false);
            mouseClick(title);
            title.selectAll();
            keyClick(Qt.Key_Delete);
            verify(findChild(view, "titlePlaceholder").visible);
            compare(Fixture.noteTitle("n-1"), "");
            title.focus = false;
            compare(Fixture.noteTitle("n-1"), "Untitled");
        }

        // Clearing the title and clicking another note saves "Untitled", not a blank title: the
        // field is gone before it would have lost its focus the usual way.
        function test_cleared_title_then_another_note() {
            Fixture.setNotes([note("n-1", {}), note("n-2", { createdAt: "2026-03-03T10:00:00Z" })]);
            const view = createTemporaryObject(workspaceComponent, root);
            wait(50);
            const title = findChild(view, "titleField");
            mouseClick(title);
            title.selectAll();
            keyClick(Qt.Key_Delete);
            compare(Fixture.noteTitle("n-1"), "");
            const list = findChild(view, "notesList");
            let row = null;
            const children = list.contentItem.children;
            for (let i = 0; i < children.length; ++i)
                if (children[i].noteId === "n-2")
                    row = children[i];
            verify(row);
            mouseClick(row);
            tryCompare(Fixture.store, "selectedNoteId", "n-2");
            compare(Fixture.noteTitle("n-1"), "Untitled");
        }

        // The field goes with its note while it still has the keyboard (another note picked
        // from the keyboard or the search): the edit is finished all the same.
        function test_field_replaced_while_editing() {
            Fixture.setNotes([note("n-1", {}), note("n-2", { createdAt: "2026-03-03T10:00:00Z" })]);
            const view = createTemporaryObject(workspaceComponent, root);
            wait(50);
            const title = findChild(view, "titleField");
            title.forceActiveFocus();
            title.selectAll();
            keyClick(Qt.Key_Delete);
            Fixture.store.requestSelectNote("n-2");
            tryCompare(Fixture.store, "selectedNoteId", "n-2");
            tryCompare(findChild(view, "titleField"), "text", "Note n-2");
            compare(Fixture.noteTitle("n-1"), "Untitled");
        }

        function test_rows_and_section_headers() {
            Fixture.setNotes([note("n-1", {}), note("n-2", { status: "failed" }),
                              note("n-3", { createdAt: "2026-03-01T10:00:00Z" })]);
            const view = createTemporaryObject(workspaceComponent, root);
            wait(100);
            const list = findChild(view, "notesList");
            compare(list.count, 3);
            const header = findChild(list, "dayCount");
            verify(header);
            compare(header.text, "2");
        }
    }
}
