import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        name: "BoxShadow"
        when: windowShown

        Component {
            id: shadowComponent
            BoxShadow {
                caster: Qt.rect(20, 30, 100, 40)
                tint: Theme.shadowTint(0x000000, 0.2)
                corner: 8
                deviation: 2
                reach: 4
            }
        }

        function test_spreadsByItsReachAroundTheCaster() {
            const shadow = createTemporaryObject(shadowComponent, stage);
            compare(Qt.rect(shadow.x, shadow.y, shadow.width, shadow.height), Qt.rect(16, 26, 108, 48));
            compare(shadow.shape, Qt.rect(4, 4, 100, 40));
            compare(shadow.area, Qt.size(108, 48));
            verify(shadow.visible);
        }

        function test_nothingToDraw_data() {
            return [
                { tag: "clear tint", changes: { tint: "transparent" } },
                { tag: "clear surface", changes: { surfaceAlpha: 0 } },
                { tag: "no width", changes: { caster: Qt.rect(20, 30, 0, 40) } },
                { tag: "no height", changes: { caster: Qt.rect(20, 30, 100, 0) } },
            ];
        }

        function test_nothingToDraw(data) {
            const shadow = createTemporaryObject(shadowComponent, stage, data.changes);
            verify(!shadow.visible);
        }
    }
}
