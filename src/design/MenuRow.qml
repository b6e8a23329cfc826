import QtQuick
import Vesko.Design

// One row of a dropdown or popover menu: an optional icon, a one-line title, an optional trailing
// view at the far end, and a highlight while hovered. A dangerous row is red.
HoverButton {
    id: root

    property string icon
    property string title
    property bool danger: false
    property font font: Theme.variableFont("Inter-Regular", 13, 500, 14)
    property real iconSize: 16
    property real spacing: 8
    property real topPadding: 7
    property real leadingPadding: 8
    property real bottomPadding: 7
    property real trailingPadding: 8
    property real radius: 6
    // A component for the view at the row's trailing edge, or null.
    property Component trailing: null

    readonly property color iconColor: root.danger
        ? (root.hovered ? Theme.dangerStrong : Theme.danger)
        : (root.hovered ? Theme.neutral900 : Theme.neutral500)
    readonly property color titleColor: root.danger
        ? (root.hovered ? Theme.dangerStrong : Theme.danger)
        : (root.hovered ? Theme.ink : Theme.neutral800)
    readonly property color highlightColor: !root.hovered
        ? "transparent" : (root.danger ? Theme.dangerSurface : Theme.neutral100)

    implicitWidth: row.implicitWidth + leadingPadding + trailingPadding
    implicitHeight: row.implicitHeight + topPadding + bottomPadding
    Accessible.name: root.title

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.highlightColor

        Behavior on color {
            ColorAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

    Row {
        id: row

        x: root.leadingPadding
        y: root.topPadding
        width: root.width - root.leadingPadding - root.trailingPadding
        spacing: root.spacing

        Item {
            id: iconBox
            visible: root.icon !== ""
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter

            VeskoIcon {
                anchors.centerIn: parent
                name: root.icon
                size: root.iconSize
                lineWidth: 2
                roundCaps: true
                color: root.iconColor
            }
        }

        Text {
            id: titleText

            readonly property real room: row.width - (iconBox.visible ? iconBox.width + row.spacing : 0)
                - (trailingLoader.item ? trailingLoader.width + row.spacing : 0)

            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, room))
            text: root.title
            font.family: root.font.family
            font.weight: root.font.weight
            font.pointSize: root.font.pointSize
            font.letterSpacing: -0.135
            color: root.titleColor
            elide: Text.ElideRight
            maximumLineCount: 1
            wrapMode: Text.NoWrap
        }

        // The flexible spacer: whatever width the title leaves.
        Item {
            width: Math.max(0, titleText.room - titleText.width)
            height: 1
        }

        Loader {
            id: trailingLoader
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: root.trailing
            active: root.trailing !== null
            visible: active
        }
    }
}
