import QtQuick
import Vesko.Design

// The update card's close button: an ✕ on a disc that appears under the pointer.
HoverButton {
    id: root

    implicitWidth: 20
    implicitHeight: 20
    radius: 10
    tooltipTitle: qsTr("Later")
    tooltipDescription: qsTr("A downloaded update still installs when you quit Vesko.")
    Accessible.name: qsTr("Remind me later")

    Rectangle {
        width: 20
        height: 20
        radius: 10
        color: root.lit ? Theme.neutral100 : "transparent"

        VeskoIcon {
            anchors.centerIn: parent
            name: "x"
            size: 9.5
            lineWidth: 2.25
            roundCaps: true
            color: root.lit ? Theme.neutral700 : Theme.neutral400
        }
    }
}
