import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        name: "MenuRow"
        when: windowShown

        Component {
            id: rowComponent
            MenuRow {
                width: 220
                iconName: "copy"
                title: "Copy link"
            }
        }

        function test_menuRow_data() {
            return [
                { tag: "normal idle", danger: false, hover: false, icon: Theme.neutral500, title: Theme.neutral800, fill: "transparent" },
                { tag: "normal hovered", danger: false, hover: true, icon: Theme.neutral900, title: Theme.ink, fill: Theme.neutral100 },
                { tag: "danger idle", danger: true, hover: false, icon: Theme.danger, title: Theme.danger, fill: "transparent" },
                { tag: "danger hovered", danger: true, hover: true, icon: Theme.dangerStrong, title: Theme.dangerStrong, fill: Theme.dangerSurface },
            ];
        }

        function test_menuRow(data) {
            const row = createTemporaryObject(rowComponent, stage, { danger: data.danger });
            if (data.hover)
                mouseMove(row, 30, 5);
            tryVerify(() => row.lit === data.hover);
            compare(row.Accessible.name, "Copy link");
            compare(findChild(row, "menuRowTitle").textFormat, Text.PlainText);
            verify(Qt.colorEqual(row.iconColor, data.icon));
            verify(Qt.colorEqual(row.titleColor, data.title));
            verify(Qt.colorEqual(row.highlightColor, data.fill));
        }

        function test_menuRowInADisabledPartShowsNoHighlight() {
            const row = createTemporaryObject(rowComponent, stage, { enabled: false });
            mouseMove(row, 30, 5);
            wait(20);
            compare(row.lit, false);
            verify(Qt.colorEqual(row.highlightColor, "transparent"));
        }
    }
}
