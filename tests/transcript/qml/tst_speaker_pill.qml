import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

Item {
    id: root
    width: 300
    height: 120

    Component {
        id: pillComponent
        SpeakerPill {
            x: 20
            y: 20
            dotColor: Theme.token("speakerViolet")
        }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "clicked" }
    }

    TestCase {
        name: "SpeakerPill"
        when: windowShown

        function test_the_name_is_plain_text_on_one_line_data() {
            return [
                { tag: "markup", name: "<b>Bob</b> <img src='http://127.0.0.1:9/x.png'>" },
                { tag: "line break", name: "Ada\nLovelace" },
                { tag: "plain", name: "Alice" }
            ];
        }

        function test_the_name_is_plain_text_on_one_line(data) {
            const pill = createTemporaryObject(pillComponent, root,
                                               { speakerName: data.name, accessibleName: "Speaker " + data.name });
            const label = findChild(pill, "speakerLabel");
            compare(label.text, data.name);
            compare(label.textFormat, Text.PlainText);
            compare(label.lineCount, 1);
            compare(findChild(pill, "speakerDot").color, Theme.token("speakerViolet"));
            compare(pill.Accessible.name, "Speaker " + data.name);
            compare(pill.Accessible.role, Accessible.Button);
        }

        function test_click_and_return_open_the_editor_data() {
            return [{ tag: "click", key: false }, { tag: "return", key: true }];
        }

        function test_click_and_return_open_the_editor(data) {
            const pill = createTemporaryObject(pillComponent, root,
                                               { speakerName: "Alice", accessibleName: "Alice" });
            const spy = createTemporaryObject(spyComponent, root, { target: pill });
            if (data.key) {
                pill.forceActiveFocus();
                keyClick(Qt.Key_Return);
            } else {
                mouseClick(pill);
            }
            compare(spy.count, 1);
        }

        function test_hover_deepens_the_tint() {
            const pill = createTemporaryObject(pillComponent, root,
                                               { speakerName: "Alice", accessibleName: "Alice" });
            const fill = findChild(pill, "pillFill");
            const resting = fill.color.a;
            mouseMove(pill, 5, 5);
            verify(fill.color.a > resting);
        }
    }
}
