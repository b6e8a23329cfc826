import QtQuick
import Vesko.Design

// The user's question: selectable text in a rounded bubble at the trailing side, at most 271
// points wide, its lines 4.9 points apart.
Item {
    id: root

    property string text

    implicitHeight: bubble.height + 4 + 10

    Rectangle {
        id: bubble
        anchors.right: parent.right
        y: 4
        width: Math.min(271, Math.min(root.width, question.implicitWidth + 32))
        // The spacing Qt lays under the last line is not the bubble's: its padding is 10 below.
        height: question.height - spacing.lineSpacing + 20
        radius: 16
        color: Theme.neutral100

        SpacedTextDocument {
            id: spacing
            document: question.textDocument
            text: root.text
            lineSpacing: 4.9
        }

        TextEdit {
            id: question
            objectName: "questionText"
            x: 16
            y: 10
            width: bubble.width - 32
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: {
                const face = Theme.appFont("Satoshi-Medium", 14)
                face.letterSpacing = -0.168
                return face
            }
            color: Theme.neutral900
            selectionColor: Qt.alpha(Theme.accent, 0.22)
            selectedTextColor: Theme.ink
            Accessible.role: Accessible.StaticText
            Accessible.name: root.text
        }
    }
}
