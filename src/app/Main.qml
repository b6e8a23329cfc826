import QtQuick
import QtQuick.Controls
import Vesko.App
import Vesko.Design
import Vesko.Update

// The main window, "main". Where a tray keeps the process running, the content exists while the
// window is open: closing it drops the view tree (and with it the workspace of the signed-in
// account, once its pending edit is written), reopening it builds a new one over the same
// long-lived objects. Without a tray, closing the window quits, and the store writes its pending
// edit as the application ends.
ApplicationWindow {
    id: window
    objectName: "main"

    readonly property WorkspaceCommands commands: VeskoApp.commands

    title: "Vesko"
    width: 1320
    height: 840
    minimumWidth: rootLoader.item ? rootLoader.item.minimumWidth : 640
    minimumHeight: rootLoader.item ? rootLoader.item.minimumHeight : 540
    visible: true
    // The screen's own background is the window's clear colour: without a GPU every frame fills
    // each full-window layer again, and a blinking cursor redraws the whole window.
    color: rootLoader.item ? rootLoader.item.background : Theme.windowBackground

    menuBar: MenuBar {
        Menu {
            title: qsTr("&File")
            Action {
                text: qsTr("New Note…")
                shortcut: "Ctrl+N"
                enabled: window.commands.hasStore
                onTriggered: window.commands.newNote()
            }
            Action {
                text: qsTr("Search Notes…")
                shortcut: "Ctrl+K"
                enabled: window.commands.hasStore
                onTriggered: window.commands.toggleSearch()
            }
            MenuSeparator {}
            Action {
                text: qsTr("Close Window")
                shortcut: StandardKey.Close
                onTriggered: window.close()
            }
            Action {
                text: qsTr("Quit Vesko")
                shortcut: StandardKey.Quit
                onTriggered: VeskoApp.quit()
            }
        }
        Menu {
            id: veskoMenu
            title: qsTr("&Vesko")
            Action {
                text: qsTr("About Vesko")
                onTriggered: overlayStack.openAbout()
            }
            // "Check for Updates…" comes here, after About, in builds with an update feed.
            Instantiator {
                model: VeskoApp.updater.hasController ? 1 : 0
                delegate: CheckForUpdatesButton {
                    updater: VeskoApp.updater
                }
                onObjectAdded: (index, object) => veskoMenu.insertAction(1, object)
                onObjectRemoved: (index, object) => veskoMenu.removeAction(object)
            }
            MenuSeparator {}
            Action {
                text: qsTr("Settings…")
                shortcut: "Ctrl+,"
                enabled: window.commands.hasStore
                onTriggered: window.commands.toggleSettings()
            }
            Action {
                text: qsTr("Settings (Web Shortcut)")
                shortcut: "Ctrl+Shift+,"
                enabled: window.commands.hasStore
                onTriggered: window.commands.toggleSettings()
            }
        }
        Menu {
            title: qsTr("&View")
            Action {
                text: qsTr("Toggle Sidebar")
                // Super+Ctrl chords belong to the desktop on Linux.
                shortcut: "Ctrl+Alt+S"
                enabled: window.commands.hasStore
                onTriggered: window.commands.toggleSidebar()
            }
        }
        Menu {
            title: qsTr("&Go")
            Action {
                text: qsTr("Notes")
                shortcut: "Ctrl+1"
                onTriggered: window.commands.showTab("notes")
            }
            Action {
                text: qsTr("Action Items")
                shortcut: "Ctrl+2"
                onTriggered: window.commands.showTab("actions")
            }
            Action {
                text: qsTr("Ask Vesko")
                shortcut: "Ctrl+3"
                onTriggered: window.commands.showTab("ask")
            }
            MenuSeparator {}
            Action {
                text: qsTr("Sync Now")
                shortcut: "Ctrl+R"
                onTriggered: window.commands.syncNow()
            }
        }
    }

    // The window's overlays, from About to the workspace's modals and toasts, over its content.
    OverlayStack {
        id: overlayStack
        store: rootLoader.item ? rootLoader.item.store : null
    }

    // A quit (or, without a tray, closing the window) while an upload runs asks first.
    Connections {
        target: VeskoApp
        function onQuitConfirmationRequested() {
            overlayStack.openQuitConfirm();
        }
    }
    onClosing: close => {
        if (!VeskoApp.keepsRunningWithoutWindow && VeskoApp.quitNeedsConfirmation()) {
            close.accepted = false;
            overlayStack.openQuitConfirm();
        }
    }

    Loader {
        id: rootLoader
        objectName: "rootLoader"

        anchors.fill: parent
        focus: true
        active: window.visible || !VeskoApp.keepsRunningWithoutWindow
        sourceComponent: RootView {
            focus: true
            authentication: VeskoApp.authentication
            overlays: overlayStack
        }
    }

    OverlayHost {
        anchors.fill: parent
        overlays: overlayStack
    }
}
