import QtQuick
import QtTest
import Vesko.Design
import Vesko.Notes

// The prompt of a note without a summary: its line, and a button named by its label that asks
// once for a summary while one can be made and does nothing while the note is transcribed.
Item {
    id: root
    width: 600
    height: 300

    Component {
        id: ctaComponent
        GenerateSummaryCTA {
            width: root.width
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function findText(item, wanted) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.textFormat !== undefined && child.text === wanted)
                return child;
            const found = findText(child, wanted);
            if (found)
                return found;
        }
        return null;
    }

    TestCase {
        name: "GenerateSummaryCTA"
        when: windowShown

        function test_generate_data() {
            return [
                { tag: "available, click", label: "Generate summary", available: true,
                  how: "click", count: 1 },
                { tag: "available, Space", label: "Generate summary", available: true,
                  how: "space", count: 1 },
                { tag: "available, Return", label: "Generate summary", available: true,
                  how: "return", count: 1 },
                { tag: "transcribing, click", label: "Transcribing\u2026", available: false,
                  how: "click", count: 0 },
                { tag: "transcribing, Return", label: "Transcribing\u2026", available: false,
                  how: "return", count: 0 }
            ];
        }

        function test_generate(data) {
            const cta = createTemporaryObject(ctaComponent, root,
                                              { label: data.label, available: data.available });
            const line = findText(cta, "No summary has been generated yet");
            verify(line);
            compare(line.textFormat, Text.PlainText);
            compare(line.Accessible.name, "No summary has been generated yet");
            const button = findChild(cta, "generateButton");
            compare(button.Accessible.role, Accessible.Button);
            compare(button.Accessible.name, data.label);
            compare(button.enabled, data.available);
            compare(findText(button, data.label).textFormat, Text.PlainText);
            const spy = createTemporaryObject(spyComponent, root, { target: cta, signalName: "generate" });
            if (data.how === "click") {
                mouseClick(button);
            } else {
                button.forceActiveFocus();
                keyClick(data.how === "space" ? Qt.Key_Space : Qt.Key_Return);
            }
            compare(spy.count, data.count);
        }

        function test_hover_shows_only_while_it_can_act_data() {
            return [
                { tag: "available", label: "Generate", available: true },
                { tag: "transcribing", label: "Transcribing\u2026", available: false }
            ];
        }

        // A disabled button reports no hover: its face stays as it was under the pointer.
        function test_hover_shows_only_while_it_can_act(data) {
            const cta = createTemporaryObject(ctaComponent, root,
                                              { label: data.label, available: data.available });
            const button = findChild(cta, "generateButton");
            const face = findChild(cta, "generateFace");
            const c = face.color;
            const before = Qt.rgba(c.r, c.g, c.b, c.a);
            mouseMove(button, button.width / 2, button.height / 2);
            tryVerify(() => button.hovered);
            wait(Theme.quickEaseDuration + 50);
            compare(Qt.colorEqual(face.color, before), !data.available);
        }
    }
}
