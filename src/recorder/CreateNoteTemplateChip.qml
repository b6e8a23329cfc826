import QtQuick
import Vesko.Design

// One template as a capsule: dark when it is the chosen one, outlined otherwise; at 60 % while
// the choice is locked. Its colours ease over as the choice or the pointer moves.
VeskoButton {
    id: root

    required property string chipId
    required property string name
    required property bool selected

    signal choose(string chipId, string name)

    property color faceFill: root.selected ? Theme.token("ink") : Theme.token("surface")
    property color faceInk: root.selected ? Theme.token("onInk")
                          : root.lit ? Theme.token("ink") : Theme.token("gray700")
    property color faceBorder: root.selected ? Theme.token("ink")
                             : root.lit ? Theme.token("gray400") : Theme.token("gray300")

    Behavior on faceFill { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    Behavior on faceInk { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    Behavior on faceBorder { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

    objectName: "chip_" + root.chipId
    text: root.name
    textStyle: VeskoText.ButtonLabel
    leftPadding: 13
    rightPadding: 13
    topPadding: 8
    bottomPadding: 8
    radius: height / 2
    active: root.selected
    fill: root.faceFill
    hoverFill: root.faceFill
    pressedFill: root.faceFill
    activeFill: root.faceFill
    ink: root.faceInk
    hoverInk: root.faceInk
    activeInk: root.faceInk
    borderColor: root.faceBorder
    hoverBorderColor: root.faceBorder
    disabledOpacity: 0.6
    Accessible.selectable: true
    Accessible.description: root.selected ? "Selected" : ""
    onClicked: root.choose(root.chipId, root.name)
}
