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
    // The room laid under the last line is not the bubble's: its padding is 10 below. Whole
    // points: the thread's list keeps a reader's place only among rows of whole heights.
    implicitHeight: Math.ceil(label.implicitHeight - priv.lineSpacing + 20)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    QtObject {
        id: priv

        readonly property real lineSpacing: 3.41
        readonly property font face: {
            const face = Theme.variableFont("Inter-Regular", 15.5, 400, 15.5)
            face.letterSpacing = -0.093
            return face
        }
        readonly property color ink: root.isUser ? Theme.token("onDanger") : Theme.token("actAssistantText")
    }

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: 22
        color: root.isUser ? Theme.token("actUserFill") : Theme.token("actAssistantFill")
    }

    // The text as shown: plain text whose lines stand 3.41 apart, the room laid under each line
    // as a text editor lays it. It sizes the bubble, also while the selectable copy below stands
    // in for it.
    Text {
        id: label
        objectName: root.selectable ? "" : "bubbleText"
        x: 16
        y: 10
        width: Math.min(root.maxWidth - 32, implicitWidth)
        visible: !root.selectable
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: root.text
        color: priv.ink
        font: priv.face
        Accessible.ignored: true

        onLineLaidOut: line => line.height += priv.lineSpacing
    }

    // Selectable, the same text in a text editor over the same place, its lines as far apart.
    // Made only while the bubble is selectable: an editor costs more to make than a text, and a
    // thread makes its bubbles as they scroll into view.
    Loader {
        x: 16
        y: 10
        width: label.width
        active: root.selectable
        sourceComponent: TextEdit {
            id: selectable
            objectName: "bubbleText"
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            color: priv.ink
            selectionColor: Qt.alpha(Theme.token("actAccent"), 0.35)
            font: priv.face
            Accessible.ignored: true

            // The text and its spacing come first, so that the document is written once.
            SpacedTextDocument {
                text: root.text
                lineSpacing: priv.lineSpacing
                document: selectable.textDocument
            }
        }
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
