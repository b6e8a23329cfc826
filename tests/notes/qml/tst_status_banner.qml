import QtQuick
import QtTest
import Vesko.Notes

// The processing placeholder's status line: the service's text as it comes, plain and wrapped,
// the banner growing with it.
Item {
    id: root
    width: 300
    height: 400

    Component {
        id: bannerComponent
        StatusBanner {
            width: 300
        }
    }

    TestCase {
        name: "StatusBanner"
        when: windowShown

        function test_shows_data() {
            return [
                { tag: "short", text: "Transcribing audio...", lines: 1 },
                { tag: "markup", text: "<b>Summarising</b>", lines: 1 },
                { tag: "long", text: "Generating your summary. ".repeat(12), lines: 2 }
            ];
        }

        function test_shows(data) {
            const banner = createTemporaryObject(bannerComponent, root, { text: data.text });
            const label = banner.children[2];
            compare(label.text, data.text);
            compare(label.textFormat, Text.PlainText);
            verify(label.lineCount >= data.lines);
            verify(label.width <= banner.width);
            compare(banner.height, label.implicitHeight + 32);
        }
    }
}
