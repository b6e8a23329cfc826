import QtQuick
import QtTest
import Vesko.App
import Vesko.Design

Item {
    id: root
    width: 200
    height: 200

    Component {
        id: sceneComponent
        Item {
            property int clicks: 0
            anchors.fill: parent
            MouseArea {
                anchors.fill: parent
                onClicked: parent.clicks++
            }
            WindowBackground {
                objectName: "background"
                anchors.fill: parent
            }
        }
    }

    TestCase {
        name: "WindowBackground"
        when: windowShown

        function test_drawsTheWindowColourAndTakesNoClicks() {
            const scene = createTemporaryObject(sceneComponent, root)
            verify(Qt.colorEqual(findChild(scene, "background").color, Theme.windowBackground))
            mouseClick(scene, 50, 50)
            compare(scene.clicks, 1)
        }
    }
}
