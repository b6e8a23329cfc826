import QtQuick
import QtTest
import Vesko.Design
import Vesko.Transcript

Item {
    id: root
    width: 300
    height: 120

    Component {
        id: textComponent
        TabularDigitsText {
            font: Theme.appFont("Satoshi-Medium", 12)
        }
    }

    TestCase {
        name: "TabularDigitsText"
        when: windowShown

        // Times with the same shape take the same width whatever their digits, so the label
        // does not jitter while the clock runs.
        function test_digits_take_equal_cells_data() {
            return [
                { tag: "minutes", a: "1:11 / 3:15", b: "0:08 / 3:15" },
                { tag: "hours", a: "1:11:11", b: "2:48:09" }
            ];
        }

        function test_digits_take_equal_cells(data) {
            const a = createTemporaryObject(textComponent, root, { text: data.a });
            const b = createTemporaryObject(textComponent, root, { text: data.b });
            compare(a.implicitWidth, b.implicitWidth);
            verify(a.digitWidth > 0);
        }

        function test_read_whole_and_plain() {
            const label = createTemporaryObject(textComponent, root, { text: "0:42 / <b>3:15</b>" });
            compare(label.Accessible.name, "0:42 / <b>3:15</b>");
            compare(label.Accessible.role, Accessible.StaticText);
            const cells = [];
            for (let i = 0; i < label.children.length; ++i)
                if (label.children[i].text !== undefined)
                    cells.push(label.children[i]);
            compare(cells.length, "0:42 / <b>3:15</b>".length);
            for (const cell of cells) {
                compare(cell.textFormat, Text.PlainText);
                compare(cell.Accessible.ignored, true);
            }
        }
    }
}
