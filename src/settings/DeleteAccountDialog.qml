import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Store

// The confirmation of an account deletion, over the settings on a dimmed backdrop: what goes,
// the account's e-mail to type, and the destructive button that works once it matches. While the
// deletion runs nothing closes the dialog; a failure shows its text under the field.
FocusScope {
    id: root
    objectName: "deleteAccountDialog"

    required property WorkspaceStore store

    DeleteAccountDialogModel {
        id: dialog
        store: root.store
        window: root.Window.window
    }

    KeyMonitor {
        handler: event => dialog.handleKey(event.key)
    }

    ModalBackdrop {
        tint: Theme.overlayTint(0x000000, 0.45)
        blur: 0
        padding: 16
        onDismiss: dialog.dismiss()

        FocusScope {
            id: card
            objectName: "deleteAccountCard"
            width: 460
            height: column.implicitHeight + 44
            focus: true
            Accessible.role: Accessible.Dialog
            Accessible.name: title.text

            ModalEntrance {
                target: card
                duration: 0.15
                scale: 0.97
                offsetY: -8
            }

            ShadowStack {
                anchors.fill: parent
                layers: [{ color: Theme.shadowTint(0x000000, 0.25), radius: 30, x: 0, y: 20 }]

                Rectangle {
                    width: card.width
                    height: card.height
                    radius: 14
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.borderTint(0x000000, 0.06)
                }
            }

            Column {
                id: column
                x: 22
                y: 22
                width: card.width - 44

                SettingsLabel {
                    id: title
                    objectName: "dialogTitle"
                    width: parent.width
                    text: qsTr("Delete your account permanently?")
                    face: "Satoshi-Bold"
                    size: 18
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                }

                SettingsLabel {
                    objectName: "dialogWarning"
                    width: parent.width
                    topPadding: 10 + lineExtra / 2
                    bottomPadding: 6 + lineExtra / 2
                    text: qsTr("This can’t be undone. Vesko deletes your account and everything in it, on every device:")
                    face: "Satoshi-Bold"
                    size: 14
                    lineMultiple: 1.5
                    color: Theme.dangerSoft
                    wrapMode: Text.Wrap
                }

                Column {
                    objectName: "deletedItems"
                    width: parent.width
                    leftPadding: 8
                    bottomPadding: 10

                    Repeater {
                        model: dialog.deletedItems

                        Row {
                            id: bullet
                            required property string modelData
                            spacing: 8

                            SettingsLabel {
                                text: "•"
                                size: 13.5
                                lineMultiple: 1.6
                                Accessible.ignored: true
                            }
                            SettingsLabel {
                                width: column.width - 8 - 16
                                text: bullet.modelData
                                size: 13.5
                                lineMultiple: 1.6
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }

                Flow {
                    objectName: "confirmPrompt"
                    width: parent.width
                    bottomPadding: 6
                    Accessible.role: Accessible.StaticText
                    Accessible.name: qsTr("To confirm, type ") + dialog.email

                    SettingsLabel {
                        text: qsTr("To confirm, type ")
                        Accessible.ignored: true
                    }
                    SettingsLabel {
                        objectName: "promptEmail"
                        width: Math.min(implicitWidth, column.width)
                        text: dialog.email
                        face: "Satoshi-Bold"
                        wrapMode: Text.WrapAnywhere
                        Accessible.ignored: true
                    }
                }

                Item {
                    width: parent.width
                    height: field.implicitHeight + 18

                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: field.activeFocus ? Theme.danger : Theme.neutral200
                    }

                    TextInput {
                        id: field
                        objectName: "confirmField"
                        x: 11
                        y: 9
                        width: parent.width - 22
                        focus: true
                        enabled: !dialog.isDeleting
                        font: Theme.appFont("Satoshi-Regular", 14)
                        color: Theme.neutral900
                        selectByMouse: true
                        clip: true
                        inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                        Accessible.role: Accessible.EditableText
                        Accessible.name: qsTr("Type ") + dialog.email + qsTr(" to confirm")
                        onTextChanged: dialog.typed = text
                        onAccepted: dialog.confirm()
                    }
                }

                SettingsLabel {
                    objectName: "dialogError"
                    width: parent.width
                    visible: dialog.errorMessage !== ""
                    topPadding: 10
                    text: dialog.errorMessage
                    size: 13
                    color: Theme.dangerSoft
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.AlertMessage
                }

                Row {
                    topPadding: 18
                    spacing: 8
                    anchors.right: parent.right

                    HoverButton {
                        id: cancel
                        objectName: "cancelButton"
                        radius: 8
                        enabled: !dialog.isDeleting
                        Accessible.name: qsTr("Cancel")
                        onClicked: dialog.dismiss()

                        Rectangle {
                            implicitWidth: cancelLabel.implicitWidth + 28
                            implicitHeight: cancelLabel.implicitHeight + 16
                            width: implicitWidth
                            height: implicitHeight
                            radius: 8
                            color: cancel.lit ? Theme.surfaceMuted : Qt.alpha(Theme.surfaceMuted, 0)
                            border.width: 1
                            border.color: Theme.neutral200

                            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

                            SettingsLabel {
                                id: cancelLabel
                                anchors.centerIn: parent
                                text: qsTr("Cancel")
                                face: "Satoshi-Bold"
                                Accessible.ignored: true
                            }
                        }
                    }

                    HoverButton {
                        id: destructive
                        objectName: "confirmButton"
                        radius: 8
                        enabled: dialog.canConfirm && !dialog.isDeleting
                        Accessible.name: dialog.confirmTitle
                        onClicked: dialog.confirm()

                        Rectangle {
                            implicitWidth: destroyLabel.implicitWidth + 28
                            implicitHeight: destroyLabel.implicitHeight + 16
                            width: implicitWidth
                            height: implicitHeight
                            radius: 8
                            opacity: destructive.enabled ? 1 : 0.45
                            color: destructive.lit ? Theme.dangerStrong : Theme.danger

                            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

                            SettingsLabel {
                                id: destroyLabel
                                anchors.centerIn: parent
                                text: dialog.confirmTitle
                                face: "Satoshi-Bold"
                                color: Theme.white
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }
    }

    // The caret is in the field as soon as the dialog shows.
    Component.onCompleted: field.forceActiveFocus()
}
