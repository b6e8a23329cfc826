import QtQuick
import QtQuick.Layouts
import Vesko.App
import Vesko.Design
import Vesko.Store

// The 60-point strip: the logo (which expands the sidebar again), Create, Search, the three tabs,
// and the account avatar with its popup at the bottom. Made anew on every collapse, so the logo
// settles again each time.
Item {
    id: root

    required property WorkspaceStore store

    property bool isAccountMenuOpen: false
    property bool logoHovered: false
    property bool markSettled: false

    AccountPresentation {
        id: account
        store: root.store
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 42
        anchors.bottomMargin: 16
        spacing: 0

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 6

            // Logo button.
            Item {
                id: logoButton
                objectName: "logoButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 2
                implicitWidth: 38
                implicitHeight: 38
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Expand sidebar")

                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: root.logoHovered ? Theme.borderTint(0x000000, 0.05) : "transparent"
                }
                Item {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    opacity: (root.markSettled ? 1 : 0) * (root.logoHovered ? 0 : 1)
                    scale: (root.markSettled ? 1 : 0.72) * (root.logoHovered ? 0.8 : 1)
                    rotation: root.markSettled ? 0 : -4

                    Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
                    Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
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
                    color: Theme.dynamicHexColor(0xFFFFFF, 0x1A1A19, 1)
                    border.width: 1
                    border.color: root.logoHovered ? Theme.dynamicHexColor(0xD4D4D8, 0x454542, 1)
                                                   : Theme.dynamicHexColor(0xE4E4E7, 0x333331, 1)
                    opacity: root.logoHovered ? 1 : 0
                    scale: root.logoHovered ? 1 : 0.85

                    Behavior on opacity { NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }
                    Behavior on scale { NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve } }

                    VeskoIcon {
                        anchors.centerIn: parent
                        name: "panelOpen"
                        size: 18
                        lineWidth: 2
                        roundCaps: true
                        color: root.logoHovered ? Theme.dynamicHexColor(0x000000, 0xFFFFFF, 1)
                                                : Theme.dynamicHexColor(0x18181B, 0xE6E6E3, 1)
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onContainsMouseChanged: root.logoHovered = containsMouse
                    onClicked: {
                        root.store.isSidebarCollapsed = false;
                        root.logoHovered = false;
                    }
                }
                SideTooltipModifier {
                    title: qsTr("Expand sidebar")
                    description: qsTr("Click to open full navigation")
                }
            }

            HoverButton {
                id: createButton
                objectName: "stripCreateButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 2
                implicitWidth: 38
                implicitHeight: 38
                action: () => root.store.isCreateOpen = true
                Accessible.name: qsTr("Create Note")

                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: createButton.hovered ? Theme.dynamicHexColor(0xE4E4E7, 0x333331, 1)
                                                : Theme.dynamicHexColor(0xF4F4F5, 0x262625, 1)
                    border.width: 1
                    border.color: createButton.hovered ? Theme.dynamicHexColor(0xD4D4D8, 0x454542, 1)
                                                       : Theme.dynamicHexColor(0xE7E5DF, 0x2A2A28, 1)
                }
                VeskoIcon {
                    anchors.centerIn: parent
                    name: "plus"
                    size: 18
                    lineWidth: 2.5
                    color: createButton.hovered ? Theme.dynamicHexColor(0x000000, 0xFFFFFF, 1)
                                                : Theme.dynamicHexColor(0x111316, 0xEDEDEA, 1)
                }
                SideTooltipModifier {
                    title: qsTr("Create Note")
                    badge: "+"
                    description: qsTr("Start a new voice or text note")
                }
            }

            StripButton {
                objectName: "stripSearchButton"
                Layout.alignment: Qt.AlignHCenter
                icon: "search"
                roundCaps: true
                labelText: qsTr("Search")
                action: () => root.store.isSearchOpen = true

                SideTooltipModifier {
                    title: qsTr("Search")
                    badge: "Ctrl K"
                    description: qsTr("Search all notes and tags")
                }
            }

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                Layout.bottomMargin: 4
                implicitWidth: 24
                implicitHeight: 1
                color: Theme.dynamicHexColor(0xE7E5DF, 0x2A2A28, 1)
            }

            Repeater {
                model: [
                    { icon: "notesBars", roundCaps: true, label: qsTr("Notes"), title: qsTr("Notes"), badge: "", description: qsTr("All notes and recordings"), tab: "notes" },
                    { icon: "checkSquare", roundCaps: false, label: qsTr("Action Items"), title: qsTr("Action Items"), badge: "", description: qsTr("Tasks extracted from notes"), tab: "actions" },
                    { icon: "messageSquare", roundCaps: false, label: qsTr("Ask Vesko AI"), title: qsTr("Ask Vesko"), badge: "AI", description: qsTr("Chat with AI about your notes"), tab: "ask" }
                ]

                StripButton {
                    required property var modelData
                    Layout.alignment: Qt.AlignHCenter
                    icon: modelData.icon
                    roundCaps: modelData.roundCaps
                    labelText: modelData.label
                    active: root.store.workspaceTab === modelData.tab
                    action: () => root.store.workspaceTab = modelData.tab

                    SideTooltipModifier {
                        title: modelData.title
                        badge: modelData.badge
                        description: modelData.description
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 12
        }

        HoverButton {
            id: avatarButton
            objectName: "stripAccountButton"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 34
            implicitHeight: 34
            action: () => root.isAccountMenuOpen = !root.isAccountMenuOpen
            Accessible.name: qsTr("Account")

            Item {
                anchors.fill: parent
                scale: avatarButton.hovered ? 1.06 : 1
                Behavior on scale { NumberAnimation { duration: Theme.quickEaseDuration } }

                PopupAvatar {
                    account: account
                    size: 34
                    fontSize: 13
                    style: "rose"
                }
                // Presence dot with a ring in the sidebar's colour.
                Rectangle {
                    x: parent.width - width + 1 - 0
                    y: -1
                    width: 9
                    height: 9
                    radius: 4.5
                    color: Theme.dynamicHexColor(0xFFFFFF, 0x1A1A19, 1)

                    Rectangle {
                        anchors.centerIn: parent
                        width: 5
                        height: 5
                        radius: 2.5
                        color: "#34D399"
                    }
                }
            }

            SideTooltipModifier {
                title: account.displayName
                description: account.email
                tooltipEnabled: !root.isAccountMenuOpen
            }

            FloatingMenuModifier {
                isPresented: root.isAccountMenuOpen
                onIsPresentedChanged: root.isAccountMenuOpen = isPresented
                alignment: Qt.AlignBottom | Qt.AlignRight
                anchor: Qt.point(0, 1)
                offset: Qt.size(27, 4)
                closesOnEscape: true
                menu: Component {
                    AccountPopup {
                        store: root.store
                        account: account
                        popupWidth: 240
                        compactShadow: true
                        onClose: root.isAccountMenuOpen = false
                    }
                }
            }
        }
    }

    Component.onCompleted: root.markSettled = true
}
