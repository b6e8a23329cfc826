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
        id: signalSpy
        SignalSpy {}
    }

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

        // "Try Again" shows only while the upload can be sent again, and asks for it.
        function test_retry_data() {
            return [{ tag: "retryable", canRetry: true }, { tag: "not", canRetry: false }];
        }

        function test_retry(data) {
            const card = createTemporaryObject(cardComponent, root,
                                               { message: "x", canRetry: data.canRetry });
            const button = findChild(card, "retryUpload");
            compare(button.visible, data.canRetry);
            const retried = createTemporaryObject(signalSpy, root, { target: card,
                                                                     signalName: "retry" });
            if (data.canRetry) {
                compare(button.Accessible.name, "Try Again");
                mouseClick(button);
                compare(retried.count, 1);
            }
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
