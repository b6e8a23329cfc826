import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 500
    height: 200

    TestCase {
        id: testCase
        name: "SideTooltip"
        when: windowShown

        Component {
            id: controlComponent
            Rectangle {
                x: 20
                y: 40
                width: 40
                height: 30
                // The control raises itself while hovered, so that the bubble draws over its
                // neighbours.
                z: modifier.hovered ? 100 : 0
                property alias modifier: modifier
                SideTooltipModifier {
                    id: modifier
                    title: "Ask"
                    description: "Questions over your meetings"
                }
            }
        }

        function test_hover_data() {
            return [
                { tag: "enabled", enabled: true, opacity: 1 },
                { tag: "disabled", enabled: false, opacity: 0 }
            ];
        }

        function test_hover(data) {
            const control = createTemporaryObject(controlComponent, stage);
            control.modifier.tooltipEnabled = data.enabled;
            const bubble = findChild(control.modifier, "sideTooltip");
            compare(bubble.opacity, 0);
            mouseMove(control, 10, 10);
            tryCompare(control.modifier, "hovered", true);
            compare(control.z, 100);
            tryCompare(bubble, "x", 45);
            tryCompare(bubble, "opacity", data.opacity);
            compare(bubble.y, (30 - bubble.height) / 2);
            mouseMove(stage, 400, 190);
            tryCompare(control.modifier, "hovered", false);
            compare(control.z, 0);
            tryCompare(bubble, "x", 39);
        }
    }
}
