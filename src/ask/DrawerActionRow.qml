import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Store

// Copy, thumbs up and thumbs down under a settled answer; a little fainter while the pointer is
// elsewhere.
Row {
    id: root

    required property WorkspaceStore store
    required property AskVeskoDrawerModel model
    required property int index
    property bool hovered: false
    property bool copied: false
    property bool liked: false
    property bool disliked: false

    spacing: 3
    leftPadding: 28
    topPadding: 6
    opacity: root.hovered ? 1 : 0.85

    Behavior on opacity { NumberAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

    ChatActionButton {
        objectName: "copyButton"
        glyph: root.copied ? "luCheck" : "luCopy"
        lineWidth: root.copied ? 2.2 : 1.8
        isActive: root.copied
        activeStyle: "success"
        help: root.copied ? qsTr("Copied") : qsTr("Copy response")
        accessibleLabel: qsTr("Copy response")
        onClicked: root.model.copyResponse(root.index, root.store)
    }
    ChatActionButton {
        objectName: "likeButton"
        glyph: "thumbsUp"
        filled: root.liked
        isActive: root.liked
        activeStyle: "neutral"
        help: root.liked ? qsTr("Helpful") : qsTr("Good response")
        accessibleLabel: qsTr("Thumbs up")
        onClicked: root.model.toggleLike(root.index, root.store)
    }
    ChatActionButton {
        objectName: "dislikeButton"
        glyph: "thumbsDown"
        filled: root.disliked
        isActive: root.disliked
        activeStyle: "neutral"
        help: root.disliked ? qsTr("Unhelpful") : qsTr("Bad response")
        accessibleLabel: qsTr("Thumbs down")
        onClicked: root.model.toggleDislike(root.index, root.store)
    }
}
