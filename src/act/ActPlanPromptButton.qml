import QtQuick
import Vesko.Act
import Vesko.Design

// The button of the connection prompts: filled dark when primary, bordered light otherwise; a
// spinner stands in for the icon while its connect flow runs.
HoverButton {
    id: root

    required property string title
    required property string iconName
    required property bool primary
    required property bool busy
    required property ActPlanPalette colors

    readonly property color ink: root.primary ? root.colors.primaryText : root.colors.valueInk

    objectName: "promptButton"
    text: root.title
    implicitWidth: row.implicitWidth + (root.primary ? 32 : 28)
    implicitHeight: 38
    radius: 12
    opacity: root.primary && root.lit ? 0.88 : 1

    Behavior on opacity { ActEase {} }

    Rectangle {
        objectName: "promptFill"
        width: root.width
        height: root.height
        radius: 12
        color: root.primary ? root.colors.primaryFill
             : root.lit ? root.colors.hoverFill : root.colors.surface
        Behavior on color { ActEase {} }
        border.width: root.primary ? 0 : 1
        border.color: root.colors.border
    }

    Row {
        id: row
        x: root.primary ? 16 : 14
        height: root.height
        spacing: 7

        RingSpinner {
            objectName: "promptSpinner"
            visible: root.busy
            spinning: root.busy
            anchors.verticalCenter: parent.verticalCenter
            size: 13
            lineWidth: 1.6
            track: root.colors.clear
            arc: root.ink
            period: 0.7
        }

        VeskoIcon {
            visible: !root.busy
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: 14
            lineWidth: 2
            roundCaps: true
            color: root.ink
        }

        VeskoText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            maximumLineCount: 1
            font: Theme.variableFont("Inter-Regular", 14, 600, 14)
            color: root.ink
            Accessible.ignored: true
        }
    }
}
