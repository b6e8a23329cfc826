import QtQuick
import QtTest
import Vesko.Design

Item {
    id: stage
    width: 500
    height: 400

    TestCase {
        id: testCase
        name: "FloatingMenu"
        when: windowShown

        Component {
            id: sceneComponent
            Item {
                id: scene
                anchors.fill: parent
                property alias trigger: trigger
                property alias modifier: modifier
                property alias behind: behind
                property int behindClicks: 0
                property int keysSeen: 0

                MouseArea {
                    id: behind
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    onPressed: scene.behindClicks++
                }

                Item {
                    focus: true
                    Keys.onPressed: scene.keysSeen++
                }

                Rectangle {
                    id: trigger
                    x: 100
                    y: 50
                    width: 80
                    height: 30
                    color: "grey"
                    // The trigger raises itself while its menu is presented.
                    z: modifier.isPresented ? 100 : 0

                    FloatingMenuModifier {
                        id: modifier
                        alignment: Qt.AlignBottom | Qt.AlignRight
                        anchor: Qt.point(1, 0)
                        offset: Qt.size(0, 8)
                        menu: Component {
                            Rectangle {
                                implicitWidth: 120
                                implicitHeight: 60
                                color: "white"
                            }
                        }
                    }
                }
            }
        }

        function openScene() {
            const scene = createTemporaryObject(sceneComponent, stage);
            scene.modifier.isPresented = true;
            tryVerify(() => scene.modifier.menuItem !== null);
            tryVerify(() => scene.modifier.menuSize.width > 0);
            waitForRendering(scene);
            return scene;
        }

        function test_placesTheMenusAnchorOnTheTriggersAlignmentPoint() {
            const scene = openScene();
            const menu = scene.modifier.menuItem;
            const corner = menu.mapToItem(scene, menu.width, 0);
            compare(corner.x, 180, "the menu's top-trailing corner is at the trigger's trailing edge");
            compare(corner.y, 88, "8 points below the trigger's bottom edge");
            compare(scene.trigger.z, 100);
            verify(scene.modifier.installed);
        }

        function test_escape_data() {
            return [
                { tag: "closes and is swallowed", closesOnEscape: true, open: false, keysSeen: 0 },
                { tag: "passes through when told", closesOnEscape: false, open: true, keysSeen: 1 }
            ];
        }

        function test_escape(data) {
            const scene = openScene();
            scene.modifier.closesOnEscape = data.closesOnEscape;
            keyClick(Qt.Key_Escape);
            compare(scene.modifier.isPresented, data.open);
            compare(scene.keysSeen, data.keysSeen);
        }

        function test_escapeWhileClosedIsNotSwallowed() {
            const scene = createTemporaryObject(sceneComponent, stage);
            keyClick(Qt.Key_Escape);
            compare(scene.keysSeen, 1);
            verify(!scene.modifier.installed);
        }

        function test_presses_data() {
            return [
                { tag: "left outside", x: 400, y: 300, button: Qt.LeftButton, open: false },
                { tag: "right outside", x: 20, y: 20, button: Qt.RightButton, open: false },
                { tag: "on the trigger", x: 110, y: 60, button: Qt.LeftButton, open: true },
                { tag: "in the menu", x: 100, y: 100, button: Qt.LeftButton, open: true },
                { tag: "just past the menu's right edge", x: 180, y: 100, button: Qt.LeftButton, open: false }
            ];
        }

        function test_presses(data) {
            const scene = openScene();
            const dismissed = spy.createObject(scene, { target: scene.modifier, signalName: "dismissed" });
            mousePress(scene, data.x, data.y, data.button);
            compare(scene.modifier.isPresented, true, "an outside press closes on the next turn, not at once");
            mouseRelease(scene, data.x, data.y, data.button);
            wait(0);
            tryCompare(scene.modifier, "isPresented", data.open);
            compare(dismissed.count, data.open ? 0 : 1);
            if (!data.open)
                verify(scene.behindClicks > 0, "the press still reaches what lies under the pointer");
        }

        Component {
            id: spy
            SignalSpy {}
        }

        function test_reopeningLeavesOneMonitor() {
            const before = testCase.installedMonitors();
            const scene = openScene();
            scene.modifier.isPresented = false;
            compare(testCase.installedMonitors(), before);
            scene.modifier.isPresented = true;
            scene.modifier.isPresented = true;
            compare(testCase.installedMonitors(), before + 1);
            tryVerify(() => scene.modifier.menuSize.width > 0, 1000, "measured again before it shows");
        }

        function test_aHiddenTriggerLeavesNoMonitor() {
            const before = testCase.installedMonitors();
            const scene = openScene();
            compare(testCase.installedMonitors(), before + 1);
            scene.trigger.visible = false;
            compare(testCase.installedMonitors(), before);
            compare(scene.modifier.isPresented, true, "leaving the screen keeps the caller's state");
        }

        function test_reopenedMenuIsTransparentUntilMeasured() {
            const scene = openScene();
            scene.modifier.isPresented = false;
            compare(scene.modifier.menuSize.width, 0);
            scene.modifier.isPresented = true;
            tryVerify(() => scene.modifier.menuItem !== null);
            tryCompare(findChild(scene.modifier, "menuLoader"), "opacity", 1);
        }

        // Counts installed monitors through their items' `installed` flags in this scene tree.
        function installedMonitors() {
            let count = 0;
            const visit = item => {
                if (item.installed === true && item.isPresented !== undefined && item.closesOnEscape !== undefined
                        && item.menu === undefined)
                    count++;
                for (let i = 0; i < item.children.length; ++i)
                    visit(item.children[i]);
            };
            visit(stage);
            return count;
        }
    }
}
