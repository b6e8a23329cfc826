import QtQuick
import Vesko.ActionItems
import Vesko.Design
import Vesko.Store

// The Action Items tab: every action item of the account's notes, grouped by day and meeting,
// with its search, assignee filter, undo toast and the dock that plays an item's moment. Each
// shown hub has a model and a player of its own, fed from the store's notes; leaving the tab
// drops both (a toggle still settling is written first). While it is shown, "/" focuses the
// search and Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo its changes, unless a text field is
// being edited or an overlay (settings, the search palette, a dialog) covers the hub.
Item {
    id: root

    required property WorkspaceStore store
    // An overlay of the window stands over the hub: its shortcuts rest.
    property bool overlayOpen: false

    readonly property ActionItemsHubModel model: hubModel
    readonly property ActionItemsAudioPlayer player: audioPlayer

    objectName: "actionItemsHub"

    ActionItemsHubModel {
        id: hubModel
    }

    ActionItemsAudioPlayer {
        id: audioPlayer
        onFailuresChanged: hubModel.showMessage(qsTr("Couldn’t load this recording"))
    }

    ActionItemsListModel {
        id: listModel
        hub: hubModel
    }

    Connections {
        target: root.store
        function onNotesChanged() {
            hubModel.refreshFrom(root.store);
        }
    }

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                listModel.now = new Date();
        }
    }

    Component.onCompleted: {
        hubModel.refreshFrom(root.store);
        listModel.now = new Date();
    }
    Component.onDestruction: {
        hubModel.commitPendingChanges();
        audioPlayer.stop();
    }

    KeyMonitor {
        objectName: "hubKeys"
        handler: event => {
            const editing = ActionItemsLook.isTextEditor(root.Window.activeFocusItem);
            const action = hubModel.handleKey(event.key, event.modifiers, editing, root.overlayOpen,
                                              root.store);
            if (action === "focusSearch") {
                if (list.toolbar)
                    list.toolbar.focusSearch();
                return true;
            }
            return action === "handled";
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    ActionItemsListView {
        id: list
        anchors.fill: parent
        hub: hubModel
        player: audioPlayer
        listModel: listModel
        store: root.store
    }

    Loader {
        id: dock
        objectName: "dockLoader"
        x: Math.round((root.width - width) / 2)
        width: Math.min(720, root.width - 32)
        // The dock's own height (10 + 36 + 10), known before it loads, so that it rises in one
        // move with the toast and the list's end.
        height: 56
        // It comes in from below the bottom edge and goes back there, fading as it moves.
        y: root.height - 20 - height + (audioPlayer.hasTrack ? 0 : 20 + height)
        opacity: audioPlayer.hasTrack ? 1 : 0
        visible: opacity > 0
        active: audioPlayer.hasTrack || opacity > 0

        Behavior on y {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: 280; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve }
        }
        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: 280; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve }
        }

        sourceComponent: ActionItemsAudioDock {
            objectName: "audioDock"
            player: audioPlayer
        }
    }

    Item {
        id: toastArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: audioPlayer.hasTrack ? 96 : 28
        height: toastRepeater.count > 0 ? 40 : 0

        Behavior on anchors.bottomMargin {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: 280; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve }
        }

        // One toast at a time, made anew for each toast's id so that each plays its entrance.
        Repeater {
            id: toastRepeater
            model: hubModel.hasToast ? [hubModel.toastId] : []

            UndoToastView {
                required property string modelData

                objectName: "undoToast"
                x: Math.round((toastArea.width - width) / 2)
                y: toastArea.height - height
                message: hubModel.toastMessage
                action: hubModel.toastAction
                onPerform: hubModel.performToastAction(root.store)
            }
        }
    }
}
