import QtQuick
import Vesko.Ask
import Vesko.Store

// One row of the drawer's conversation: the user's bubble, or an assistant answer.
Item {
    id: root

    required property WorkspaceStore store
    required property AskVeskoDrawerModel drawerModel
    required property int index
    required property string role
    required property string text
    required property string phase
    required property bool copied
    required property bool liked
    required property bool disliked

    readonly property bool isUser: root.role === "user"

    implicitHeight: root.isUser ? bubble.implicitHeight : answer.implicitHeight
    height: implicitHeight

    DrawerUserBubble {
        id: bubble
        width: root.width
        visible: root.isUser
        text: root.isUser ? root.text : ""
    }

    DrawerAssistantMessage {
        id: answer
        width: root.width
        visible: !root.isUser
        store: root.store
        model: root.drawerModel
        index: root.index
        text: root.isUser ? "" : root.text
        phase: root.phase
        copied: root.copied
        liked: root.liked
        disliked: root.disliked
    }
}
