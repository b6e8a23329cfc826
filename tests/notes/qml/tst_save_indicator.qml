import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// The save indicator over a real store whose service does not answer: "Saved" at rest, then
// "Auto-saving" while an edit waits, then a failure that takes Tab focus and retries on a click,
// Space or Return. Its text is plain and doubles as its accessible name, the help as description.
Item {
    id: root
    width: 300
    height: 100

    Component {
        id: indicatorComponent
        SaveIndicator {
            store: Fixture.store
        }
    }

    SignalSpy {
        id: statusChanges
        signalName: "saveStatusChanged"
    }

    TestCase {
        name: "SaveIndicator"
        when: windowShown

        function init() {
            Fixture.reset();
            statusChanges.clear();
        }

        function failed() {
            Fixture.setNotes([{ id: "n-1", userId: "u-1", userEmail: "ada@example.com",
                                title: "Standup", createdAt: "2026-03-04T10:00:00Z",
                                status: "ready", summary: "" }]);
            const indicator = createTemporaryObject(indicatorComponent, root);
            const text = findChild(indicator, "saveText");
            compare(text.text, "Saved");
            compare(text.textFormat, Text.PlainText);
            compare(indicator.Accessible.name, "Saved");
            compare(indicator.Accessible.description, "All changes saved to cloud");
            compare(indicator.activeFocusOnTab, false);

            Fixture.store.updateNoteTitle("n-1", "Standup 2");
            tryCompare(text, "text", "Auto-saving");
            compare(indicator.Accessible.name, "Auto-saving");
            tryVerify(() => text.text === "Save failed" || text.text === "Offline", 10000);
            compare(indicator.Accessible.name, text.text);
            verify(indicator.Accessible.description.endsWith("Click to retry."));
            verify(indicator.activeFocusOnTab);
            return indicator;
        }

        function test_retry_data() {
            return [{ tag: "click", key: 0 }, { tag: "space", key: Qt.Key_Space },
                    { tag: "return", key: Qt.Key_Return }];
        }

        function test_retry(data) {
            const indicator = failed();
            statusChanges.target = Fixture.store;
            statusChanges.clear();
            if (data.key === 0) {
                mouseClick(indicator);
            } else {
                indicator.forceActiveFocus();
                keyClick(data.key);
            }
            // The retry sends the edit again: the store goes back through saving.
            tryVerify(() => statusChanges.count >= 1, 5000);
        }

        // A new status cross-fades with the one it replaces, whose words stay on the fading line;
        // at rest no second line is drawn.
        function test_a_new_status_cross_fades() {
            Fixture.setNotes([{ id: "n-1", userId: "u-1", userEmail: "ada@example.com",
                                title: "Standup", createdAt: "2026-03-04T10:00:00Z",
                                status: "ready", summary: "" }]);
            const indicator = createTemporaryObject(indicatorComponent, root);
            const leaving = findChild(indicator, "leavingStatus");
            compare(leaving.visible, false);

            Fixture.store.updateNoteTitle("n-1", "Standup 2");
            compare(findChild(indicator, "saveText").text, "Auto-saving");
            compare(findChild(indicator, "leavingText").text, "Saved");
            verify(leaving.visible, "the old status fades out");
            tryCompare(leaving, "visible", false);
        }
    }
}
