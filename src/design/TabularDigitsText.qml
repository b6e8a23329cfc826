import QtQuick
import Vesko.Design

// A line of plain text whose digits line up: a time or a count that keeps its width as its
// digits change. Qt 6.4 cannot ask a font for tabular figures, so TabularDigitsDocument writes
// each digit into a cell as wide as the font's widest digit; other characters keep their own
// width. It reads as static text with its whole text unless the view names it otherwise, and
// only a `selectable` one can be selected and copied.
Item {
    id: root

    property string text
    property font font: Theme.appFont("Satoshi-Regular", 13)
    property color color: Theme.ink
    property bool selectable: false

    implicitWidth: edit.implicitWidth
    implicitHeight: edit.implicitHeight
    baselineOffset: edit.baselineOffset

    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    TabularDigitsDocument {
        document: edit.textDocument
        text: root.text
        font: root.font
    }

    TextEdit {
        id: edit
        objectName: "digitsEdit"
        // A text that cannot be selected takes no pointer: its clicks and hover belong to what
        // lies under it, such as the button it labels.
        enabled: root.selectable
        readOnly: true
        selectByMouse: root.selectable
        // Plain: the document holds the text's characters and their spacing, written in C++.
        textFormat: TextEdit.PlainText
        font: root.font
        color: root.color
        selectionColor: Theme.accentSurface
        selectedTextColor: Theme.neutral900
        Accessible.ignored: true
    }
}
