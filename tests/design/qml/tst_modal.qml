import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        id: testCase
        name: "Modal"
        when: windowShown

        Component {
            id: backdropComponent
            Item {
                anchors.fill: parent
                property alias backdrop: backdrop
                property alias card: card
                property int dismissals: 0
                ModalBackdrop {
                    id: backdrop
                    padding: 20
                    alignment: Qt.AlignTop | Qt.AlignLeft
                    onDismiss: parent.dismissals++
                    Rectangle {
                        id: card
                        width: 100
                        height: 60
                        color: "white"
                    }
                }
            }
        }

        Component {
            id: enteringModalComponent
            Item {
                anchors.fill: parent
                property alias card: card
                ModalBackdrop {
                    blur: 2
                    padding: 16
                    Rectangle {
                        id: card
                        width: 140
                        height: 60
                        ModalEntrance { target: card; offsetY: -4; scale: 0.98; duration: 0.15 }
                    }
                }
            }
        }

        function test_aModalsCardEntersInsideItsBackdrop() {
            const scene = createTemporaryObject(enteringModalComponent, stage);
            tryCompare(scene.card, "opacity", 1);
            tryCompare(scene.card, "scale", 1);
        }

        Component {
            id: entranceComponent
            Rectangle {
                id: panel
                width: 100
                height: 50
                property alias entrance: entrance
                ModalEntrance { id: entrance; target: panel; scale: 0.9; offsetY: -4; duration: 0.15 }
            }
        }

        function test_clicks_data() {
            return [
                { tag: "outside", x: 300, y: 250, dismissals: 1 },
                { tag: "in the padding margin", x: 10, y: 10, dismissals: 1 },
                { tag: "on the content", x: 60, y: 50, dismissals: 0 }
            ];
        }

        function test_clicks(data) {
            const scene = createTemporaryObject(backdropComponent, stage);
            compare(scene.card.mapToItem(scene, 0, 0), Qt.point(20, 20));
            mouseClick(scene, data.x, data.y);
            compare(scene.dismissals, data.dismissals);
        }

        function test_frosting_data() {
            return [
                { tag: "no blur", blur: 0, opacity: 0 },
                { tag: "negative", blur: -1, opacity: 0 },
                { tag: "small", blur: 2, opacity: 0.35 },
                { tag: "large", blur: 40, opacity: 0.35 }
            ];
        }

        function test_frosting(data) {
            const scene = createTemporaryObject(backdropComponent, stage);
            scene.backdrop.blur = data.blur;
            fuzzyCompare(findChild(scene.backdrop, "material").opacity, data.opacity, 0.001);
        }

        function test_fadesIn() {
            const scene = createTemporaryObject(backdropComponent, stage);
            compare(scene.backdrop.appeared, true);
            tryCompare(scene.backdrop, "opacity", 1);
        }

        function test_entranceSettlesInPlace() {
            const panel = createTemporaryObject(entranceComponent, stage);
            compare(panel.entrance.appeared, true);
            verify(panel.opacity < 1);
            tryCompare(panel, "opacity", 1);
            tryCompare(panel, "scale", 1);
            tryCompare(panel.entrance.shift, "y", 0);
        }
    }
}
