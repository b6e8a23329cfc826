import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

Item {
    id: root
    width: 300
    height: 120

    Component {
        id: boxComponent
        ApplyToAllCheckbox {
            id: box
            x: 20
            y: 20
            // Stands in for the editor, which flips the flag it hands in.
            onToggled: box.isOn = !box.isOn
        }
    }

    TestCase {
        name: "ApplyToAllCheckbox"
        when: windowShown

        function test_state_data() {
            return [
                { tag: "on", on: true, description: "On" },
                { tag: "off", on: false, description: "Off" }
            ];
        }

        function test_state(data) {
            const box = createTemporaryObject(boxComponent, root,
                                              { isOn: data.on, text: "Rename all \"<b>Alice</b>\"" });
            compare(box.Accessible.role, Accessible.CheckBox);
            compare(box.Accessible.checked, data.on);
            compare(box.Accessible.description, data.description);
            compare(box.Accessible.name, "Rename all \"<b>Alice</b>\"");
            const label = findChild(box, "checkboxLabel");
            compare(label.textFormat, Text.PlainText);
            compare(findChild(box, "checkBox").color, data.on ? Theme.accent : Theme.checkboxFill);
        }

        // The text toggles as the box does.
        function test_box_text_and_return_toggle_data() {
            return [{ tag: "box", target: "checkBox" }, { tag: "text", target: "checkboxLabel" },
                    { tag: "return", target: "" }];
        }

        function test_box_text_and_return_toggle(data) {
            const box = createTemporaryObject(boxComponent, root, { isOn: true, text: "Rename all" });
            if (data.target === "") {
                box.forceActiveFocus();
                keyClick(Qt.Key_Return);
            } else {
                mouseClick(findChild(box, data.target));
            }
            verify(!box.isOn);
            compare(box.Accessible.checked, false);
        }
    }
}
