import QtQuick
import Vesko.Ask.Widgets
import Vesko.Ask
import Vesko.Design

// A question in the Ask chat: on one line of single spaces however it was typed, wrapped as
// needed with 30 % of the font size between its lines, selectable, in a rounded bubble at the
// trailing edge.
Item {
    id: root

    required property string text
    required property bool compact
    readonly property real fontSize: root.compact ? 14 : 14.5
    readonly property real padV: root.compact ? 8 : 9
    readonly property real padH: root.compact ? 14 : 18
    readonly property real maxWidth: root.width * (root.compact ? 0.88 : 0.78)

    implicitHeight: body.height + 2 * root.padV

    BoxShadow {
        caster: Qt.rect(bubble.x, 1, bubble.width, bubble.height)
        corner: 18
        tint: Theme.shadowTint(0x000000, 0.02)
        blur: 1
    }
    Rectangle {
        id: bubble
        objectName: "userBubble"
        anchors.right: parent.right
        width: body.width + 2 * root.padH
        height: body.height + 2 * root.padV
        radius: 18
        color: Theme.neutral100

        TextEdit {
            id: body
            objectName: "bubbleText"
            x: root.padH
            y: root.padV
            readonly property real natural: measure.implicitWidth
            width: Math.min(body.natural + 1, root.maxWidth - 2 * root.padH)
            // The room below the last line is not the bubble's: its padding is.
            height: implicitHeight - spaced.lineSpacing
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: Theme.variableFont("Inter-Regular", root.fontSize, 450, root.fontSize)
            color: Theme.neutral900
            selectionColor: Qt.alpha(Theme.accent, 0.22)
            Accessible.role: Accessible.StaticText
            Accessible.name: spaced.text

            SpacedTextDocument {
                id: spaced
                document: body.textDocument
                text: AskScreens.bubbleText(root.text)
                lineSpacing: root.fontSize * 0.3
            }
        }
        Text {
            id: measure
            visible: false
            text: spaced.text
            textFormat: Text.PlainText
            font: body.font
        }
    }
}
