import QtQuick
import Vesko.Act
import Vesko.Design

// Read-only draft text the user can select and copy, never read as markup.
TextEdit {
    id: root

    required property ActPlanPalette colors

    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    color: root.colors.valueInk
    selectionColor: root.colors.chipHover
    selectedTextColor: root.colors.valueInk
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text
}
