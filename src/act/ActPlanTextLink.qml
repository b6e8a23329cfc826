import QtQuick
import Vesko.Act
import Vesko.Design

// A text link of the plan card: accent text, underlined while hovered, with the external-link
// icon when it leaves the app. Given less than its width, the title wraps.
HoverButton {
    id: root

    required property string title
    property bool showsIcon: false
    required property ActPlanPalette colors

    readonly property real iconSpace: root.showsIcon ? 3 + 11 : 0

    text: root.title
    implicitWidth: linkTitle.implicitWidth + root.iconSpace
    implicitHeight: Math.max(18, linkTitle.implicitHeight)

    Row {
        id: row
        height: root.height
        spacing: 3

        VeskoText {
            id: linkTitle
            objectName: "linkTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, root.width - root.iconSpace)
            wrapMode: Text.Wrap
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
