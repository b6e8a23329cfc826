import QtQuick
import Vesko.Design
import Vesko.Settings
import Vesko.Store

// The Account page: the connected e-mail and the name shown, side by side, and the way into the
// deletion of the whole account.
Column {
    id: root

    required property WorkspaceStore store

    SettingsAccountModel {
        id: account
        store: root.store
    }

    SettingsTitle {
        width: root.width
        text: qsTr("Account")
    }

    Item {
        width: root.width
        height: info.implicitHeight + 26

        Row {
            id: info
            y: 13
            width: parent.width
            spacing: 24

            SettingsInfoItem {
                objectName: "emailItem"
                width: (info.width - 24) / 2
                label: qsTr("Connected Email")
                value: account.email
            }
            SettingsInfoItem {
                objectName: "nameItem"
                width: (info.width - 24) / 2
                label: qsTr("Display Name")
                value: account.shownName
            }
        }

        SettingsDivider {}
    }

    SettingsTitle {
        width: root.width
        text: qsTr("Delete account")
        isSectionBreak: true
    }

    SettingsRow {
        width: root.width
        title: qsTr("Delete your Vesko account")
        description: qsTr("Permanently deletes your account and all of its data on every device. This can’t be undone.")

        SettingsDangerButton {
            objectName: "deleteAccountButton"
            title: qsTr("Delete account…")
            onClicked: account.openDeleteAccount()
        }
    }
}
