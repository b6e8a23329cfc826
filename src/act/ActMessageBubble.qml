import QtQuick
import Vesko.Act
import Vesko.Design

// One text bubble of a message. With a message it can be selected, wears the jump highlight and
// its reaction, and tells the bubble registry where it is, so that a secondary click finds it.
Item {
    id: root

    required property string text
    property bool isUser: false
    // Empty for the assistant's free-standing texts (the intro, a done confirmation).
    property string messageId: ""
    property int position: 0
    property int part: 0
    property string reaction: ""
    property bool selectable: messageId === ""
    property bool highlighted: false
    property real maxWidth: 560
    property ActBubbleRegistry registry: null
    property bool reduceMotion: Theme.reduceMotion

    readonly property string registryKey: root.messageId + "-" + root.position

    implicitWidth: Math.min(root.maxWidth, label.implicitWidth + 32)
    // The room Qt lays under the last line is not the bubble's: its padding is 10 below. Whole
    // points: the thread's list keeps a reader's place only among rows of whole heights.
    implicitHeight: Math.ceil(label.implicitHeight - lines.lineSpacing + 20)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: 22
        color: root.isUser ? Theme.token("actUserFill") : Theme.token("actAssistantFill")
    }

    SpacedTextDocument {
        id: lines
        document: label.textDocument
        text: root.text
        lineSpacing: 3.41
    }

    TextEdit {
        id: label
        objectName: "bubbleText"
        x: 16
        y: 10
        width: Math.min(root.maxWidth - 32, implicitWidth)
        readOnly: true
        selectByMouse: root.selectable
        activeFocusOnPress: root.selectable
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        color: root.isUser ? Theme.token("onDanger") : Theme.token("actAssistantText")
        selectionColor: Qt.alpha(Theme.token("actAccent"), 0.35)
        font: {
            const face = Theme.variableFont("Inter-Regular", 15.5, 400, 15.5)
            face.letterSpacing = -0.093
            return face
        }
        Accessible.ignored: true

        onSelectByMouseChanged: if (!selectByMouse) deselect()
    }

    Rectangle {
        objectName: "highlightRing"
        anchors.fill: parent
        anchors.margins: -3
        radius: 25
        color: "transparent"
        border.width: 2
        border.color: Qt.alpha(Theme.token("actAccent"), 0.6)
        visible: root.messageId !== ""
        opacity: root.highlighted ? 1 : 0

        Behavior on opacity {
            ActEase { seconds: 0.2; fades: true }
        }
    }

    ActReactionBadge {
        objectName: "reactionBadge"
        emoji: root.reaction
        reduceMotion: root.reduceMotion
        x: root.isUser ? -12 : root.width - width + 12
        y: -14
    }

    WindowFrameReader {
        anchors.fill: parent
        enabled: false
        onChange: frame => {
            if (root.registry && root.messageId !== "")
                root.registry.setEntry(root.registryKey, root.messageId, root.part, root.text,
                                       root.isUser ? "user" : "vesko", frame)
        }
    }

    Component.onDestruction: {
        if (root.registry && root.messageId !== "")
            root.registry.removeEntry(root.registryKey)
    }
}
