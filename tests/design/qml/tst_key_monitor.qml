import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 300
    height: 200

    TestCase {
        id: testCase
        name: "KeyMonitor"
        when: windowShown

        Component {
            id: sceneComponent
            Item {
                id: scene
                anchors.fill: parent
                property alias field: field
                property alias first: first
                property alias second: second
                property var firstHandler: event => event.key === Qt.Key_Return
                property int firstSeen: 0
                property int secondSeen: 0

                TextInput {
                    id: field
                    width: 200
                    height: 20
                    focus: true
                }

                KeyMonitor {
                    id: first
                    handler: event => { scene.firstSeen++; return scene.firstHandler(event); }
                }

                KeyMonitor {
                    id: second
                    handler: event => { scene.secondSeen++; return false; }
                }
            }
        }

        function test_aTakenKeyNeverReachesTheFocusedField() {
            const scene = createTemporaryObject(sceneComponent, stage);
            scene.field.forceActiveFocus();
            const accepted = spy.createObject(scene, { target: scene.field, signalName: "accepted" });
            keyClick(Qt.Key_Return);
            compare(accepted.count, 0);
            keyClick(Qt.Key_A);
            compare(scene.field.text, "a");
        }

        function test_theLatestHandlerDecides() {
            const scene = createTemporaryObject(sceneComponent, stage);
            scene.field.forceActiveFocus();
            scene.firstHandler = event => event.key === Qt.Key_B;
            keyClick(Qt.Key_B);
            keyClick(Qt.Key_C);
            compare(scene.field.text, "c");
        }

        function test_eachMonitorSeesEveryPressUntilItLeavesTheScreen() {
            const scene = createTemporaryObject(sceneComponent, stage);
            scene.field.forceActiveFocus();
            verify(scene.first.installed);
            verify(scene.second.installed);
            keyClick(Qt.Key_X);
            compare(scene.firstSeen, 1);
            compare(scene.secondSeen, 1);
            scene.second.visible = false;
            verify(!scene.second.installed);
            keyClick(Qt.Key_Y);
            compare(scene.firstSeen, 2);
            compare(scene.secondSeen, 1);
            scene.second.visible = true;
            keyClick(Qt.Key_Z);
            compare(scene.secondSeen, 2, "coming back installs a fresh monitor");
        }

        Component {
            id: spy
            SignalSpy {}
        }
    }
}
