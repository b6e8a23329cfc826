import QtQuick
import Vesko.Act
import Vesko.Design

// A text link of the plan card: accent text, underlined while hovered, with the external-link
// icon when it leaves the app.
HoverButton {
    id: root

    required property string title
    property bool showsIcon: false
    required property ActPlanPalette colors

    text: root.title
    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(18, row.implicitHeight)

    Row {
        id: row
        height: root.height
        spacing: 3

        VeskoText {
            objectName: "linkTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            underline: root.lit
            font: Theme.variableFont("Inter-Regular", 13, 500, 14)
            color: root.colors.accent
            Accessible.ignored: true
        }

        VeskoIcon {
            visible: root.showsIcon
            anchors.verticalCenter: parent.verticalCenter
            name: "externalLink"
            size: 11
            lineWidth: 2
            roundCaps: true
            color: root.colors.accent
        }
    }
}
