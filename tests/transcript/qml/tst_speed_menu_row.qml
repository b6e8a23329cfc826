import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

Item {
    id: root
    width: 300
    height: 120

    Component {
        id: rowComponent
        SpeedMenuRow {
            x: 20
            y: 20
            width: 140
        }
    }

    TestCase {
        name: "SpeedMenuRow"
        when: windowShown

        function test_selected_and_normal_data() {
            return [
                { tag: "1x selected", rate: 1, text: "1x", selected: true, normal: true, weight: "Satoshi-Bold" },
                { tag: "1x", rate: 1, text: "1x", selected: false, normal: true, weight: "Satoshi-Medium" },
                { tag: "1.5x selected", rate: 1.5, text: "1.5x", selected: true, normal: false, weight: "Satoshi-Bold" },
                { tag: "0.75x", rate: 0.75, text: "0.75x", selected: false, normal: false, weight: "Satoshi-Medium" }
            ];
        }

        function test_selected_and_normal(data) {
            const row = createTemporaryObject(rowComponent, root,
                                              { rate: data.rate, rateText: data.text, isSelected: data.selected });
            const text = findChild(row, "rateText");
            compare(text.text, data.text);
            compare(text.textFormat, Text.PlainText);
            compare(text.font.family, Theme.appFont(data.weight, 12).family);
            compare(findChild(row, "normalText").visible, data.normal);
            compare(findChild(row, "checkMark").visible, data.selected);
            const background = findChild(row, "rowBackground");
            if (data.selected)
                compare(background.color, Theme.neutral100);
            else
                compare(background.color.a, 0);
            compare(row.Accessible.selected, data.selected);
            compare(row.Accessible.checked, data.selected);
            compare(row.Accessible.name, data.text);
            compare(row.Accessible.role, Accessible.MenuItem);
        }

        function test_hover_tints_an_unselected_row() {
            const row = createTemporaryObject(rowComponent, root,
                                              { rate: 2, rateText: "2x", isSelected: false });
            mouseMove(row, 10, 5);
            tryCompare(findChild(row, "rowBackground"), "color", Theme.rowHover);
            tryCompare(findChild(row, "rateText"), "color", Theme.neutral900);
        }

        function test_click_and_return_run_the_action_data() {
            return [{ tag: "click", key: false }, { tag: "return", key: true }];
        }

        function test_click_and_return_run_the_action(data) {
            let chosen = 0;
            const row = createTemporaryObject(rowComponent, root,
                                              { rate: 1.25, rateText: "1.25x", isSelected: false });
            row.clicked.connect(() => { chosen += 1; });
            if (data.key) {
                row.forceActiveFocus();
                keyClick(Qt.Key_Return);
            } else {
                mouseClick(row);
            }
            compare(chosen, 1);
        }
    }
}
