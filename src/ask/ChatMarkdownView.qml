import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design

// One assistant answer drawn in the chat's Markdown: one selectable text, built in C++ from the
// answer's blocks (it is never read as HTML or standard Markdown: nothing in it links or loads),
// then, while the answer still arrives, the streaming cursor on a row of its own.
Column {
    id: root

    property string text
    // "drawer" or "tab".
    property string variant: "drawer"
    property bool showsCursor: false
    readonly property ChatMarkdownDocument markdown: markdown
    readonly property bool drawer: root.variant !== "tab"

    ChatMarkdownDocument {
        id: markdown
        text: root.text
        variant: root.variant
        showsCursor: root.showsCursor
        dark: Theme.dark
        document: answer.textDocument
    }

    TextEdit {
        id: answer
        objectName: "answerText"
        width: root.width
        visible: markdown.blockCount > 0
        height: visible ? implicitHeight : 0
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        // Plain: the document is made of text runs and their formats in C++, never parsed.
        textFormat: TextEdit.PlainText
        // Rules are drawn in the item's colour; every run of text carries its own colour.
        color: Theme.neutral200
        selectionColor: Qt.alpha(Theme.accent, 0.22)
        selectedTextColor: Theme.ink
        Accessible.role: Accessible.StaticText
        Accessible.name: markdown.plainText
    }

    Item {
        width: root.width
        height: root.showsCursor ? markdown.cursorTopGap : 0
        visible: root.showsCursor
    }

    Item {
        objectName: "cursorRow"
        width: root.width
        height: root.showsCursor ? markdown.cursorRowHeight + (root.drawer ? 5 : 0) : 0
        visible: root.showsCursor

        StreamingCursor {
            x: 3
            y: root.drawer ? markdown.cursorRowHeight - height : (markdown.cursorRowHeight - height) / 2
            style: root.variant
        }
    }

    Item {
        width: root.width
        height: markdown.trailingPadding
    }
}
