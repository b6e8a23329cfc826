import QtQuick
import Vesko.Design

// A plain stand-in for a screen that a later version brings: its name and one line saying so.
// As a modal (`modal` true) it stands on a dimmed backdrop and closes by its button or a click
// outside.
Item {
    id: root

    property string title
    property string message: qsTr("This part of Vesko is not available yet.")
    property bool modal: false

    signal close

    anchors.fill: parent

    Loader {
        anchors.fill: parent
        active: root.modal
        sourceComponent: ModalBackdrop {
            tint: Theme.overlayTint(0x000000, 0.35)
            padding: 20
            onDismiss: root.close()

            Loader {
                sourceComponent: card
            }
        }
    }

    Loader {
        anchors.centerIn: parent
        active: !root.modal
        sourceComponent: card
    }

    Component {
        id: card

        Rectangle {
            objectName: "placeholderCard"
            implicitWidth: 360
            implicitHeight: column.implicitHeight + 40
            radius: 14
            color: Theme.dynamicHexColor(0xFFFFFF, 0x1A1A19, 1)
            border.width: 1
            border.color: Theme.borderTint(0x000000, 0.06)

            Column {
                id: column
                x: 22
                y: 20
                width: parent.width - 44
                spacing: 8

                Text {
                    width: parent.width
                    text: root.title
                    font: Theme.appFont("Satoshi-Bold", 16.8)
                    color: Theme.dynamicHexColor(0x111316, 0xEDEDEA, 1)
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: root.message
                    wrapMode: Text.Wrap
                    font: Theme.appFont("Satoshi-Regular", 14.08)
                    color: Theme.dynamicHexColor(0x52525B, 0x9D9D98, 1)
                }
                Item {
                    width: parent.width
                    height: root.modal ? closeButton.height + 4 : 0
                    visible: root.modal

                    HoverButton {
                        id: closeButton
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        width: closeText.implicitWidth + 28
                        height: closeText.implicitHeight + 14
                        action: () => root.close()
                        Accessible.name: qsTr("Close")

                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            color: closeButton.hovered ? Theme.dynamicHexColor(0xE4E4E7, 0x333331, 1)
                                                       : Theme.dynamicHexColor(0xF4F4F5, 0x262625, 1)
                        }
                        Text {
                            id: closeText
                            anchors.centerIn: parent
                            text: qsTr("Close")
                            font: Theme.appFont("Satoshi-Medium", 13.6)
                            color: Theme.dynamicHexColor(0x3F3F46, 0xB4B4AF, 1)
                        }
                    }
                }
            }
        }
    }
}
