import QtQuick
import QtQuick.Controls
import Vesko.Ask
import Vesko.Design
import Vesko.Store

// The drawer's conversation, oldest first, kept scrolled to its end: at once when it shows, with
// a short ease as each streamed piece or a new question lengthens it.
Flickable {
    id: root

    required property WorkspaceStore store
    required property AskVeskoDrawerModel model

    clip: true
    contentWidth: width
    contentHeight: column.height + 32
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Conversation")

    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        x: 20
        y: 16
        width: root.width - 40
        spacing: 14

        Repeater {
            model: root.model.chat.messages
            delegate: DrawerMessageRow {
                width: column.width
                store: root.store
                drawerModel: root.model
            }
        }
    }

    ListEndFollower.follows: true
    ListEndFollower.policy: ListEndFollower.Always
    ListEndFollower.reduceMotion: Theme.reduceMotion
    Connections {
        target: root.model.chat
        function onIsAnsweringChanged() {
            root.ListEndFollower.follow()
        }
    }
}
