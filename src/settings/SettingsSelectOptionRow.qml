import QtQuick
import Vesko.Design

// One option of an open select: its label (semibold when it is the current value), a check mark
// that grows in at the current value, and a fill while it is the highlighted row. The pointer's
// arrival highlights it; a click chooses it.
HoverButton {
    id: root

    required property int index
    required property string optionLabel
    required property bool isSelected
    required property bool isActive

    signal hover(int index)
    signal commit(int index)

    height: 33.6
    radius: 9
    focusPolicy: Qt.NoFocus
    Accessible.name: root.optionLabel
    Accessible.selected: root.isSelected
    onClicked: root.commit(root.index)
    onHoveredChanged: if (root.hovered) root.hover(root.index)

    Rectangle {
        width: root.width
        height: 33.6
        radius: 9
        color: !root.isActive ? Qt.alpha(Theme.neutral100, 0)
             : root.isSelected ? Theme.token("settingsOptionChosenActive") : Theme.neutral100

        Behavior on color { ColorAnimation { duration: Theme.motion(130); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }

        Text {
            objectName: "optionLabel"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 12 - 10 - 15 - 10
            text: root.optionLabel
            textFormat: Text.PlainText
            font: {
                const face = Theme.variableFont("Inter-Regular", 13, root.isSelected ? 600 : 500, 14)
                face.letterSpacing = -0.065
                return face
            }
            color: root.isSelected || root.isActive ? Theme.neutral900 : Theme.neutral600
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true

            Behavior on color { ColorAnimation { duration: Theme.motion(130); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }
        }

        VeskoIcon {
            objectName: "optionCheck"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 15
            lineWidth: 2.4
            roundCaps: true
            color: Theme.neutral900
            opacity: root.isSelected ? 1 : 0
            scale: root.isSelected ? 1 : 0.7
            Accessible.ignored: true

            Behavior on opacity { NumberAnimation { duration: Theme.motion(140); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }
            Behavior on scale { NumberAnimation { duration: Theme.motion(140); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }
        }
    }
}
