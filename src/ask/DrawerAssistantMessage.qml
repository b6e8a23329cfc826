import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Store

// An assistant answer in the drawer: the avatar header (thinking, streaming or settled), the
// answer in the chat's Markdown with the streaming cursor while it arrives, and, once settled,
// copy and feedback buttons. Its first words fade in as the first piece arrives.
Item {
    id: root

    required property WorkspaceStore store
    required property AskVeskoDrawerModel model
    required property int index
    property string text
    property string phase: "settled"
    property bool copied: false
    property bool liked: false
    property bool disliked: false
    property bool contentShown: true

    implicitHeight: column.implicitHeight + 4 + 16

    HoverHandler {
        id: hover
    }

    Column {
        id: column
        y: 4
        width: root.width
        spacing: 0

        AssistantAvatarHeader {
            phase: root.phase
            font: Theme.appFont("Satoshi-Bold", 13)
            tracking: -0.13
        }
        Item {
            width: 1
            height: 6
        }
        ChatMarkdownView {
            objectName: "answer"
            x: 28
            width: root.width - 28
            visible: root.text !== ""
            text: root.text
            variant: "drawer"
            showsCursor: root.phase === "streaming"
            opacity: root.contentShown ? 1 : 0
            transform: Translate {
                y: root.contentShown ? 0 : 2
                Behavior on y {
                    enabled: root.contentShown
                    NumberAnimation { duration: Theme.motion(280); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve }
                }
            }
            Behavior on opacity {
                enabled: root.contentShown
                NumberAnimation { duration: Theme.motion(280); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve }
            }
        }
        DrawerActionRow {
            visible: root.text !== "" && root.phase === "settled"
            hovered: hover.hovered
            store: root.store
            model: root.model
            index: root.index
            copied: root.copied
            liked: root.liked
            disliked: root.disliked
        }
    }

    property string lastPhase: root.phase
    onPhaseChanged: {
        if (root.lastPhase === "thinking" && root.phase === "streaming") {
            root.contentShown = false
            revealTimer.restart()
        }
        root.lastPhase = root.phase
    }
    // The first words settle in: hidden for a frame, then faded and lifted into place.
    Timer {
        id: revealTimer
        interval: 0
        onTriggered: root.contentShown = true
    }
}
