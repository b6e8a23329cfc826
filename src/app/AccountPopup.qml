import QtQuick
import QtQuick.Layouts
import Vesko.App
import Vesko.Design
import Vesko.Store

// The account menu of both sidebar forms: the user's avatar and e-mail address, "Settings" and
// "Sign out". Each item closes the popup first, then carries on in the store.
Item {
    id: root

    required property WorkspaceStore store
    required property OverlayStack overlays
    required property AccountPresentation account
    property real popupWidth: 238
    property bool compactShadow: false

    implicitWidth: root.popupWidth
    implicitHeight: column.implicitHeight + 12

    ModalEntrance {
        target: card
        duration: 0.16
        scale: 0.97
        offsetY: 5
    }

    Item {
        id: card
        anchors.fill: parent

        // Two soft shadows under the card, tighter where the popup stands beside the strip.
        ShadowStack {
            anchors.fill: parent
            layers: root.compactShadow
                    ? [{ color: Theme.shadowTint(0x000000, 0.12), radius: 16, x: 0, y: 12 },
                       { color: Theme.shadowTint(0x000000, 0.04), radius: 6, x: 0, y: 4 }]
                    : [{ color: Theme.shadowTint(0x000000, 0.11), radius: 18, x: 0, y: 14 },
                       { color: Theme.shadowTint(0x000000, 0.035), radius: 6, x: 0, y: 4 }]

            Rectangle {
                width: card.width
                height: card.height
                radius: 14
                color: Theme.surfaceRaised
                border.width: 1
                border.color: Theme.neutral200
            }
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 6
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                spacing: 10

                PopupAvatar {
                    account: root.account
                    size: 34
                    fontSize: 13.5
                    style: AvatarInitial.Blue
                }
                VeskoText {
                    objectName: "popupEmail"
                    Layout.fillWidth: true
                    text: root.account.email
                    textStyle: VeskoText.MenuEmail
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 3
                Layout.rightMargin: 3
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                implicitHeight: 1
                color: Theme.borderTint(0x000000, 0.06)
            }

            PopupItem {
                objectName: "settingsItem"
                Layout.fillWidth: true
                iconName: "luSettings"
                title: qsTr("Settings")
                shortcut: ["Shift", "Ctrl", ","]
                onClicked: root.overlays.openAccountSettings()
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 3
                Layout.rightMargin: 3
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                implicitHeight: 1
                color: Theme.borderTint(0x000000, 0.06)
            }

            PopupItem {
                objectName: "signOutItem"
                Layout.fillWidth: true
                iconName: "logOut"
                title: qsTr("Sign out")
                onClicked: root.overlays.signOutFromAccountMenu()
            }
        }
    }
}
