import QtQuick
import Vesko.Design

// One template as a capsule: dark when it is the chosen one, outlined otherwise; at 60 % while
// the choice is locked.
VeskoButton {
    id: root

    required property string chipId
    required property string name
    required property bool selected

    signal choose(string chipId, string name)

    objectName: "chip_" + root.chipId
    text: root.name
    textStyle: VeskoText.ButtonLabel
    leftPadding: 13
    rightPadding: 13
    topPadding: 8
    bottomPadding: 8
    radius: height / 2
    active: root.selected
    fill: Theme.token("surface")
    hoverFill: Theme.token("surface")
    activeFill: Theme.token("ink")
    ink: Theme.token("gray700")
    hoverInk: Theme.token("ink")
    activeInk: Theme.token("onInk")
    borderColor: root.selected ? Theme.token("ink") : Theme.token("gray300")
    hoverBorderColor: root.selected ? Theme.token("ink") : Theme.token("gray400")
    disabledOpacity: 0.6
    Accessible.selectable: true
    Accessible.description: root.selected ? "Selected" : ""
    onClicked: root.choose(root.chipId, root.name)
}
