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
        color: Qt.alpha(Theme.neutral100, root.lit ? 1 : 0)

        Behavior on color {
            ColorAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }

        VeskoIcon {
            anchors.centerIn: parent
            name: "x"
            size: 9.5
            lineWidth: 2.25
            roundCaps: true
            color: root.lit ? Theme.neutral700 : Theme.neutral400

            Behavior on color {
                ColorAnimation {
                    duration: Theme.quickEaseDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }
        }
    }
}
