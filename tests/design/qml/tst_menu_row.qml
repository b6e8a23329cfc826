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

        // The pointer's coming eases the icon and the title into their hovered colours together
        // with the highlight, rather than switching them at once under a highlight still fading.
        function test_iconAndTitleEaseWithTheHighlight_data() {
            return [
                { tag: "normal", danger: false, idle: Theme.neutral800, lit: Theme.ink },
                { tag: "danger", danger: true, idle: Theme.danger, lit: Theme.dangerStrong },
            ];
        }

        function test_iconAndTitleEaseWithTheHighlight(data) {
            mouseMove(stage, 390, 290);
            const row = createTemporaryObject(rowComponent, stage, { danger: data.danger });
            const title = findChild(row, "menuRowTitle");
            const icon = findChild(row, "menuRowIcon");
            // A copy: a colour read from a property follows the property.
            const iconIdle = String(icon.color);
            verify(Qt.colorEqual(title.color, data.idle));
            mouseMove(row, 30, 5);
            verify(row.lit);
            verify(Qt.colorEqual(title.color, data.idle), "the title starts from its idle colour");
            compare(String(icon.color), iconIdle, "the icon starts from its idle colour");
            tryVerify(() => Qt.colorEqual(title.color, data.lit), 1000);
            tryVerify(() => Qt.colorEqual(icon.color, row.iconColor), 1000);
            verify(String(icon.color) !== iconIdle);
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
