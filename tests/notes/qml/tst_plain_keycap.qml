import QtQuick
import QtTest
import Vesko.Notes

// A key's label on a tile: the text is plain, the tile wraps it with its padding, and the
// screen reader skips it as decoration.
Item {
    id: root
    width: 200
    height: 100

    Component {
        id: keycapComponent
        PlainKeycap {}
    }

    TestCase {
        name: "PlainKeycap"
        when: windowShown

        function test_shows_data() {
            return [
                { tag: "return", text: "\u21b5", horizontal: 5, vertical: 1 },
                { tag: "word", text: "Esc", horizontal: 8, vertical: 3 },
                { tag: "markup", text: "<b>K</b>", horizontal: 5, vertical: 2 }
            ];
        }

        function test_shows(data) {
            const keycap = createTemporaryObject(keycapComponent, root, {
                text: data.text, horizontalPadding: data.horizontal, verticalPadding: data.vertical
            });
            const label = keycap.children[1];
            compare(label.text, data.text);
            compare(label.textFormat, Text.PlainText);
            compare(keycap.implicitWidth, label.implicitWidth + 2 * data.horizontal);
            compare(keycap.implicitHeight, label.implicitHeight + 2 * data.vertical);
            compare(keycap.Accessible.ignored, true);
        }
    }
}
