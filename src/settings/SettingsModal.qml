import QtQuick
import QtQuick.Controls
import Vesko.Design
import Vesko.Settings
import Vesko.Store

// The settings sheet over the whole window: a dimmed, frosted backdrop and a rounded two-pane
// card (at most 980 × 680) with the sidebar and the page the store's settings tab names, the
// save indicator and the close button pinned to its top-right corner. The close button, a click
// beside the card and Escape (by the modal's rules) only clear the store's flag. The
// delete-account dialog lies above it while the store asks for it.
//
// The Connectors and About pages come from their own modules, later in the build than this one,
// through `connectorsPage` and `aboutPage` (the window's overlay layer gives the real ones; without
// one the entry shows an empty pane); each gets `store` and `modal` (the SettingsModalModel: its
// `connectorQuery` is the Connectors page's search text) when it has such properties.
FocusScope {
    id: root
    objectName: "settingsModal"

    required property WorkspaceStore store
    // Another overlay of the window lies above and has the keyboard.
    property bool covered: false
    property bool updateAvailable: false
    property string currentVersion: SettingsBuildInfo.currentVersion
    property string currentBuild: SettingsBuildInfo.currentBuild
    property Component connectorsPage: null
    property Component aboutPage: null
    readonly property SettingsModalModel modal: modalModel

    SettingsModalModel {
        id: modalModel
        store: root.store
        window: root.Window.window
        isSelectMenuOpen: root.SettingsMenuOpen.anyOpen
        isCovered: root.covered
    }

    KeyMonitor {
        handler: event => modalModel.handleKey(event.key)
    }

    ModalBackdrop {
        id: backdrop
        tint: Theme.overlayTint(0x000000, 0.45)
        blur: 6
        padding: 20
        onDismiss: modalModel.close()

        FocusScope {
            id: card
            objectName: "settingsCard"

            width: modalModel.cardWidth(root.width)
            height: modalModel.cardHeight(root.height)
            focus: true
            Accessible.role: Accessible.Dialog
            Accessible.name: qsTr("Settings")

            ModalEntrance {
                target: card
                duration: 0.2
                scale: 0.98
                offsetY: 12
            }

            ShadowStack {
                anchors.fill: parent
                layers: [{ color: Theme.shadowTint(0x000000, 0.2), radius: 26, x: 0, y: 24 }]

                Rectangle {
                    objectName: "cardFill"
                    width: card.width
                    height: card.height
                    radius: 18
                    color: Theme.surface
                }
            }

            // The sidebar's ground, rounded on the left only.
            Rectangle {
                objectName: "sidebarFill"
                width: 215
                height: card.height
                radius: 18
                color: Theme.surfaceSidebar
            }
            Rectangle {
                x: 215 - 18
                width: 18
                height: card.height
                color: Theme.surfaceSidebar
            }

            SettingsSidebar {
                id: sidebar
                objectName: "settingsSidebar"
                width: 215
                height: card.height
                color: "transparent"
                store: root.store
                updateAvailable: root.updateAvailable
                currentVersion: root.currentVersion
                currentBuild: root.currentBuild
            }

            Flickable {
                id: pane
                objectName: "settingsPane"
                x: 215
                width: card.width - 215
                height: card.height
                contentWidth: width
                contentHeight: pageBox.height + 30 + 42
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                Item {
                    id: pageBox
                    x: 42
                    y: 30
                    width: pane.width - 84
                    height: Math.max(modalModel.pageMinimumHeight(pane.height),
                                     page.item ? page.item.implicitHeight : 0)

                    Loader {
                        id: page
                        objectName: "pageLoader"
                        width: pageBox.width
                        focus: true
                        sourceComponent: {
                            switch (modalModel.settingsTab) {
                            case "account": return accountPage
                            case "preferences": return preferencesPage
                            case "personalization": return personalizationPage
                            case "voice": return voicePage
                            case "notifications": return notificationsPage
                            case "connectors": return root.connectorsPage
                            case "about": return root.aboutPage
                            default: return null
                            }
                        }
                        onLoaded: {
                            if (page.item.store !== undefined)
                                page.item.store = Qt.binding(() => root.store)
                            if (page.item.modal !== undefined)
                                page.item.modal = modalModel
                        }
                    }
                }

                // A new page starts at its top.
                Connections {
                    target: modalModel
                    function onSettingsTabChanged() { pane.contentY = 0 }
                }
            }

            Row {
                objectName: "paneCorner"
                anchors.top: parent.top
                anchors.topMargin: 22
                anchors.right: parent.right
                anchors.rightMargin: 24

                SettingsSaveIndicator {
                    objectName: "saveIndicator"
                    visible: modalModel.showsSaveIndicator
                    isSaving: modalModel.isSaving
                    topPadding: 2 + 5
                    rightPadding: 4 + 12
                }

                SettingsCloseButton {
                    objectName: "closeButton"
                    onClicked: modalModel.close()
                }
            }

            // The card's inside edge.
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: "transparent"
                border.width: 1
                border.color: Theme.borderTint(0x000000, 0.06)
            }
        }
    }

    Loader {
        objectName: "deleteAccountLoader"
        anchors.fill: parent
        active: modalModel.isDeleteAccountOpen
        focus: active
        sourceComponent: DeleteAccountDialog {
            focus: true
            store: root.store
        }
    }

    Component {
        id: accountPage
        SettingsAccountTab {
            store: root.store
        }
    }
    Component {
        id: preferencesPage
        SettingsPreferencesTab {
            store: root.store
        }
    }
    Component {
        id: personalizationPage
        SettingsPersonalizationTab {
            store: root.store
        }
    }
    Component {
        id: voicePage
        SettingsVoiceTab {
            store: root.store
        }
    }
    Component {
        id: notificationsPage
        SettingsNotificationsTab {
            store: root.store
        }
    }
}
