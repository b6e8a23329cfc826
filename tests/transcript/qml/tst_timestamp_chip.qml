import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

Item {
    id: root
    width: 300
    height: 120

    Component {
        id: chipComponent
        TimestampChip {
            x: 20
            y: 20
            timeRange: "1:15 - 1:23"
            helpText: "Play from 1:15"
        }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "clicked" }
    }

    TestCase {
        name: "TimestampChip"
        when: windowShown

        function test_shows_the_range_in_plain_text() {
            const chip = createTemporaryObject(chipComponent, root);
            const text = findChild(chip, "timeRange");
            compare(text.text, "1:15 - 1:23");
            compare(text.textFormat, Text.PlainText);
            compare(chip.Accessible.name, "Play from 1:15");
            compare(chip.Accessible.role, Accessible.Button);
        }

        function test_hover_fills_it_with_the_accent() {
            const chip = createTemporaryObject(chipComponent, root);
            const text = findChild(chip, "timeRange");
            compare(text.color, Theme.neutral600);
            mouseMove(chip, 5, 5);
            tryCompare(findChild(chip, "chipFill"), "color", Theme.accent);
            tryCompare(text, "color", Theme.white);
        }

        function test_click_and_return_play_data() {
            return [{ tag: "click", key: false }, { tag: "return", key: true }];
        }

        function test_click_and_return_play(data) {
            const chip = createTemporaryObject(chipComponent, root);
            const spy = createTemporaryObject(spyComponent, root, { target: chip });
            if (data.key) {
                chip.forceActiveFocus();
                keyClick(Qt.Key_Return);
            } else {
                mouseClick(chip);
            }
            compare(spy.count, 1);
        }
    }
}
