import QtQuick
import Vesko.ActionItems
import Vesko.Design

// Three bars that rise and fall in turn while an item's moment plays; redrawn every frame.
Item {
    id: root

    property color color: Theme.neutral900
    property real seconds: Date.now() / 1000

    implicitWidth: 11
    implicitHeight: 10
    Accessible.ignored: true

    FrameAnimation {
        running: root.visible && !Theme.reduceMotion
        onTriggered: root.seconds = Date.now() / 1000
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 1.5

        Repeater {
            model: 3

            Rectangle {
                required property int index

                anchors.bottom: parent.bottom
                width: 2.5
                height: (0.3 + 0.7 * ActionItemsLook.equalizerLevel(root.seconds, index)) * 10
                radius: 1
                color: root.color
            }
        }
    }
}
