import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design

// One row of a filter dropdown: an optional check box, the title cut at its tail, and an
// optional count at the trailing edge. A selected row reads as selected to screen readers.
HoverButton {
    id: root

    required property string title
    property string count
    required property bool isSelected
    property bool showsCheckbox: true
    property string help

    implicitWidth: parent ? parent.width : 200
    width: implicitWidth
    height: titleText.implicitHeight + 14
    radius: 6
    Accessible.name: root.title
    Accessible.checkable: root.showsCheckbox
    Accessible.checked: root.isSelected
    Accessible.selectable: true
    Accessible.selected: root.isSelected

    HelpTip {
        helpText: root.help
        shown: root.help !== "" && root.hovered
    }
    Rectangle {
        width: root.width
        height: root.height
        radius: 6
        color: root.lit || root.isSelected ? Theme.neutral100 : "transparent"

        Rectangle {
            id: box
            objectName: "checkbox"
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showsCheckbox
            width: 15
            height: 15
            radius: 3.5
            color: root.isSelected ? Theme.neutral900 : Theme.surface
            border.width: 1.5
            border.color: root.isSelected ? Theme.neutral900 : root.lit ? Theme.neutral400 : Theme.neutral300
            Behavior on color { ColorAnimation { duration: Theme.motion(120); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            Behavior on border.color { ColorAnimation { duration: Theme.motion(120); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

            VeskoIcon {
                anchors.centerIn: parent
                opacity: root.isSelected ? 1 : 0
                visible: opacity > 0
                Behavior on opacity { NumberAnimation { duration: Theme.motion(120); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                width: 10
                height: 10
                name: "luCheck"
                size: 10
                lineWidth: 3
                roundCaps: true
                color: Theme.onInk
            }
        }
        Text {
            id: titleText
            objectName: "rowTitle"
            x: root.showsCheckbox ? 10 + 15 + 8 : 10
            anchors.verticalCenter: parent.verticalCenter
            width: root.width - x - 10 - (countText.visible ? countText.implicitWidth + 8 : 0)
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.variableFont("Inter-Regular", 12.5, root.isSelected ? 550 : 400, 14)
            color: root.lit || root.isSelected ? Theme.neutral900 : Theme.neutral700
            Accessible.ignored: true
        }
        Text {
            id: countText
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: root.count !== ""
            text: root.count
            textFormat: Text.PlainText
            font: Theme.variableFont("Inter-Regular", 11, 400, 14)
            color: Theme.neutral400
            Accessible.ignored: true
        }
    }
}
