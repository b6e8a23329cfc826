import QtQuick
import Qt5Compat.GraphicalEffects
import Vesko.Design

// The bubble beside a control: an arrow pointing back at it, the title with an optional badge,
// and a description on one line. It takes no clicks.
Row {
    id: root

    property string title
    property string badge
    property string description

    spacing: 0
    enabled: false

    Triangle {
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

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.title
                        font.pointSize: Theme.pointSize(12)
                        font.weight: Theme.fontWeight(600)
                        font.letterSpacing: -0.12
                        color: Theme.onInk
                    }

                    Rectangle {
                        visible: root.badge !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        width: badgeText.implicitWidth + 10
                        height: badgeText.implicitHeight + 2
                        radius: 4
                        color: Theme.veilTint(0.15)

                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: root.badge
                            font.pointSize: Theme.pointSize(10)
                            font.weight: Theme.fontWeight(500)
                            font.letterSpacing: 0.2
                            color: Theme.neutral300
                        }
                    }
                }

                Text {
                    text: root.description
                    font.pointSize: Theme.pointSize(11)
                    font.weight: Theme.fontWeight(400)
                    color: Theme.neutral400
                    wrapMode: Text.NoWrap
                }
            }
        }
    }
}
