import QtQuick
import Vesko.Design

// One row of the settings sidebar (35.9 pt tall): its icon and title, and the update dot when it
// has one. The current page's row is filled and bolder; another row takes a lighter fill under
// the pointer. Its fill is rounded on the left only, so it runs out to the sidebar's edge.
HoverButton {
    id: root

    required property string title
    required property string symbol
    property bool isActive: false
    property bool showsBadge: false

    height: 35.9
    radius: 8
    Accessible.name: root.title
    Accessible.selected: root.isActive

    Item {
        width: root.width
        height: 35.9

        // Rounded on the left; the right corners are square.
        Rectangle {
            id: fill
            anchors.fill: parent
            radius: 8
            color: root.isActive ? Theme.rowSelected : root.lit ? Theme.rowHover : Qt.alpha(Theme.rowHover, 0)

            Behavior on color {
                ColorAnimation {
                    duration: Theme.motion(150)
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }
        }
        Rectangle {
            anchors.right: parent.right
            width: 8
            height: parent.height
            color: fill.color
        }

        VeskoIcon {
            id: icon
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: root.symbol
            size: 17
            lineWidth: root.isActive ? 2 : 1.75
            roundCaps: true
            color: root.isActive ? Theme.inkStrong : root.lit ? Theme.ink : Theme.neutral500
            Accessible.ignored: true

            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }

        SettingsLabel {
            objectName: "navTitle"
            anchors.left: icon.right
            anchors.leftMargin: 12
            anchors.right: badge.visible ? badge.left : parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            size: 14
            weight: root.isActive ? 600 : 450
            tracking: -0.154
            color: root.isActive ? Theme.inkStrong : root.lit ? Theme.ink : Theme.neutral700
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true

            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }

        Rectangle {
            id: badge
            objectName: "updateDot"
            anchors.right: parent.right
            anchors.rightMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsBadge
            width: 7
            height: 7
            radius: 3.5
            color: Theme.neutral900
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Update available")
            Accessible.ignored: !root.showsBadge
        }
    }
}
