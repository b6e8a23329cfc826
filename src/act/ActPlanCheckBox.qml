import QtQuick
import Vesko.Act
import Vesko.Design

// A small check box with its title, as the invitation's video-call choice.
HoverButton {
    id: root

    required property ActPlanPalette colors
    required property string title

    text: root.title
    implicitWidth: row.implicitWidth
    implicitHeight: 20
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: root.checked

    Row {
        id: row
        height: root.height
        spacing: 6

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 4
            color: root.checked ? root.colors.accent : root.colors.surface
            border.width: root.checked ? 0 : 1
            border.color: root.colors.border

            VeskoIcon {
                visible: root.checked
                anchors.centerIn: parent
                name: "luCheck"
                size: 10
                lineWidth: 2.4
                roundCaps: true
                color: root.colors.onDoneMarker
            }
        }

        VeskoText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            font: Theme.variableFont("Inter-Regular", 13, 400, 14)
            color: root.colors.valueInk
            Accessible.ignored: true
        }
    }
}
