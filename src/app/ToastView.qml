import QtQuick
import QtQuick.Layouts
import Vesko.App
import Vesko.Design

// One line of news at the bottom of the window: a success or error badge, the text and a
// dismiss button. It rises in from 14 points lower while it sharpens and fades in.
Item {
    id: root

    property string text
    property bool markedError: false
    property bool appeared: false

    readonly property bool isError: ToastLook.isError(root.text, root.markedError)

    signal dismiss

    implicitWidth: row.implicitWidth + 22
    implicitHeight: row.implicitHeight + 16
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    Item {
        id: card
        anchors.fill: parent
        opacity: root.appeared ? 1 : 0
        scale: root.appeared ? 1 : 0.96
        transform: Translate { y: root.appeared ? 0 : 14 }

        Behavior on opacity { NumberAnimation { duration: Theme.motion(280); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
        Behavior on scale { NumberAnimation { duration: Theme.motion(280); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }

        Rectangle {
            x: 0
            y: 14
            width: parent.width
            height: parent.height
            radius: 12
            color: Theme.shadowTint(0x000000, 0.05)
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.dynamicHexColor(0xFFFFFF, 0x232322, 1)
            border.width: 1
            border.color: Theme.borderTint(0x000000, 0.08)
        }

        RowLayout {
            id: row
            x: 10
            y: 8
            spacing: 12

            Rectangle {
                objectName: "toastBadge"
                implicitWidth: 30
                implicitHeight: 30
                radius: 8
                color: root.isError ? Theme.dynamicHexColor(0xFEF2F2, 0x2A1517, 1)
                                    : Theme.dynamicHexColor(0xF4F4F5, 0x262625, 1)

                VeskoIcon {
                    anchors.centerIn: parent
                    name: root.isError ? "alertCircle" : "luCheck"
                    size: root.isError ? 14 : 16
                    lineWidth: root.isError ? 2.2 : 2.4
                    roundCaps: true
                    color: root.isError ? Theme.dynamicHexColor(0xEF4444, 0xF87171, 1)
                                        : Theme.dynamicHexColor(0x0D9488, 0x2DBDAA, 1)
                }
            }

            Text {
                objectName: "toastText"
                text: root.text
                textFormat: Text.PlainText
                maximumLineCount: 1
                color: Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
                font: {
                    const f = Theme.appFont("Satoshi-Medium", 13.5);
                    f.letterSpacing = -0.162;
                    return f;
                }
            }

            HoverButton {
                id: dismissButton
                objectName: "toastDismiss"
                Layout.leftMargin: 2
                implicitWidth: 22
                implicitHeight: 22
                action: () => root.dismiss()
                Accessible.name: qsTr("Dismiss notification")

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    scale: dismissButton.pressed ? 0.92 : 1
                    color: dismissButton.hovered ? Theme.dynamicHexColor(0xF4F4F5, 0x262625, 1) : "transparent"

                    VeskoIcon {
                        anchors.centerIn: parent
                        name: "luX"
                        size: 14
                        lineWidth: 2
                        roundCaps: true
                        color: dismissButton.hovered ? Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
                                                     : Theme.dynamicHexColor(0x71717A, 0x8C8C87, 1)
                    }
                }
            }
        }
    }

    Component.onCompleted: root.appeared = true
}
