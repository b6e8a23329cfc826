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
    required property AccountPresentation account
    property real popupWidth: 238
    property bool compactShadow: false
    property bool appeared: false

    signal close

    implicitWidth: root.popupWidth
    implicitHeight: column.implicitHeight + 12

    // Two soft shadows under the card.
    Rectangle {
        x: 0
        y: root.compactShadow ? 12 : 14
        width: parent.width
        height: parent.height
        radius: 14
        color: Theme.shadowTint(0x000000, root.compactShadow ? 0.05 : 0.045)
    }
    Rectangle {
        x: 0
        y: 4
        width: parent.width
        height: parent.height
        radius: 14
        color: Theme.shadowTint(0x000000, root.compactShadow ? 0.04 : 0.035)
    }

    Item {
        id: card
        anchors.fill: parent
        opacity: root.appeared ? 1 : 0
        scale: root.appeared ? 1 : 0.97
        transform: Translate { y: root.appeared ? 0 : 5 }

        Behavior on opacity { NumberAnimation { duration: Theme.motion(160); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
        Behavior on scale { NumberAnimation { duration: Theme.motion(160); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Theme.dynamicHexColor(0xFFFFFF, 0x232322, 1)
            border.width: 1
            border.color: Theme.dynamicHexColor(0xE4E4E7, 0x333331, 1)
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
                    style: "blue"
                }
                Text {
                    objectName: "popupEmail"
                    Layout.fillWidth: true
                    text: root.account.email
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.dynamicHexColor(0x09090B, 0xF5F5F3, 1)
                    font: {
                        const f = Theme.variableFont("Inter-Regular", 12.5, 500, 14);
                        f.letterSpacing = -0.125;
                        return f;
                    }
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
                icon: "luSettings"
                title: qsTr("Settings")
                shortcut: ["Shift", "Ctrl", ","]
                action: () => {
                    root.close();
                    root.store.settingsTab = "account";
                    root.store.isSettingsOpen = true;
                    root.store.requestLoadSettings();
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
                objectName: "signOutItem"
                Layout.fillWidth: true
                icon: "logOut"
                title: qsTr("Sign out")
                action: () => {
                    const store = root.store;
                    root.close();
                    store.requestSignOut();
                }
            }
        }
    }

    Component.onCompleted: root.appeared = true
}
