import QtQuick
import QtQuick.Layouts
import Vesko.App
import Vesko.Design
import Vesko.Store
import Vesko.Update

// The 270-point sidebar: the wordmark and collapse button, Create, the three tabs, and at the
// bottom the update card (while the updater has a notice), the web link and the account row with
// its popup. Made anew on every expansion, so the wordmark's reveal runs each time.
Item {
    id: root

    required property WorkspaceStore store
    required property OverlayStack overlays
    required property WorkspaceViewModel viewModel
    property SoftwareUpdater updater: null

    property bool wordmarkRevealed: false
    property bool wordmarkVisible: false
    // The desktop's setting: with it the wordmark shows at once, without its wipe and fade.
    property bool reduceMotion: Theme.reduceMotion

    AccountPresentation {
        id: accountInfo
        store: root.store
    }

    SidebarTabsModel {
        id: tabs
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
                    color: Theme.ink
                    opacity: root.wordmarkVisible ? 1 : 0

                    Behavior on x {
                        NumberAnimation {
                            duration: root.reduceMotion ? 0 : 420
                            easing.type: Easing.Bezier
                            easing.bezierCurve: Theme.entranceCurve
                        }
                    }
                    Behavior on opacity {
                        NumberAnimation {
                            duration: root.reduceMotion ? 0 : 130
                            easing.type: Easing.Bezier
                            easing.bezierCurve: Theme.easeOutCurve
                        }
                    }
                }

                // The wipe from left to right: the frame's visible width follows the reveal.
                width: root.wordmarkRevealed ? wordmark.implicitWidth : wordmark.implicitWidth * 0.001
                Behavior on width {
                    NumberAnimation {
                        duration: root.reduceMotion ? 0 : 420
                        easing.type: Easing.Bezier
                        easing.bezierCurve: Theme.entranceCurve
                    }
                }
            }

            VeskoButton {
                objectName: "collapseButton"
                x: parent.width - 24 - width
                y: 46
                width: 30
                height: 30
                variant: VeskoButton.Icon
                iconName: "panelClose"
                iconSize: 18
                radius: 8
                hoverFill: Theme.borderTint(0x000000, 0.06)
                hoverInk: Theme.ink
                tooltipTitle: qsTr("Collapse sidebar")
                tooltipDescription: qsTr("Collapse into vertical strip")
                Accessible.name: qsTr("Collapse sidebar")
                onClicked: root.store.isSidebarCollapsed = true
            }
        }

        // Body: section A.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 16

            VeskoButton {
                id: createButton
                objectName: "createButton"
                Layout.fillWidth: true
                implicitWidth: 238
                text: qsTr("Create")
                textStyle: VeskoText.SidebarAction
                iconName: "plus"
                iconSize: 16
                iconLineWidth: 2.5
                roundCaps: false
                topPadding: 9
                leftPadding: 12
                radius: 8
                fill: Theme.surface
                hoverFill: Theme.surfaceSubtle
                borderColor: Theme.border
                hoverBorderColor: Theme.neutral300
                ink: Theme.ink
                hoverInk: Theme.ink
                onClicked: root.store.isCreateOpen = true

                // The face lifts a little more under the pointer.
                background: ShadowStack {
                    layers: createButton.lit
                            ? [{ color: Theme.shadowTint(0x000000, 0.04), radius: 2.5, x: 0, y: 2 }]
                            : [{ color: Theme.shadowTint(0x000000, 0.03), radius: 1.5, x: 0, y: 1 }]

                    Rectangle {
                        objectName: "face"
                        width: createButton.width
                        height: createButton.height
                        radius: createButton.radius
                        color: createButton.currentFill
                        border.width: 1
                        border.color: createButton.lit ? createButton.hoverBorderColor : createButton.borderColor

                        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                        Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 2

                Repeater {
                    model: tabs

                    delegate: NavItem {
                        Layout.fillWidth: true
                        onClicked: tabs.select(tab)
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

            // A new card with each notice, so a restart that was asked for starts over.
            Loader {
                objectName: "updateNotice"
                Layout.fillWidth: true
                active: root.updater !== null && root.updater.hasNotice
                visible: active
                sourceComponent: SidebarUpdateNotice {
                    updater: root.updater
                }
            }

            VeskoButton {
                objectName: "webLink"
                Layout.fillWidth: true
                implicitWidth: 238
                text: qsTr("Open Vesko on the Web")
                textStyle: VeskoText.SidebarLink
                iconName: "globe"
                iconSize: 16
                padding: 8
                leftPadding: 8
                rightPadding: 8
                topPadding: 8
                bottomPadding: 8
                radius: 8
                fill: "transparent"
                hoverFill: Theme.neutral100
                borderColor: Theme.border
                ink: Theme.neutral600
                hoverInk: Theme.ink
                onClicked: root.viewModel.openWebApp()
            }

            HoverButton {
                id: accountRow
                objectName: "accountRow"

                readonly property bool highlighted: accountRow.lit || root.overlays.accountMenuOpen

                Layout.fillWidth: true
                implicitWidth: 238
                implicitHeight: Math.max(30, accountName.implicitHeight) + 16
                radius: 8
                raised: root.overlays.accountMenuOpen
                Accessible.name: accountInfo.displayName
                Accessible.description: qsTr("Account options (Settings, Sign out)")
                onClicked: root.overlays.toggleAccountMenu()

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    // Clear as the highlight's own colour at no opacity, so that the fade between
                    // them passes through no grey.
                    color: Qt.alpha(Theme.neutral100, accountRow.highlighted ? 1 : 0)
                    border.width: 1
                    border.color: Qt.alpha(Theme.border, accountRow.highlighted ? 1 : 0)

                    Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                    Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 10

                    PopupAvatar {
                        account: accountInfo
                        size: 28
                        fontSize: 12.5
                        style: AvatarInitial.Blue
                    }
                    VeskoText {
                        id: accountName
                        objectName: "accountName"
                        Layout.fillWidth: true
                        text: accountInfo.displayName
                        textStyle: VeskoText.AccountName
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.ignored: true
                    }
                    VeskoIcon {
                        name: "moreHorizontal"
                        size: 16
                        lineWidth: 2
                        roundCaps: false
                        color: Theme.neutral400
                    }
                }

                HoverHelp {
                    objectName: "accountHelp"
                    helpText: qsTr("Account options (Settings, Sign out)")
                    // The open menu stands where the help would.
                    shown: accountRow.hovered && !root.overlays.accountMenuOpen
                }

                FloatingMenuModifier {
                    id: accountMenu
                    alignment: Qt.AlignTop | Qt.AlignLeft
                    anchor: Qt.point(0, 1)
                    offset: Qt.size(0, -8)
                    // Escape goes to the window's overlay stack, which closes the menu.
                    closesOnEscape: false
                    onDismissed: root.overlays.close("accountMenu")
                    menu: Component {
                        AccountPopup {
                            store: root.store
                            overlays: root.overlays
                            account: accountInfo
                            popupWidth: 238
                            compactShadow: false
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
    }

    Component.onCompleted: {
        // The reveal: a wipe over 0.42 s with a quick fade; at once with reduce motion.
        root.wordmarkRevealed = true
        root.wordmarkVisible = true
    }
}
