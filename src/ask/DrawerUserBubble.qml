import QtQuick
import Vesko.Design

// The user's question: selectable text in a rounded bubble at the trailing side, at most 271
// points wide.
Item {
    id: root

    property string text

    implicitHeight: bubble.height + 4 + 10

    Rectangle {
        id: bubble
        anchors.right: parent.right
        y: 4
        width: Math.min(271, Math.min(root.width, question.implicitWidth + 32))
        height: question.height + 20
        radius: 16
        color: Theme.neutral100

        TextEdit {
            id: question
            objectName: "questionText"
            x: 16
            y: 10
            width: bubble.width - 32
            text: root.text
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
