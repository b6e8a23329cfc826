import QtQuick
import Vesko.Design
import Vesko.Sharing

// The share modal of a note over a dimmed window: the title and close button; the invite row;
// the people with access (the owner, then each invited address with its role menu); the general
// access card; the link card; and the copy and Done buttons. The revoke confirmation lies over it
// while it asks. Escape closes the role menu, then the confirmation, then the modal, and leaves
// the key to what lies above the modal (the search palette, a dialog) or to an open menu.
FocusScope {
    id: root
    objectName: "shareModal"

    required property ShareModalModel model

    KeyMonitor {
        handler: event => accessCard.menuOpen ? false : root.model.handleKey(event.key)
    }

    ModalBackdrop {
        tint: Theme.overlayTint(0x000000, 0.2)
        blur: 2
        padding: 0
        onDismiss: root.model.dismiss()

        FocusScope {
            id: card
            objectName: "shareCard"

            width: Math.min(520, root.width)
            height: cardColumn.implicitHeight
            focus: true
            Accessible.role: Accessible.Dialog
            Accessible.name: root.model.title

            ModalEntrance {
                target: card
                duration: 0.15
                scale: 0.97
                offsetY: -8
            }

            ShadowStack {
                anchors.fill: parent
                layers: [
                    { color: Theme.shadowTint(0x000000, 0.08), radius: 16, x: 0, y: 12 },
                    { color: Theme.shadowTint(0x000000, 0.04), radius: 4, x: 0, y: 2 }
                ]

                Rectangle {
                    width: card.width
                    height: card.height
                    radius: 16
                    color: Theme.paper
                    border.width: 1
                    border.color: Theme.borderTint(0x000000, 0.05)
                }
            }

            Column {
                id: cardColumn
                width: card.width
                spacing: 0

                // Header.
                Item {
                    width: parent.width
                    height: Math.max(title.implicitHeight, closeButton.implicitHeight) + 24 + 16

                    ShareText {
                        id: title
                        objectName: "shareTitle"
                        x: 24
                        y: 24 + (parent.height - 40 - height) / 2
                        width: closeButton.x - 12 - x
                        text: root.model.title
                        face: "Satoshi-Medium"
                        size: 20
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.role: Accessible.Heading
                    }

                    HoverButton {
                        id: closeButton
                        objectName: "shareClose"
                        x: parent.width - 24 - width
                        y: 24 + (parent.height - 40 - height) / 2
                        radius: 6
                        Accessible.name: "Close"
                        onClicked: root.model.dismiss()

                        Rectangle {
                            width: 28
                            height: 28
                            radius: 6
                            color: Theme.borderTint(0x000000, closeButton.lit ? 0.04 : 0)

                            Behavior on color {
                                ColorAnimation {
                                    duration: Theme.motion(200)
                                    easing.type: Easing.Bezier
                                    easing.bezierCurve: Theme.easeOutCurve
                                }
                            }

                            VeskoIcon {
                                anchors.centerIn: parent
                                name: "x"
                                size: 20
                                lineWidth: 2
                                roundCaps: true
                                color: closeButton.lit ? Theme.ink : Theme.inkStone

                                Behavior on color {
                                    ColorAnimation {
                                        duration: Theme.motion(200)
                                        easing.type: Easing.Bezier
                                        easing.bezierCurve: Theme.easeOutCurve
                                    }
                                }
                            }
                        }
                    }
                }

                // Body, above the footer so that an open role menu overlaps it.
                Column {
                    id: body
                    x: 24
                    width: parent.width - 48
                    spacing: 16
                    z: 1

                    // Invite row.
                    Item {
                        width: parent.width
                        height: Math.max(emailField.implicitHeight, inviteButton.implicitHeight) + 8

                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: Theme.surface
                            border.width: 1
                            border.color: Theme.borderTint(0x000000, 0.06)
                        }

                        TextInput {
                            id: emailField
                            objectName: "inviteField"
                            x: 12
                            width: inviteButton.x - 12 - x
                            anchors.verticalCenter: parent.verticalCenter
                            clip: true
                            focus: true
                            text: root.model.emailInput
                            font: Theme.appFont("Satoshi-Regular", 15.2)
                            color: Theme.ink
                            selectByMouse: true
                            selectionColor: Theme.accentSurface
                            selectedTextColor: Theme.ink
                            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                            onTextEdited: root.model.emailInput = emailField.text
                            Keys.onReturnPressed: root.model.sendInvite()
                            Keys.onEnterPressed: root.model.sendInvite()
                            Accessible.role: Accessible.EditableText
                            Accessible.name: "Email address to invite"

                            ShareText {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: emailField.text.length === 0
                                text: "Add people via email"
                                size: 15.2
                                color: Theme.inkStone
                                Accessible.ignored: true
                            }
                        }

                        HoverButton {
                            id: inviteButton
                            objectName: "inviteButton"
                            x: parent.width - 4 - width
                            anchors.verticalCenter: parent.verticalCenter
                            enabled: root.model.canInvite
                            radius: 6
                            Accessible.name: root.model.isSendingInvite ? "Sending..." : "Invite"
                            onClicked: root.model.sendInvite()

                            Rectangle {
                                width: inviteLabel.implicitWidth + 32
                                height: inviteLabel.implicitHeight + 16
                                radius: 6
                                color: inviteButton.lit ? Theme.fillQuietHover : Theme.fillSelected
                                opacity: root.model.canInvite ? 1 : 0.5

                                Behavior on color {
                                    ColorAnimation {
                                        duration: Theme.quickEaseDuration
                                        easing.type: Easing.Bezier
                                        easing.bezierCurve: Theme.quickEaseCurve
                                    }
                                }

                                ShareText {
                                    id: inviteLabel
                                    objectName: "inviteLabel"
                                    anchors.centerIn: parent
                                    text: inviteButton.Accessible.name
                                    face: ""
                                    size: 14.4
                                    weight: 500
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }

                    // People with access.
                    Column {
                        id: people
                        objectName: "peopleSection"
                        width: parent.width
                        topPadding: 2
                        spacing: 8
                        z: root.model.openRoleMenuEmail !== "" ? 1 : 0

                        ShareText {
                            text: "People with access"
                            face: "Satoshi-Bold"
                            size: 13.12
                            tracking: -0.131
                            Accessible.role: Accessible.Heading
                        }

                        Column {
                            objectName: "peopleList"
                            width: parent.width - 2
                            spacing: 6

                            SharePersonRow {
                                objectName: "ownerRow"
                                width: parent.width
                                initial: root.model.ownerName
                                name: root.model.ownerName
                                email: root.model.ownerEmail
                                isOwner: true
                                isCurrentUser: root.model.ownerIsCurrentUser

                                Rectangle {
                                    width: ownerTag.implicitWidth + 16
                                    height: ownerTag.implicitHeight + 4
                                    radius: 5
                                    color: Theme.borderTint(0x000000, 0.04)

                                    ShareText {
                                        id: ownerTag
                                        objectName: "ownerTag"
                                        anchors.centerIn: parent
                                        text: "Owner"
                                        face: "Satoshi-Medium"
                                        size: 12.48
                                        color: Theme.neutral500
                                    }
                                }
                            }

                            Repeater {
                                model: root.model.people

                                SharePersonRow {
                                    id: invitedRow
                                    required property string email
                                    objectName: "invited_" + invitedRow.email
                                    width: parent.width
                                    initial: invitedRow.email
                                    name: invitedRow.email
                                    z: root.model.openRoleMenuEmail === invitedRow.email ? 1 : 0

                                    ShareRoleButton {
                                        objectName: "roleButton"
                                        isOpen: root.model.openRoleMenuEmail === invitedRow.email
                                        onOpenChangeRequested: open => root.model.setRoleMenuOpen(invitedRow.email, open)
                                        onRevokeRequested: root.model.requestRevoke(invitedRow.email)
                                    }
                                }
                            }
                        }
                    }

                    ShareGeneralAccessCard {
                        id: accessCard
                        objectName: "generalAccessCard"
                        width: parent.width
                        isAnyoneWithLink: root.model.isAnyoneWithLink
                        onChangeRequested: anyone => root.model.changeGeneralAccess(anyone)
                    }

                    ShareLinkCard {
                        objectName: "shareLinkCard"
                        width: parent.width
                        url: root.model.shareUrl
                        isCopied: root.model.isLinkCopied
                        onCopyRequested: root.model.copyShareLink()
                    }
                }

                // Footer.
                Item {
                    width: parent.width
                    height: Math.max(copyButton.implicitHeight, doneButton.implicitHeight) + 26 + 22

                    HoverButton {
                        id: copyButton
                        objectName: "footerCopyButton"
                        x: 24 - 12
                        y: 26
                        radius: 6
                        Accessible.name: root.model.isLinkCopied ? "Copied link" : "Copy link"
                        onClicked: root.model.copyShareLink()

                        Rectangle {
                            width: copyRow.implicitWidth + 24
                            height: copyRow.implicitHeight + 16
                            radius: 6
                            color: Theme.borderTint(0x000000, copyButton.lit ? 0.04 : 0)

                            Behavior on color {
                                ColorAnimation {
                                    duration: Theme.quickEaseDuration
                                    easing.type: Easing.Bezier
                                    easing.bezierCurve: Theme.quickEaseCurve
                                }
                            }

                            Row {
                                id: copyRow
                                anchors.centerIn: parent
                                spacing: 8

                                VeskoIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: root.model.isLinkCopied ? "check" : "link"
                                    size: 16
                                    lineWidth: root.model.isLinkCopied ? 2.5 : 2
                                    roundCaps: true
                                    color: root.model.isLinkCopied ? Theme.teal : Theme.ink
                                }
                                ShareText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: copyButton.Accessible.name
                                    face: ""
                                    size: 15.2
                                    weight: 500
                                    color: root.model.isLinkCopied ? Theme.teal : Theme.ink
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }

                    HoverButton {
                        id: doneButton
                        objectName: "doneButton"
                        x: parent.width - 24 - width
                        y: 26
                        radius: 6
                        Accessible.name: "Done"
                        onClicked: root.model.done()

                        Rectangle {
                            width: doneLabel.implicitWidth + 40
                            height: doneLabel.implicitHeight + 16
                            radius: 6
                            color: doneButton.lit ? Theme.inkFillHover : Theme.ink

                            Behavior on color {
                                ColorAnimation {
                                    duration: Theme.motion(200)
                                    easing.type: Easing.Bezier
                                    easing.bezierCurve: Theme.easeOutCurve
                                }
                            }

                            ShareText {
                                id: doneLabel
                                anchors.centerIn: parent
                                text: "Done"
                                face: ""
                                size: 15.2
                                weight: 500
                                color: Theme.inkInverse
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }
    }

    // The revoke confirmation, over the card.
    Loader {
        objectName: "revokeLayer"
        anchors.fill: parent
        active: root.model.emailToRevoke !== ""
        sourceComponent: ModalBackdrop {
            tint: Theme.overlayTint(0x000000, 0.35)
            blur: 2
            padding: 20
            onDismiss: root.model.cancelRevoke()

            ConfirmDialog {
                objectName: "revokeDialog"
                title: "Revoke access?"
                message: root.model.emailToRevoke !== "" ? root.model.revokeMessage(Theme.ink) : ""
                messageFormat: Text.StyledText
                confirmTitle: "Revoke access"
                isBusy: false
                icon: "trashCan"
                onCancel: root.model.cancelRevoke()
                onConfirm: root.model.confirmRevoke()
            }
        }
    }
}
