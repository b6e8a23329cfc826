import QtQuick
import Vesko.Design

// One row of a dropdown or popover menu: an optional icon, a one-line title, an optional trailing
// view at the far end, and a highlight (rounded by `radius`) while hovered. A dangerous row is
// red. The row's paddings inset its content; `spacing` parts its items. The highlight, the icon
// and the title change together on the shared quick ease as the pointer comes and goes.
VeskoButton {
    id: root

    property string title
    property bool danger: false
    property font titleFont: Theme.variableFont("Inter-Regular", 13, 500, 14)
    // A component for the view at the row's trailing edge, or null.
    property Component trailing: null

    readonly property color iconColor: root.danger
        ? (root.lit ? Theme.dangerStrong : Theme.danger)
        : (root.lit ? Theme.neutral900 : Theme.neutral500)
    readonly property color titleColor: root.danger
        ? (root.lit ? Theme.dangerStrong : Theme.danger)
        : (root.lit ? Theme.ink : Theme.neutral800)
    readonly property color highlightColor: !root.lit
        ? "transparent" : (root.danger ? Theme.dangerSurface : Theme.neutral100)

    text: root.title
    iconSize: 16
    spacing: 8
    topPadding: 7
    bottomPadding: 7
    leftPadding: 8
    rightPadding: 8
    radius: 6

    background: Rectangle {
        objectName: "highlight"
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

    contentItem: Row {
        id: row

        spacing: root.spacing

        Item {
            id: iconBox
            visible: root.iconName !== ""
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter

            VeskoIcon {
                objectName: "menuRowIcon"
                anchors.centerIn: parent
                name: root.iconName
                size: root.iconSize
                lineWidth: 2
                roundCaps: true
                color: root.iconColor

                Behavior on color {
                    ColorAnimation {
                        duration: Theme.quickEaseDuration
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.quickEaseCurve
                    }
                }
            }
        }

        VeskoText {
            id: titleText
            objectName: "menuRowTitle"

            readonly property real room: row.width - (iconBox.visible ? iconBox.width + row.spacing : 0)
                - (trailingLoader.item ? trailingLoader.width + row.spacing : 0)

            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, room))
            text: root.title
            font: Qt.font({
                family: root.titleFont.family,
                weight: root.titleFont.weight,
                pointSize: root.titleFont.pointSize,
                letterSpacing: -0.135
            })
            color: root.titleColor
            elide: Text.ElideRight

            Behavior on color {
                ColorAnimation {
                    duration: Theme.quickEaseDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            Accessible.ignored: true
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
