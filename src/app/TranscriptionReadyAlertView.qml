import QtQuick
import QtQuick.Layouts
import Vesko.App
import Vesko.Design
import Vesko.Store

// "Transcription ready": names the processed note and offers to open it. It goes by itself after
// seven seconds; resting the pointer on it pauses the countdown, and the bar along its bottom
// shows what is left.
Item {
    id: root

    required property WorkspaceStore store
    property string noteId
    property string title
    property bool appeared: false

    readonly property ReadyAlertCountdown countdown: countdown

    width: 340
    height: row.implicitHeight + 32

    ReadyAlertCountdown {
        id: countdown
        store: root.store
        noteId: root.noteId
        hovered: hover.hovered
    }

    HoverHandler {
        id: hover
    }

    Item {
        id: card
        anchors.fill: parent
        opacity: root.appeared ? 1 : 0
        scale: root.appeared ? 1 : 0.98
        transform: Translate { y: root.appeared ? 0 : -14 }

        Behavior on opacity { NumberAnimation { duration: Theme.motion(360); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
        Behavior on scale { NumberAnimation { duration: Theme.motion(360); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }

        Rectangle {
            x: 0
            y: 20
            width: parent.width
            height: parent.height
            radius: 16
            color: Theme.shadowTint(0x18181B, 0.06)
        }
        Rectangle {
            id: surface
            anchors.fill: parent
            radius: 16
            clip: true
            color: Theme.dynamicHexColor(0xFFFFFF, 0x232322, 0.96)
            border.width: 1
            border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.55)

            // The countdown bar.
            Rectangle {
                objectName: "countdownBar"
                x: 0
                y: parent.height - 3
                width: parent.width * countdown.fraction
                height: 3
                color: Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
            }
        }

        RowLayout {
            id: row
            x: 15
            y: 15
            width: parent.width - 15 - 40
            spacing: 12

            VeskoIcon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 3
                name: "check"
                size: 14
                lineWidth: 2.2
                roundCaps: true
                color: Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                Text {
                    text: qsTr("Transcription ready")
                    color: Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
                    font: {
                        const f = Theme.variableFont("Inter-Regular", 14.5, 600, 14.5);
                        f.letterSpacing = -0.145;
                        return f;
                    }
                }
                Text {
                    objectName: "alertTitle"
                    Layout.fillWidth: true
                    Layout.topMargin: 3
                    text: root.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.dynamicHexColor(0x71717A, 0x8C8C87, 1)
                    font: {
                        const f = Theme.variableFont("Inter-Regular", 13, 450, 14);
                        f.letterSpacing = -0.078;
                        return f;
                    }
                }
                Row {
                    Layout.topMargin: 12
                    spacing: 6

                    HoverButton {
                        id: openButton
                        objectName: "openNoteButton"
                        width: openText.implicitWidth + 28
                        height: openText.implicitHeight + 12
                        action: () => countdown.openNote()
                        Accessible.name: qsTr("Open note")

                        Rectangle {
                            anchors.fill: parent
                            anchors.topMargin: openButton.pressed ? 0.5 : 0
                            radius: 8
                            color: openButton.hovered ? Theme.dynamicHexColor(0x000000, 0xFFFFFF, 1)
                                                      : Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
                        }
                        Text {
                            id: openText
                            anchors.centerIn: parent
                            text: qsTr("Open note")
                            color: Theme.dynamicHexColor(0xFFFFFF, 0x111110, 1)
                            font: Theme.variableFont("Inter-Regular", 12.5, 600, 14)
                        }
                    }
                    HoverButton {
                        id: dismissButton
                        objectName: "dismissAlertButton"
                        width: dismissText.implicitWidth + 20
                        height: dismissText.implicitHeight + 12
                        action: () => countdown.dismiss()
                        Accessible.name: qsTr("Dismiss")

                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: dismissButton.hovered ? Theme.borderTint(0x000000, 0.05) : "transparent"
                        }
                        Text {
                            id: dismissText
                            anchors.centerIn: parent
                            text: qsTr("Dismiss")
                            color: dismissButton.hovered ? Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
                                                         : Theme.dynamicHexColor(0x71717A, 0x8C8C87, 1)
                            font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
                        }
                    }
                }
            }
        }

        HoverButton {
            id: closeButton
            objectName: "closeAlertButton"
            x: parent.width - 10 - width
            y: 10
            width: 22
            height: 22
            action: () => countdown.dismiss()
            Accessible.name: qsTr("Dismiss notification")

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: closeButton.hovered ? Theme.borderTint(0x000000, 0.05) : "transparent"
            }
            VeskoIcon {
                anchors.centerIn: parent
                name: "x"
                size: 14
                lineWidth: 2.2
                roundCaps: true
                color: closeButton.hovered ? Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
                                           : Theme.dynamicHexColor(0xA1A1AA, 0x6E6E6A, 1)
            }
        }
    }

    Component.onCompleted: root.appeared = true
}
