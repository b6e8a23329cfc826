import QtQuick
import Vesko.Design
import Vesko.Recorder
import Vesko.Templates

// The new-note modal: a dimmed, frosted backdrop with a centred card holding the header, the
// error banner, the two tabs, the tab's area (the drop zone of the import, or the recording
// section) and the template choice. The template gallery lies over it while it is open. Every
// way of closing only clears the store's flag; an import or a recording already under way runs
// on. Escape closes the gallery first, then the modal, by the model's rules (not while the search
// palette or a file dialog has the key).
FocusScope {
    id: root
    objectName: "createNoteModal"

    required property CreateNoteModel model

    KeyMonitor {
        handler: event => root.model.handleKey(event.key)
    }

    ModalBackdrop {
        id: backdrop
        tint: Theme.overlayTint(0x000000, 0.45)
        blur: 8
        padding: 0
        onDismiss: root.model.close()

        FocusScope {
            id: card
            objectName: "createNoteCard"

            width: Math.min(0.9 * root.width, 500)
            height: column.implicitHeight + 64
            focus: true
            Accessible.role: Accessible.Dialog
            Accessible.name: "Create Note"

            ModalEntrance {
                target: card
                duration: 0.4
                scale: 0.95
                offsetY: 20
            }

            ShadowStack {
                anchors.fill: parent
                layers: [{ color: Theme.shadowTint(0x000000, 0.15), radius: 24, x: 0, y: 24 }]

                Rectangle {
                    width: card.width
                    height: card.height
                    radius: 24
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.borderTint(0x000000, 0.06)
                }
            }

            Column {
                id: column
                x: 32
                y: 32
                width: card.width - 64
                spacing: 24

                Item {
                    width: parent.width
                    height: Math.max(title.implicitHeight, closeButton.implicitHeight)

                    Text {
                        id: title
                        objectName: "createNoteTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Create Note"
                        textFormat: Text.PlainText
                        font: {
                            const face = Theme.appFont("Satoshi-Bold", 24)
                            face.letterSpacing = -0.48
                            return face
                        }
                        color: Theme.token("ink")
                        Accessible.role: Accessible.Heading
                        Accessible.name: title.text
                    }

                    HoverButton {
                        id: closeButton
                        objectName: "createNoteClose"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        radius: width / 2
                        Accessible.name: "Close"
                        onClicked: root.model.close()

                        Rectangle {
                            width: 36
                            height: 36
                            radius: 18
                            color: closeButton.lit ? Theme.token("gray100") : Theme.token("clear")
                            Behavior on color { ColorAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }

                            VeskoIcon {
                                anchors.centerIn: parent
                                name: "luX"
                                size: 20
                                lineWidth: 2
                                roundCaps: true
                                color: closeButton.lit ? Theme.token("ink") : Theme.token("gray500")
                                Behavior on color { ColorAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }
                                Accessible.ignored: true
                            }
                        }
                    }
                }

                Loader {
                    objectName: "errorBannerLoader"
                    width: parent.width
                    active: root.model.errorMessage !== ""
                    visible: active
                    sourceComponent: CreateNoteErrorBanner {
                        message: root.model.errorMessage
                        onDismiss: root.model.dismissError()
                    }
                }

                CreateNoteTabs {
                    width: parent.width
                    selection: root.model.tab
                    onSelect: tab => root.model.tab = tab
                }

                // The tab area swaps at once, with no transition.
                Item {
                    objectName: "tabArea"
                    width: parent.width
                    height: Math.max(200, dropZone.visible ? dropZone.implicitHeight : recording.implicitHeight)

                    CreateNoteDropZone {
                        id: dropZone
                        width: parent.width
                        visible: root.model.tab !== "recordAudio"
                        model: root.model
                    }

                    CreateNoteRecordingSection {
                        id: recording
                        width: parent.width
                        visible: root.model.tab === "recordAudio"
                        model: root.model
                    }
                }

                CreateNoteTemplateSection {
                    width: parent.width
                    model: root.model
                }
            }
        }
    }

    // The keyboard goes back to the card when the gallery closes; not as the modal is made, when
    // the overlay still has to note where the keyboard was, to hand it back on closing.
    Connections {
        target: root.model
        function onIsGalleryOpenChanged() {
            if (!root.model.isGalleryOpen)
                card.forceActiveFocus()
        }
    }

    Loader {
        objectName: "galleryLoader"
        anchors.fill: parent
        active: root.model.isGalleryOpen
        focus: active
        sourceComponent: TemplateGalleryModal {
            objectName: "createNoteGallery"
            focus: true
            model: root.model.gallery
        }
    }
}
