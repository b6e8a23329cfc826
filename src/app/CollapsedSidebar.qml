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
    // The desktop's setting: with it the mark stands settled from the start; the hover swap
    // still moves.
    property bool reduceMotion: Theme.reduceMotion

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

                // The hover swap moves also under reduce motion; the settle does not.
                property real hoverLevel: logoButton.hovered ? 1 : 0

                Behavior on hoverLevel {
                    NumberAnimation {
                        duration: 160
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.entranceCurve
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: Theme.borderTint(0x000000, 0.05 * logoButton.hoverLevel)
                }
                // The mark: it settles once (grows from 0.72, turns upright and fades in), and
                // shrinks away under the pointer.
                Item {
                    objectName: "logoMark"
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    opacity: root.markSettled ? 1 : 0
                    scale: root.markSettled ? 1 : 0.72
                    rotation: root.markSettled ? 0 : -4

                    Behavior on opacity { NumberAnimation { duration: root.reduceMotion ? 0 : 360; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
                    Behavior on scale { NumberAnimation { duration: root.reduceMotion ? 0 : 360; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
                    Behavior on rotation { NumberAnimation { duration: root.reduceMotion ? 0 : 360; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }

                    VeskoLogo {
                        anchors.centerIn: parent
                        size: 28
                        cornerRadius: 6
                        variant: VeskoLogo.MatchesAppearance
                        opacity: 1 - logoButton.hoverLevel
                        scale: 1 - 0.2 * logoButton.hoverLevel
                    }
                }
                // The expand icon, which grows in under the pointer.
                ShadowStack {
                    objectName: "expandIcon"
                    anchors.centerIn: parent
                    width: 34
                    height: 34
                    opacity: logoButton.hoverLevel
                    scale: 0.85 + 0.15 * logoButton.hoverLevel
                    visible: opacity > 0
                    layers: logoButton.hovered
                            ? [{ color: Theme.shadowTint(0x000000, 0.1), radius: 4, x: 0, y: 3 }]
                            : [{ color: Theme.shadowTint(0x000000, 0.08), radius: 3, x: 0, y: 2 }]

                    Rectangle {
                        width: 34
                        height: 34
                        radius: 8
                        color: Theme.surface
                        border.width: 1
                        border.color: logoButton.hovered ? Theme.neutral300 : Theme.neutral200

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
                roundCaps: false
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
                Behavior on scale {
                    NumberAnimation {
                        duration: Theme.quickEaseDuration
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.quickEaseCurve
                    }
                }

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
