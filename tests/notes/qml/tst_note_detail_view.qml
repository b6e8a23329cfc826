import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// One note's document over a real store, by the note's state: the failure card with the service's
// message kept plain, the processing placeholder, or the title with the generate prompt.
Item {
    id: root
    width: 900
    height: 700

    Flickable {
        id: scroller
        anchors.fill: parent
    }

    Component {
        id: viewComponent
        NoteDetailView {
            width: root.width
            store: Fixture.store
            scrollView: scroller
        }
    }

    function note(id, more) {
        const base = { id: id, userId: "u-1", userEmail: "ada@example.com", title: "Note " + id,
                       createdAt: "2026-03-04T10:00:00Z", status: "ready", summary: "" };
        for (const key in more)
            base[key] = more[key];
        return base;
    }

    TestCase {
        name: "NoteDetailView"
        when: windowShown

        function init() {
            Fixture.reset();
        }

        function test_state_data() {
            return [
                { tag: "failed, markup", more: { status: "failed", summary: "<b>Silent</b> audio" },
                  shown: "failedCard", hidden: ["processingPlaceholder", "generatePrompt"] },
                { tag: "summarising", more: { status: "processing", processingMode: "summarising" },
                  shown: "processingPlaceholder", hidden: ["failedCard", "generatePrompt"] },
                { tag: "transcribing", more: { status: "processing", processingMode: "transcribing" },
                  shown: "generatePrompt", hidden: ["failedCard", "processingPlaceholder"] }
            ];
        }

        function test_state(data) {
            Fixture.setNotes([note("n-1", data.more)]);
            const view = createTemporaryObject(viewComponent, root, { noteId: "n-1" });
            tryVerify(() => findChild(view, data.shown).visible);
            for (const name of data.hidden)
                compare(findChild(view, name).visible, false, name);
            verify(findChild(view, "noteDocTop").visible);
            if (data.shown === "failedCard") {
                const message = findChild(view, "failureMessage");
                compare(message.text, data.more.summary);
                compare(message.textFormat, Text.PlainText);
            }
        }
    }
}
