import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// A note's title field on a fresh store per case: plain text named "Note title", a pasted line
// break or Return ends editing, Escape leaves it, and a line limit caps its height.
Item {
    id: root
    width: 600
    height: 400

    Component {
        id: fieldComponent
        NoteTitleField {
            x: 20
            y: 20
            width: 400
            store: Fixture.store
            noteId: "n-1"
        }
    }

    function note(title) {
        return { id: "n-1", userId: "u-1", userEmail: "ada@example.com", title: title,
                 createdAt: "2026-03-04T10:00:00Z", status: "ready", summary: "s" };
    }

    TestCase {
        name: "NoteTitleField"
        when: windowShown

        function init() {
            Fixture.reset();
        }

        function test_shows_data() {
            return [
                { tag: "plain", title: "Weekly sync", placeholder: false },
                { tag: "markup", title: "<b>Sales</b> <img src='x.png'>", placeholder: false },
                { tag: "blank", title: "", placeholder: true }
            ];
        }

        function test_shows(data) {
            Fixture.setNotes([note(data.title)]);
            const field = createTemporaryObject(fieldComponent, root, { maxLines: 0 });
            const edit = findChild(field, "titleField");
            compare(edit.text, data.title);
            compare(edit.textFormat, TextEdit.PlainText);
            compare(edit.Accessible.role, Accessible.EditableText);
            compare(edit.Accessible.name, "Note title");
            compare(edit.Accessible.description, data.title);
            verify(edit.activeFocusOnTab);
            const placeholder = findChild(field, "titlePlaceholder");
            compare(placeholder.visible, data.placeholder);
            compare(placeholder.textFormat, Text.PlainText);
            compare(placeholder.Accessible.ignored, true);
        }

        function test_ends_editing_data() {
            return [
                { tag: "Return", how: "return", title: "Planx" },
                { tag: "Enter", how: "enter", title: "Planx" },
                { tag: "Escape", how: "escape", title: "Planx" },
                { tag: "a pasted line break", how: "paste", title: "Plan ab" }
            ];
        }

        function test_ends_editing(data) {
            Fixture.setNotes([note("Plan")]);
            const field = createTemporaryObject(fieldComponent, root, { maxLines: 0 });
            const edit = findChild(field, "titleField");
            edit.forceActiveFocus();
            verify(field.focused);
            edit.cursorPosition = edit.length;
            if (data.how === "paste") {
                edit.insert(edit.length, " a\nb");
            } else {
                keyClick(Qt.Key_X);
                keyClick(data.how === "return" ? Qt.Key_Return
                         : data.how === "enter" ? Qt.Key_Enter : Qt.Key_Escape);
            }
            tryCompare(field, "focused", false);
            tryCompare(edit, "text", data.title);
            compare(edit.Accessible.description, data.title);
        }

        function test_line_limit_data() {
            return [
                { tag: "no limit", maxLines: 0, capped: false },
                { tag: "two lines", maxLines: 2, capped: true }
            ];
        }

        function test_line_limit(data) {
            Fixture.setNotes([note("A title long enough to wrap over several lines of this narrow field ".repeat(3))]);
            const field = createTemporaryObject(fieldComponent, root, { maxLines: data.maxLines });
            const edit = findChild(field, "titleField");
            verify(edit.contentHeight > 2 * field.lineHeight);
            if (data.capped)
                fuzzyCompare(field.height, 2 * field.lineHeight + 8, 1);
            else
                fuzzyCompare(field.height, edit.contentHeight + 8, 1);
        }

        // The title's lines stand apart by more than its font's own lines, as the field measures
        // them for its line limit, also once the text is replaced (a sync brings another title),
        // which starts the field's document afresh.
        function test_line_spacing_survives_a_new_title() {
            const words = "A title long enough to wrap over several lines of this narrow field ";
            Fixture.setNotes([note(words.repeat(2))]);
            const field = createTemporaryObject(fieldComponent, root, { maxLines: 0 });
            const edit = findChild(field, "titleField");
            const oneLine = findChild(field, "titlePlaceholder").implicitHeight;
            verify(edit.lineCount > 1);
            const spaced = edit.contentHeight / edit.lineCount;
            verify(spaced > oneLine, "more room than the font's own lines");
            fuzzyCompare(spaced, field.lineHeight, 0.1);

            Fixture.store.updateNoteTitle("n-1", words.toUpperCase().repeat(2));
            tryCompare(edit, "text", words.toUpperCase().repeat(2));
            verify(edit.lineCount > 1);
            fuzzyCompare(edit.contentHeight / edit.lineCount, spaced, 0.01);
        }

        // Setting the room between lines costs no step of the field's undo history.
        function test_typing_can_be_undone() {
            Fixture.setNotes([note("Plan")]);
            const field = createTemporaryObject(fieldComponent, root, { maxLines: 0 });
            const edit = findChild(field, "titleField");
            edit.forceActiveFocus();
            edit.cursorPosition = edit.length;
            keyClick(Qt.Key_X);
            keyClick(Qt.Key_Y);
            compare(edit.text, "Planxy");
            verify(edit.canUndo);
            keyClick(Qt.Key_Z, Qt.ControlModifier);
            compare(edit.text, "Plan");
            tryVerify(() => Fixture.noteTitle("n-1") === "Plan");
        }
    }
}
