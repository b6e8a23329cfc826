import QtQuick
import Vesko.Act
import Vesko.Design

// Read-only draft text the user can select and copy, never read as markup, its lines
// `lineSpacing` points apart.
TextEdit {
    id: root

    required property ActPlanPalette colors
    property string plainText
    property real lineSpacing: 0

    // The room Qt lays under the last line is not the text's. Whole points: the thread's list
    // keeps a reader's place only among rows of whole heights.
    height: Math.ceil(root.implicitHeight - lines.lineSpacing)
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: root.colors.valueInk
    selectionColor: root.colors.chipHover
    selectedTextColor: root.colors.valueInk
    Accessible.role: Accessible.StaticText
    Accessible.name: root.plainText

    // The text and its spacing come first, so that the document is written once as it is made.
    SpacedTextDocument {
        id: lines
        text: root.plainText
        lineSpacing: root.lineSpacing
        document: root.textDocument
    }
}
