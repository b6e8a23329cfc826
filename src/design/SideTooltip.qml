import QtQuick
import Vesko.Design

// The bubble beside a control: an arrow pointing back at it, the title with an optional badge,
// and a description on one line. It takes no clicks.
Row {
    id: root

    property string title
    property string badge
    property string description
    // The bubble stands before the control: the arrow is on its right, pointing right.
    property bool pointsRight: false

    spacing: 0
    enabled: false
    layoutDirection: root.pointsRight ? Qt.RightToLeft : Qt.LeftToRight

    Triangle {
        objectName: "tooltipArrow"
        rotation: root.pointsRight ? 180 : 0
        anchors.verticalCenter: parent.verticalCenter
        width: 5
        height: 10
        color: Theme.neutral900
    }

    ShadowStack {
        anchors.verticalCenter: parent.verticalCenter
        layers: [
            { color: Theme.shadowTint(0x000000, 0.24), radius: 10, x: 0, y: 4 },
            { color: Theme.shadowTint(0x000000, 0.12), radius: 3, x: 0, y: 2 }
        ]

        Rectangle {
            width: stack.implicitWidth + 20
            height: stack.implicitHeight + 12
            radius: 8
            color: Theme.neutral900
            border.width: 1
            border.color: Theme.veilTint(0.12)

            Column {
                id: stack
                x: 10
                y: 6
                spacing: 3

                Row {
                    spacing: 6

                    VeskoText {
                        objectName: "tooltipTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.title
                        textStyle: VeskoText.TooltipTitle
                    }

                    Rectangle {
                        visible: root.badge !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        width: badgeText.implicitWidth + 10
                        height: badgeText.implicitHeight + 2
                        radius: 4
                        color: Theme.veilTint(0.15)

                        VeskoText {
                            id: badgeText
                            anchors.centerIn: parent
                            text: root.badge
                            textStyle: VeskoText.TooltipBadge
                        }
                    }
                }

                VeskoText {
                    objectName: "tooltipDescription"
                    text: root.description
                    textStyle: VeskoText.TooltipDescription
                    wrapMode: Text.NoWrap
                }
            }
        }
    }
}
