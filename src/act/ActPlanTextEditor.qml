import QtQuick
import QtQuick.Controls
import Vesko.Act
import Vesko.Design

// A multi-line plain-text editor of a draft, between its minimum and maximum heights, scrolling
// inside beyond them.
ScrollView {
    id: root

    required property ActPlanPalette colors
    property alias text: area.text
    property real minimumHeight: 44
    property real maximumHeight: 140
    property real fontSize: 14
    property real textVerticalPadding: 8
    property color borderColor: root.colors.border
    property string accessibleName

    signal edited(string text)

    implicitHeight: Math.min(root.maximumHeight, Math.max(root.minimumHeight, area.implicitHeight))
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    background: Rectangle {
        radius: 10
        color: root.colors.surface
        border.width: 1
        border.color: root.borderColor
    }

    TextArea {
        id: area
        objectName: "editorArea"
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        topPadding: root.textVerticalPadding
        bottomPadding: root.textVerticalPadding
        leftPadding: 6
        rightPadding: 6
        background: null
        font: Theme.variableFont("Inter-Regular", root.fontSize, 400, 14)
        color: root.colors.valueInk
        selectionColor: root.colors.chipHover
        selectedTextColor: root.colors.valueInk
        Accessible.name: root.accessibleName
        onTextChanged: root.edited(text)
    }
}
