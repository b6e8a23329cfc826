import QtQuick
import Vesko.Design

// The hub's toast: the change just made (or undone) and its Undo or Redo button with the
// shortcut beside it. It scales up from 0.97 while rising 10 points and fading in; a new toast is
// a new view and plays that again.
Item {
    id: root

    required property string message
    // "undo", "redo", or empty for no button.
    required property string action

    signal perform

    readonly property bool hasButton: root.action !== ""

    implicitWidth: row.implicitWidth + 16 + (root.hasButton ? 7 : 16)
    implicitHeight: row.implicitHeight + 14
    width: implicitWidth
    height: implicitHeight
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.message

    ModalEntrance {
        target: card
        duration: 0.26
        scale: 0.97
        offsetY: 10
    }

    Item {
        id: card
        anchors.fill: parent

        ShadowStack {
            anchors.fill: parent
            layers: [{ color: Theme.shadowTint(0x000000, 0.24), radius: 16, x: 0, y: 12 }]

            Rectangle {
                width: card.width
                height: card.height
                radius: 12
                color: Qt.alpha(Theme.neutral900, 0.96)
                border.width: 1
                border.color: Theme.veilTint(0.06)
            }
        }

        Row {
            id: row
            x: 16
            y: 7
            spacing: 14

            Text {
                objectName: "toastMessage"
                anchors.verticalCenter: parent.verticalCenter
                topPadding: root.hasButton ? 0 : 5
                bottomPadding: root.hasButton ? 0 : 5
                text: root.message
                textFormat: Text.PlainText
                maximumLineCount: 1
                font: {
                    const face = Theme.variableFont("Inter-Regular", 13, 500, 14);
                    face.letterSpacing = -0.065;
                    return face;
                }
                color: Theme.onInk
                Accessible.ignored: true
            }

            HoverButton {
                id: button
                objectName: "toastButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.hasButton
                text: root.action === "redo" ? qsTr("Redo") : qsTr("Undo")
                implicitWidth: buttonRow.implicitWidth + 18
                implicitHeight: buttonRow.implicitHeight + 10
                radius: 8
                onClicked: root.perform()

                Rectangle {
                    width: button.width
                    height: button.height
                    radius: 8
                    color: Theme.veilTint(button.lit ? 0.18 : 0.1)

                    Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                }

                Row {
                    id: buttonRow
                    x: 9
                    y: 5
                    spacing: 7

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: button.text
                        textFormat: Text.PlainText
                        font: Theme.variableFont("Inter-Regular", 12.5, 600, 14)
                        color: Theme.onInk
                    }

                    Text {
                        objectName: "toastShortcut"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.action === "redo" ? "Ctrl+Shift+Z" : "Ctrl+Z"
                        textFormat: Text.PlainText
                        font: {
                            const face = Theme.variableFont("Inter-Regular", 11, 500, 14);
                            face.letterSpacing = 0.22;
                            return face;
                        }
                        color: Qt.alpha(Theme.onInk, 0.55)
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
