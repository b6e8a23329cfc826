import QtQuick
import QtQuick.Controls
import Vesko.Act
import Vesko.Design

// A plain one-line field of a draft, without a frame. `committed` fires on Return and when the
// field loses the focus it had.
TextField {
    id: root

    required property ActPlanPalette colors
    property real fontSize: 13.5
    property int fontWeight: 500

    signal committed

    padding: 0
    leftPadding: 0
    rightPadding: 0
    background: null
    selectByMouse: true
    font: Theme.variableFont("Inter-Regular", root.fontSize, root.fontWeight, 14)
    color: root.colors.valueInk
    placeholderTextColor: root.colors.secondaryText
    selectionColor: root.colors.chipHover
    selectedTextColor: root.colors.valueInk
    onAccepted: root.committed()
    onActiveFocusChanged: {
        if (!activeFocus)
            root.committed();
    }
}
