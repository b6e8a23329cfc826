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
        SwitchSpeakerChip {
            x: 20
            y: 20
            dotColor: Theme.token("speakerCyan")
        }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "clicked" }
    }

    TestCase {
        name: "SwitchSpeakerChip"
        when: windowShown

        function test_name_plain_and_named_for_assistive_technologies_data() {
            return [
                { tag: "markup", name: "<u>Carol</u>" },
                { tag: "plain", name: "Dan" }
            ];
        }

        function test_name_plain_and_named_for_assistive_technologies(data) {
            const chip = createTemporaryObject(chipComponent, root,
                                               { speakerName: data.name, helpText: "Switch to " + data.name });
            const label = findChild(chip, "chipLabel");
            compare(label.text, data.name);
            compare(label.textFormat, Text.PlainText);
            compare(chip.Accessible.name, "Switch to " + data.name);
            compare(findChild(chip, "chipDot").color, Theme.token("speakerCyan"));
        }

        function test_hover_darkens_the_chip() {
            const chip = createTemporaryObject(chipComponent, root,
                                               { speakerName: "Dan", helpText: "Switch to Dan" });
            compare(findChild(chip, "chipFill").color, Theme.neutral100);
            mouseMove(chip, 5, 5);
            tryCompare(findChild(chip, "chipFill"), "color", Theme.neutral200);
            tryCompare(findChild(chip, "chipLabel"), "color", Theme.neutral900);
        }

        function test_click_and_return_switch_data() {
            return [{ tag: "click", key: false }, { tag: "return", key: true }];
        }

        function test_click_and_return_switch(data) {
            const chip = createTemporaryObject(chipComponent, root,
                                               { speakerName: "Dan", helpText: "Switch to Dan" });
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
