import QtQuick
import Vesko.Design

// How far the sample is towards its 20 seconds: a 3-pt track that fills with teal.
Item {
    id: root

    required property real progress
    required property string valueText

    implicitHeight: 3
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Recording progress")
    Accessible.description: root.valueText

    Rectangle {
        anchors.fill: parent
        radius: 2
        color: Theme.neutral200
    }

    Rectangle {
        objectName: "progressFill"
        height: parent.height
        width: parent.width * Math.max(0, Math.min(1, root.progress))
        radius: 2
        color: Theme.teal
        Behavior on width { NumberAnimation { duration: Theme.motion(120) } }
    }
}
