import QtQuick
import Vesko.Ask.Widgets
import Vesko.Ask
import Vesko.Store

// One row of the Ask chat: the user's question as a bubble, or an assistant turn.
Item {
    id: root

    required property WorkspaceStore store
    required property AskVeskoTabModel tabModel
    required property bool compact
    required property int index
    required property string messageId
    required property string role
    required property string text
    required property string statusLabel
    required property string phase
    required property bool copied
    required property bool shared
    required property bool liked
    required property bool disliked
    required property bool menuOpen

    readonly property bool isUser: root.role !== "assistant"

    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    height: implicitHeight

    Loader {
        id: loader
        width: root.width
        sourceComponent: root.isUser ? bubble : turn
    }

    Component {
        id: bubble
        AskUserBubble {
            width: root.width
            text: root.text
            compact: root.compact
        }
    }
    Component {
        id: turn
        AskTabAssistantTurn {
            width: root.width
            store: root.store
            model: root.tabModel
            index: root.index
            text: root.text
            phase: root.phase
            statusLabel: root.statusLabel
            copied: root.copied
            shared: root.shared
            liked: root.liked
            disliked: root.disliked
            menuOpen: root.menuOpen
        }
    }
}
