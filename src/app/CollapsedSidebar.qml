import QtQuick
import QtQuick.Layouts
import Vesko.App
import Vesko.Design
import Vesko.Store
import Vesko.Update

// The 60-point strip: the logo (which expands the sidebar again), Create, Search, the three tabs,
// and at the bottom the update button (while the updater has a notice) and the account avatar
// with its popup. Made anew on every collapse, so it grows in and the logo settles again each
// time.
Item {
    id: root

    required property WorkspaceStore store
    required property OverlayStack overlays
    property SoftwareUpdater updater: null

    property bool markSettled: false

    AccountPresentation {
        id: accountInfo
        store: root.store
    }

    SidebarTabsModel {
        id: tabs
        store: root.store
    }

    ModalEntrance {
        target: root
        duration: 0.3
        scale: 0.95
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 42
        anchors.bottomMargin: 16
        spacing: 0

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 6

            HoverButton {
                id: logoButton
                objectName: "logoButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 2
                implicitWidth: 38
                implicitHeight: 38
                radius: 10
                tooltipTitle: qsTr("Expand sidebar")
                tooltipDescription: qsTr("Click to open full navigation")
                Accessible.name: qsTr("Expand sidebar")
                onClicked: root.store.isSidebarCollapsed = false

                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: logoButton.hovered ? Theme.borderTint(0x000000, 0.05) : "transparent"
                }
                Item {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    opacity: (root.markSettled ? 1 : 0) * (logoButton.hovered ? 0 : 1)
                    scale: (root.markSettled ? 1 : 0.72) * (logoButton.hovered ? 0.8 : 1)
                    rotation: root.markSettled ? 0 : -4

                    Behavior on opacity { NumberAnimation { duration: Theme.motion(160); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
                    Behavior on scale { NumberAnimation { duration: Theme.motion(160); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
                    Behavior on rotation { NumberAnimation { duration: Theme.motion(360); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }

                    VeskoLogo {
                        anchors.centerIn: parent
                        size: 28
                        cornerRadius: 6
                        variant: VeskoLogo.MatchesAppearance
                    }
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 34
                    height: 34
                    radius: 8
                    color: Theme.surface
                    border.width: 1
                    border.color: logoButton.hovered ? Theme.neutral300 : Theme.neutral200
                    opacity: logoButton.hovered ? 1 : 0
                    scale: logoButton.hovered ? 1 : 0.85

                    Behavior on opacity { NumberAnimation { duration: Theme.motion(160); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
                    Behavior on scale { NumberAnimation { duration: Theme.motion(160); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }

                    VeskoIcon {
                        anchors.centerIn: parent
                        name: "panelOpen"
                        size: 18
                        lineWidth: 2
                        roundCaps: true
                        color: logoButton.hovered ? Theme.inkAbsolute : Theme.neutral900
                    }
                }
            }

            VeskoButton {
                objectName: "stripCreateButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 2
                implicitWidth: 38
                implicitHeight: 38
                variant: VeskoButton.Icon
                iconName: "plus"
                iconSize: 18
                iconLineWidth: 2.5
                radius: 10
                fill: Theme.neutral100
                hoverFill: Theme.neutral200
                borderColor: Theme.border
                hoverBorderColor: Theme.neutral300
                ink: Theme.ink
                hoverInk: Theme.inkAbsolute
                tooltipTitle: qsTr("Create Note")
                tooltipBadge: "+"
                tooltipDescription: qsTr("Start a new voice or text note")
                Accessible.name: qsTr("Create Note")
                onClicked: root.store.isCreateOpen = true
            }

            StripButton {
                objectName: "stripSearchButton"
                Layout.alignment: Qt.AlignHCenter
                iconName: "search"
                tooltipTitle: qsTr("Search")
                tooltipBadge: "Ctrl K"
                tooltipDescription: qsTr("Search all notes and tags")
                Accessible.name: qsTr("Search")
                onClicked: root.store.isSearchOpen = true
            }

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                implicitWidth: 24
                implicitHeight: 1
                color: Theme.border
            }

            Repeater {
                model: tabs

                delegate: StripTabButton {
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: tabs.select(tab)
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 12
        }

        Loader {
            objectName: "stripUpdateButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 4
            active: root.updater !== null && root.updater.hasNotice
            visible: active
            sourceComponent: SidebarUpdateStripButton {
                updater: root.updater
            }
        }

        HoverButton {
            id: avatarButton
            objectName: "stripAccountButton"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 34
            implicitHeight: 34
            radius: 17
            raised: root.overlays.accountMenuOpen
            tooltipTitle: accountInfo.displayName
            tooltipDescription: accountInfo.email
            tooltipEnabled: !root.overlays.accountMenuOpen
            Accessible.name: qsTr("Account")
            onClicked: root.overlays.toggleAccountMenu()

            Item {
                anchors.fill: parent
                scale: avatarButton.lit ? 1.06 : 1
                Behavior on scale { NumberAnimation { duration: Theme.quickEaseDuration } }

                PopupAvatar {
                    account: accountInfo
                    size: 34
                    fontSize: 13
                    style: AvatarInitial.Rose
                }
                // Presence dot with a ring in the sidebar's colour.
                Rectangle {
                    x: parent.width - width + 1
                    y: -1
                    width: 9
                    height: 9
                    radius: 4.5
                    color: Theme.surface

                    Rectangle {
                        anchors.centerIn: parent
                        width: 5
                        height: 5
                        radius: 2.5
                        color: Theme.emeraldStatic
                    }
                }
            }

            FloatingMenuModifier {
                id: accountMenu
                alignment: Qt.AlignBottom | Qt.AlignRight
                anchor: Qt.point(0, 1)
                offset: Qt.size(27, 4)
                // Escape goes to the window's overlay stack, which closes the menu.
                closesOnEscape: false
                onDismissed: root.overlays.close("accountMenu")
                menu: Component {
                    AccountPopup {
                        store: root.store
                        overlays: root.overlays
                        account: accountInfo
                        popupWidth: 240
                        compactShadow: true
                    }
                }
            }
            Binding {
                target: accountMenu
                property: "isPresented"
                value: root.overlays.accountMenuOpen
            }
        }
    }

    Component.onCompleted: root.markSettled = true
}
