import QtQuick
import Vesko.Design

// One tab of the modal: its title, on a white raised face while selected.
HoverButton {
    id: root

    required property string title
    required property bool isSelected

    radius: 8
    Accessible.role: Accessible.PageTab
    Accessible.name: root.title
    Accessible.selectable: true
    Accessible.selected: root.isSelected
    Accessible.description: root.isSelected ? "Selected" : ""

    Item {
        width: root.width
        implicitWidth: titleText.implicitWidth + 20
        implicitHeight: titleText.implicitHeight + 20

        ShadowStack {
            anchors.fill: parent
            layers: root.isSelected ? [{ color: Theme.shadowTint(0x000000, 0.1), radius: 1.5, x: 0, y: 1 }] : []

            Rectangle {
                objectName: "tabFace"
                width: root.width
                height: parent.height
                radius: 8
                color: root.isSelected ? Theme.token("surfaceTop") : Theme.token("clear")
                Behavior on color { ColorAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: [0.25, 0.1, 0.25, 1, 1, 1] } }
            }
        }

        Text {
            id: titleText
            objectName: "tabTitle"
            anchors.centerIn: parent
            text: root.title
            textFormat: Text.PlainText
            font: Theme.systemFont(15.2, Theme.fontWeight(root.isSelected ? 600 : 500))
            color: root.isSelected || root.lit ? Theme.token("ink") : Theme.token("gray500")
            Accessible.ignored: true
        }
    }
}
