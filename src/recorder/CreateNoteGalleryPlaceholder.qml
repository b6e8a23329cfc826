import QtQuick
import Vesko.Design

// Stands in for the template library over the modal until it is built: its title, a line
// saying it comes later, and a way back. Escape closes it and leaves the modal open.
ModalBackdrop {
    id: root
    objectName: "createNoteGallery"

    required property string activeTemplateName

    signal close

    tint: Theme.overlayTint(0x000000, 0.35)
    padding: 20
    onDismiss: root.close()

    KeyMonitor {
        handler: event => {
            if (event.key !== Qt.Key_Escape)
                return false
            root.close()
            return true
        }
    }

    FocusScope {
        id: card
        objectName: "galleryCard"
        width: 420
        height: column.implicitHeight + 48
        focus: true
        Accessible.role: Accessible.Dialog
        Accessible.name: "Summary templates"

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.token("surface")
            border.width: 1
            border.color: Theme.borderTint(0x000000, 0.06)
        }

        Column {
            id: column
            x: 24
            y: 24
            width: card.width - 48
            spacing: 10

            VeskoText {
                width: parent.width
                text: "Summary templates"
                textStyle: VeskoText.CardTitle
                Accessible.role: Accessible.Heading
            }
            VeskoText {
                width: parent.width
                text: "Choose how Vesko should write up this recording."
                textStyle: VeskoText.DialogBody
                wrapMode: Text.Wrap
            }
            VeskoText {
                objectName: "galleryActive"
                width: parent.width
                text: "In use: " + root.activeTemplateName
                textStyle: VeskoText.RowDetail
                elide: Text.ElideRight
            }
            VeskoText {
                width: parent.width
                text: "The full template library is not available yet."
                textStyle: VeskoText.RowDetail
                wrapMode: Text.Wrap
            }
            Item {
                width: parent.width
                height: back.height

                VeskoButton {
                    id: back
                    objectName: "galleryClose"
                    anchors.right: parent.right
                    variant: VeskoButton.Secondary
                    text: "Close"
                    focus: true
                    onClicked: root.close()
                }
            }
        }
    }
}
