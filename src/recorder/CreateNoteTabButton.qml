import QtQuick
import Vesko.Design

// One tab of the modal: its title, on a white raised face while selected. The face and its
// shadow come and go together as the selection moves; the title follows the pointer too.
HoverButton {
    id: root

    required property string title
    required property bool isSelected
    // How far the selected look has come in: 0 to 1.
    property real lift: root.isSelected ? 1 : 0

    Behavior on lift { NumberAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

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
            objectName: "tabShadow"
            anchors.fill: parent
            // Clear, and so not drawn, on a tab that is not selected.
            layers: [{ color: Theme.shadowTint(0x000000, 0.1 * root.lift), radius: 1.5, x: 0, y: 1 }]

            Rectangle {
                objectName: "tabFace"
                width: root.width
                height: parent.height
                radius: 8
                color: Qt.alpha(Theme.token("surfaceTop"), root.lift)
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
            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            Accessible.ignored: true
        }
    }
}
