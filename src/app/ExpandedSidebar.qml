import QtQuick
import QtQuick.Layouts
import Vesko.App
import Vesko.Design
import Vesko.Store

// The 270-point sidebar: the wordmark and collapse button, Create, the three tabs, and at the
// bottom the web link and the account row with its popup. Made anew on every expansion, so the
// wordmark's reveal runs each time.
Item {
    id: root

    required property WorkspaceStore store
    required property WorkspaceViewModel viewModel

    property bool isAccountMenuOpen: false
    property bool wordmarkRevealed: false
    property bool wordmarkVisible: false

    readonly property color ink: Theme.dynamicHexColor(0x111316, 0xEDEDEA, 1)

    AccountPresentation {
        id: account
        store: root.store
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        Item {
            id: header
            z: 2
            Layout.fillWidth: true
            Layout.preferredHeight: 46 + 30 + 12

            Item {
                id: wordmarkFrame
                x: 24
                y: 46 + (30 - 28) / 2
                height: 28
                clip: true

                VeskoWordmark {
                    id: wordmark
                    objectName: "wordmark"
                    anchors.verticalCenter: parent.verticalCenter
                    x: root.wordmarkRevealed ? 0 : -4
                    height: 21
                    width: implicitWidth
                    color: root.ink
                    opacity: root.wordmarkVisible ? 1 : 0

                    Behavior on x {
                        NumberAnimation {
                            duration: Theme.motion(420)
                            easing.type: Easing.Bezier
                            easing.bezierCurve: Theme.entranceCurve
                        }
                    }
                    Behavior on opacity {
                        NumberAnimation {
                            duration: Theme.motion(130)
                            easing.type: Easing.OutQuad
                        }
                    }
                }

                // The wipe from left to right: the frame's visible width follows the reveal.
                width: root.wordmarkRevealed ? wordmark.implicitWidth : wordmark.implicitWidth * 0.001
                Behavior on width {
                    NumberAnimation {
                        duration: Theme.motion(420)
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.entranceCurve
                    }
                }
            }

            HoverButton {
                id: collapseButton
                objectName: "collapseButton"
                x: parent.width - 24 - width
                y: 46
                width: 30
                height: 30
                action: () => root.store.isSidebarCollapsed = true
                Accessible.name: qsTr("Collapse sidebar")

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: collapseButton.hovered ? Theme.borderTint(0x000000, 0.06) : "transparent"
                }
                VeskoIcon {
                    anchors.centerIn: parent
                    name: "panelClose"
                    size: 18
                    lineWidth: 2
                    roundCaps: true
                    color: collapseButton.hovered ? root.ink : Theme.dynamicHexColor(0x71717A, 0x8C8C87, 1)
                }
                SideTooltipModifier {
                    title: qsTr("Collapse sidebar")
                    description: qsTr("Collapse into vertical strip")
                }
            }
        }

        // Body: section A.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 16

            HoverButton {
                id: createButton
                objectName: "createButton"
                Layout.fillWidth: true
                implicitWidth: 238
                implicitHeight: createRow.implicitHeight + 18
                action: () => root.store.isCreateOpen = true
                Accessible.name: qsTr("Create")

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: createButton.hovered ? Theme.dynamicHexColor(0xFBFBFA, 0x1C1C1B, 1)
                                                : Theme.dynamicHexColor(0xFFFFFF, 0x1A1A19, 1)
                    border.width: 1
                    border.color: createButton.hovered ? Theme.dynamicHexColor(0xD4D4D8, 0x454542, 1)
                                                       : Theme.dynamicHexColor(0xE7E5DF, 0x2A2A28, 1)
                }
                Row {
                    id: createRow
                    anchors.centerIn: parent
                    spacing: 8

                    VeskoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "plus"
                        size: 16
                        lineWidth: 2.5
                        color: root.ink
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Create")
                        color: root.ink
                        font: {
                            const f = Theme.variableFont("Inter-Regular", 14, 600, 14);
                            f.letterSpacing = -0.14;
                            return f;
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 2

                Repeater {
                    model: [
                        { title: qsTr("Notes"), icon: "fileText", tab: "notes" },
                        { title: qsTr("Action Items"), icon: "checkSquare", tab: "actions" },
                        { title: qsTr("Ask Vesko"), icon: "messageSquare", tab: "ask" }
                    ]

                    NavItem {
                        required property var modelData
                        Layout.fillWidth: true
                        store: root.store
                        title: modelData.title
                        icon: modelData.icon
                        tab: modelData.tab
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 16
        }

        // Section B.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 20
            spacing: 16

            HoverButton {
                id: webLink
                objectName: "webLink"
                Layout.fillWidth: true
                implicitWidth: 238
                implicitHeight: webRow.implicitHeight + 16
                action: () => root.viewModel.openWebApp()
                Accessible.name: qsTr("Open Vesko on the Web")

                readonly property color tint: webLink.hovered ? root.ink : Theme.dynamicHexColor(0x52525B, 0x9D9D98, 1)

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: webLink.hovered ? Theme.dynamicHexColor(0xF4F4F5, 0x262625, 1) : "transparent"
                    border.width: 1
                    border.color: Theme.dynamicHexColor(0xE7E5DF, 0x2A2A28, 1)
                }
                Row {
                    id: webRow
                    anchors.centerIn: parent
                    spacing: 8

                    VeskoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "globe"
                        size: 16
                        lineWidth: 2
                        roundCaps: true
                        color: webLink.tint
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Open Vesko on the Web")
                        font: Theme.variableFont("Inter-Regular", 13, 500, 14)
                        color: webLink.tint
                    }
                }
            }

            HoverButton {
                id: accountRow
                objectName: "accountRow"

                readonly property bool highlighted: accountRow.hovered || root.isAccountMenuOpen

                Layout.fillWidth: true
                implicitWidth: 238
                implicitHeight: Math.max(30, accountName.implicitHeight) + 16
                action: () => root.isAccountMenuOpen = !root.isAccountMenuOpen
                Accessible.name: account.displayName
                Accessible.description: qsTr("Account options (Settings, Sign out)")

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: accountRow.highlighted ? Theme.dynamicHexColor(0xF4F4F5, 0x262625, 1) : "transparent"
                    border.width: 1
                    border.color: accountRow.highlighted ? Theme.dynamicHexColor(0xE7E5DF, 0x2A2A28, 1) : "transparent"
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 10

                    PopupAvatar {
                        account: account
                        size: 28
                        fontSize: 12.5
                        style: "blue"
                    }
                    Text {
                        id: accountName
                        Layout.fillWidth: true
                        text: account.displayName
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: root.ink
                        font: {
                            const f = Theme.variableFont("Inter-Regular", 13, 600, 14);
                            f.letterSpacing = -0.13;
                            return f;
                        }
                    }
                    VeskoIcon {
                        name: "moreHorizontal"
                        size: 16
                        lineWidth: 2
                        color: Theme.dynamicHexColor(0xA1A1AA, 0x6E6E6A, 1)
                    }
                }

                FloatingMenuModifier {
                    isPresented: root.isAccountMenuOpen
                    onIsPresentedChanged: root.isAccountMenuOpen = isPresented
                    alignment: Qt.AlignTop | Qt.AlignLeft
                    anchor: Qt.point(0, 1)
                    offset: Qt.size(0, -8)
                    closesOnEscape: true
                    menu: Component {
                        AccountPopup {
                            store: root.store
                            account: account
                            popupWidth: 238
                            compactShadow: false
                            onClose: root.isAccountMenuOpen = false
                        }
                    }
                }
            }
        }
    }

    Component.onCompleted: {
        // The reveal: a wipe over 0.42 s with a quick fade; at once with reduce motion (the
        // durations are zero then).
        root.wordmarkRevealed = true;
        root.wordmarkVisible = true;
    }
}
