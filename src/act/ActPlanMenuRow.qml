import QtQuick
import Vesko.Act
import Vesko.Design

// One row of a picker menu: a section header, or a choice with a check when it is the current one.
Item {
    id: root

    required property string tag
    required property string label
    required property bool isHeader
    required property bool selected
    required property ActPlanPalette colors

    signal chosen(string tag)

    implicitHeight: root.isHeader ? header.implicitHeight + 10 : row.implicitHeight

    VeskoText {
        id: header
        objectName: "menuHeader"
        visible: root.isHeader
        x: 8
        y: 6
        text: root.label
        font: Theme.variableFont("Inter-Regular", 11, 600, 14)
        color: root.colors.secondaryText
        Accessible.role: Accessible.Heading
        Accessible.name: root.label
    }

    MenuRow {
        id: row
        objectName: "menuRow"
        visible: !root.isHeader
        width: root.width
        title: root.label
        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: root.selected
        trailing: root.selected ? checkMark : null
        onClicked: root.chosen(root.tag)
    }

    Component {
        id: checkMark
        VeskoIcon {
            objectName: "menuCheck"
            name: "luCheck"
            size: 13
            lineWidth: 2
            roundCaps: true
            color: root.colors.accent
        }
    }
}
