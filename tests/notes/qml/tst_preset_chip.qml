import QtQuick
import QtTest
import Vesko.Notes

// One preset of the date popover: its caption is its plain label and accessible name, the active
// preset reads as checked, and a click, Space or Return picks it.
Item {
    id: root
    width: 300
    height: 100

    Component {
        id: chipComponent
        PresetChip {}
    }

    SignalSpy {
        id: picked
        signalName: "picked"
    }

    TestCase {
        name: "PresetChip"
        when: windowShown

        function init() {
            picked.clear();
        }

        function test_shows_data() {
            return [
                { tag: "active", caption: "Today", isActive: true },
                { tag: "inactive", caption: "7D", isActive: false },
                { tag: "markup", caption: "<b>All</b>", isActive: false }
            ];
        }

        function test_shows(data) {
            const chip = createTemporaryObject(chipComponent, root,
                                               { caption: data.caption, isActive: data.isActive });
            const label = chip.contentItem.children[1];
            compare(label.text, data.caption);
            compare(label.textFormat, Text.PlainText);
            compare(chip.Accessible.name, data.caption);
            compare(chip.Accessible.role, Accessible.Button);
            compare(chip.Accessible.checkable, true);
            compare(chip.Accessible.checked, data.isActive);
            verify(chip.activeFocusOnTab);
        }

        function test_pick_data() {
            return [{ tag: "click", key: 0 }, { tag: "space", key: Qt.Key_Space },
                    { tag: "return", key: Qt.Key_Return }];
        }

        function test_pick(data) {
            const chip = createTemporaryObject(chipComponent, root,
                                               { caption: "30D", isActive: false });
            picked.target = chip;
            if (data.key === 0) {
                mouseClick(chip);
            } else {
                chip.forceActiveFocus();
                keyClick(data.key);
            }
            compare(picked.count, 1);
        }
    }
}
