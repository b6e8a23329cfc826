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
    property bool reduceMotion: Theme.reduceMotion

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
            id: answer
            objectName: "answer"
            x: 28
            width: root.width - 28
            visible: root.text !== ""
            text: root.text
            variant: "drawer"
            showsCursor: root.phase === "streaming"
            transform: Translate {
                id: lift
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
        if (root.lastPhase === "thinking" && root.phase === "streaming")
            reveal.restart()
        root.lastPhase = root.phase
    }

    // Once per answer, as its first piece arrives: from hidden and 2 pt low, the words fade in
    // and settle into place. Under reduce motion they only fade, where they stand.
    ParallelAnimation {
        id: reveal
        NumberAnimation {
            target: answer
            property: "opacity"
            from: 0
            to: 1
            duration: Theme.fade(280)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.entranceCurve
        }
        NumberAnimation {
            target: lift
            property: "y"
            from: root.reduceMotion ? 0 : 2
            to: 0
            duration: root.reduceMotion ? 0 : Theme.motion(280)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.entranceCurve
        }
    }
}
