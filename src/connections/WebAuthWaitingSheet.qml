import QtQuick
import QtQuick.Layouts
import Vesko.Design

// Shown over the window while a provider's sign-in runs in the browser: what to do there, a
// spinner, and "Cancel", which ends the wait with nothing. Escape cancels too, through the
// window's overlay stack, where the sheet is one layer; a click beside the card does not, as the
// sign-in may still finish. Cancel holds the keyboard focus whenever the sheet has it.
FocusScope {
    id: root

    // The sign-in that waits; its cancel() ends the wait.
    required property QtObject sheet

    readonly property string title: qsTr("Continue in your browser")
    readonly property string message: qsTr("Sign in on the page that opened in your browser. "
                                           + "Vesko picks up the connection as soon as you are done.")

    anchors.fill: parent
    focus: true

    ModalBackdrop {
        objectName: "backdrop"
        Accessible.ignored: true

        Item {
            id: card
            objectName: "card"
            width: 380
            height: column.implicitHeight + 44

            Accessible.role: Accessible.Dialog
            Accessible.name: root.title
            Accessible.description: root.message

            ModalEntrance {
                target: card
                duration: 0.15
                scale: 0.97
                offsetY: -8
            }

            Rectangle {
                anchors.fill: parent
                radius: 14
                color: Theme.surfaceRaised
                border.width: 1
                border.color: Theme.border
                Accessible.ignored: true
            }

            ColumnLayout {
                id: column
                x: 22
                y: 22
                width: card.width - 44
                spacing: 12

                RowLayout {
                    spacing: 10

                    RingSpinner {
                        objectName: "spinner"
                        size: 18
                        spinning: root.visible
                        Accessible.ignored: true
                    }
                    Text {
                        objectName: "title"
                        Layout.fillWidth: true
                        text: root.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.ink
                        font: Theme.appFont("Satoshi-Bold", 16.8)
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }

                Text {
                    objectName: "message"
                    Layout.fillWidth: true
                    text: root.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.inkSecondary
                    font: Theme.appFont("Satoshi-Regular", 14.08)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                HoverButton {
                    id: cancelButton
                    objectName: "cancelButton"
                    Layout.alignment: Qt.AlignRight
                    Layout.topMargin: 4
                    implicitWidth: cancelText.implicitWidth + 28
                    implicitHeight: cancelText.implicitHeight + 14
                    focus: true
                    activeFocusOnTab: true
                    onClicked: root.sheet.cancel()
                    Accessible.name: qsTr("Cancel")
                    Accessible.description: qsTr("Stop waiting for the sign-in")

                    Keys.onSpacePressed: event => {
                        root.sheet.cancel();
                        event.accepted = true;
                    }
                    Keys.onReturnPressed: event => {
                        root.sheet.cancel();
                        event.accepted = true;
                    }

                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        color: cancelButton.hovered || cancelButton.activeFocus ? Theme.fillStrong
                                                                                : Theme.fillMuted
                        Accessible.ignored: true
                    }
                    Text {
                        id: cancelText
                        anchors.centerIn: parent
                        text: qsTr("Cancel")
                        textFormat: Text.PlainText
                        font: Theme.appFont("Satoshi-Medium", 13.6)
                        color: Theme.ink
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
