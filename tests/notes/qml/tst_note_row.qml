import QtQuick
import QtTest
import Vesko.Notes

// One row of the notes list, built fresh per case from the roles the list model gives it: the
// status line shows the model's text as it comes, the duration only for a timed note, titles stay
// plain, a note without a length shows its time alone, and a click hands the note's id on.
Item {
    id: root
    width: 300
    height: 200

    Component {
        id: rowComponent
        NoteRow {
            width: root.width
        }
    }

    SignalSpy {
        id: activated
        signalName: "activated"
    }

    TestCase {
        name: "NoteRow"
        when: windowShown

        function init() {
            activated.clear();
        }

        function test_status_data() {
            return [
                { tag: "timed", kind: NotesListModel.Timed, status: "Mar 4th, 10:00",
                  duration: true, selected: true },
                { tag: "failed", kind: NotesListModel.Failed, status: "Processing failed",
                  duration: false, selected: false },
                { tag: "uploading", kind: NotesListModel.Uploading, status: "Uploading audio...",
                  duration: false, selected: false },
                { tag: "generating", kind: NotesListModel.Generating,
                  status: "Generating summary...", duration: false, selected: true }
            ];
        }

        function test_status(data) {
            const row = createTemporaryObject(rowComponent, root, {
                noteId: "n-1", title: "<b>Standup</b>", statusKind: data.kind,
                statusText: data.status, durationText: "4m 5s", isSelected: data.selected
            });
            const status = findChild(row, "rowStatus");
            compare(status.text, data.status);
            compare(status.textFormat, Text.PlainText);
            compare(findChild(row, "rowDuration").visible, data.duration);
            compare(findChild(row, "rowTitle").textFormat, Text.PlainText);
            compare(findChild(row, "rowTitle").text, "<b>Standup</b>");
            compare(row.Accessible.name, "<b>Standup</b>");
            compare(row.Accessible.description, data.status);
            compare(row.Accessible.selected, data.selected);
        }

        // A note without a known length shows its time alone, with no separator left hanging,
        // and nothing else in the row moves.
        function test_no_length() {
            const timed = { noteId: "n-1", title: "Standup", statusKind: NotesListModel.Timed,
                            statusText: "Mar 4th, 10:00", isSelected: false };
            const withLength = createTemporaryObject(rowComponent, root,
                                                     Object.assign({ durationText: "4m 5s" }, timed));
            const without = createTemporaryObject(rowComponent, root,
                                                  Object.assign({ durationText: "" }, timed));
            verify(findChild(withLength, "rowSeparator").visible);
            verify(findChild(withLength, "rowDuration").visible);
            verify(!findChild(without, "rowSeparator").visible);
            verify(!findChild(without, "rowDuration").visible);
            compare(without.height, withLength.height);
            for (const name of ["rowTitle", "rowStatus"]) {
                const shown = findChild(without, name);
                const reference = findChild(withLength, name);
                const at = shown.mapToItem(without, 0, 0);
                const referenceAt = reference.mapToItem(withLength, 0, 0);
                compare(at.x, referenceAt.x, name);
                compare(at.y, referenceAt.y, name);
            }
            compare(findChild(without, "rowStatus").text, "Mar 4th, 10:00");
        }

        function test_click() {
            const row = createTemporaryObject(rowComponent, root, {
                noteId: "n-7", title: "Retro", statusKind: NotesListModel.Timed,
                statusText: "Mar 4th, 10:00", durationText: "4m 5s", isSelected: false
            });
            activated.target = row;
            mouseClick(row);
            compare(activated.count, 1);
            compare(activated.signalArguments[0][0], "n-7");
        }
    }
}
