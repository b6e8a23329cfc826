import QtQuick
import QtTest
import Vesko.Notes
import NotesTestFixture

// A failed note's card: the heading and the service's failure text in full, as plain text that
// a screen reader reads and that never fetches anything it names.
Item {
    id: root
    width: 600
    height: 400

    Component {
        id: cardComponent
        FailedProcessingCard {
            width: root.width
        }
    }

    TestCase {
        name: "FailedProcessingCard"
        when: windowShown

        function test_message_data() {
            return [
                { tag: "plain", message: "The audio could not be decoded." },
                { tag: "several lines", message: "Upload failed.\nPlease try again later." },
                { tag: "markup", message: "<b>Oops</b> <img src=\"http://127.0.0.1:"
                                          + Fixture.watchPort + "/x.png\">" },
                { tag: "empty", message: "" }
            ];
        }

        function test_message(data) {
            const hits = Fixture.watchHits;
            const card = createTemporaryObject(cardComponent, root, { message: data.message });
            const text = findChild(card, "failureMessage");
            compare(text.text, data.message);
            compare(text.textFormat, Text.PlainText);
            compare(text.Accessible.role, Accessible.StaticText);
            compare(text.Accessible.name, data.message);
            compare(text.wrapMode, Text.Wrap);
            // The card grows with its text.
            verify(card.height >= text.height + 48);
            wait(50);
            compare(Fixture.watchHits, hits);
        }

        function test_heading() {
            const card = createTemporaryObject(cardComponent, root, { message: "x" });
            const text = findChild(card, "failureMessage");
            const heading = text.parent.children[0];
            compare(heading.text, "Audio Processing Failed");
            compare(heading.textFormat, Text.PlainText);
            compare(heading.Accessible.role, Accessible.StaticText);
            compare(heading.Accessible.name, "Audio Processing Failed");
        }
    }
}
