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

        // A control at the window's right has no room past it: the bubble stands before it, all
        // of it in the window, pointing back at the control; back at the left, it goes there.
        function test_noRoomOnTheRight() {
            const control = createTemporaryObject(controlComponent, stage, { x: 440 });
            const bubble = findChild(control.modifier, "sideTooltip");
            mouseMove(control, 10, 10);
            tryCompare(bubble, "opacity", 1);
            // The slide and the fade end on their own clocks.
            tryCompare(bubble, "x", -bubble.width - 5);
            verify(bubble.pointsRight);
            const left = bubble.mapToItem(null, 0, 0).x;
            verify(left >= 0 && left + bubble.width <= control.x, "inside the window, before the control");
            compare(findChild(bubble, "tooltipArrow").rotation, 180);

            mouseMove(stage, 400, 190);
            tryCompare(bubble, "opacity", 0);
            control.x = 20;
            mouseMove(control, 10, 10);
            tryCompare(bubble, "opacity", 1);
            tryCompare(bubble, "x", 45);
            verify(!bubble.pointsRight);
        }
    }
}
