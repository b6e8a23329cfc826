import QtQuick
import Vesko.Design

// One tab of the expanded sidebar: icon and title, active while the store shows its tab. A row of
// the sidebar's tabs model; a click asks for the tab through `clicked`.
HoverButton {
    id: root

    required property string tab
    required property string title
    required iconName
    required roundCaps
    required active

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16
    radius: 8
    Accessible.name: root.title

    // 1 under the pointer, 0 away from it: hover changes ease on the quick curve, a change of
    // tab shows at once.
    property real hoverLevel: root.lit ? 1 : 0

    Behavior on hoverLevel {
        NumberAnimation {
            duration: Theme.quickEaseDuration
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.quickEaseCurve
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.active ? Theme.rowSelected : Qt.alpha(Theme.rowHover, root.hoverLevel)
    }

    Row {
        id: row
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        VeskoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: 17
            lineWidth: root.active ? 2 : 1.75
            roundCaps: root.roundCaps
            color: root.active ? Theme.inkStrong : Qt.tint(Theme.neutral500, Qt.alpha(Theme.ink, root.hoverLevel))
        }
        VeskoText {
            objectName: "navTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            textStyle: root.active ? VeskoText.NavTitleActive : VeskoText.NavTitle
            color: root.active ? Theme.inkStrong : Qt.tint(Theme.neutral700, Qt.alpha(Theme.ink, root.hoverLevel))
            Accessible.ignored: true
        }
    }
}
