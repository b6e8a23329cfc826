import QtQuick
import Vesko.Design
import Vesko.SignIn

// One box of the one-time code field: the character typed at its place, outlined more strongly
// while it is the box the next character goes to. Only a mirror of the field's hidden input.
Item {
    id: root

    required property int index
    required property bool active
    required property string character

    objectName: "box" + root.index
    height: 58
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.signInSurface
    }

    // The outline straddles the box's edge, half inside and half outside.
    Rectangle {
        id: outline
        objectName: "outline"

        anchors.fill: parent
        anchors.margins: -border.width / 2
        radius: 10 + border.width / 2
        color: "transparent"
        border.color: root.active ? Theme.signInInk : Theme.signInBorder
        border.width: root.active ? 2 : 1.5

        // The desktop's plain ease-out.
        Behavior on border.color {
            ColorAnimation {
                duration: Theme.motion(120)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.easeOutCurve
            }
        }
        Behavior on border.width {
            NumberAnimation {
                duration: Theme.motion(120)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.easeOutCurve
            }
        }
    }

    VeskoText {
        objectName: "character"
        anchors.centerIn: parent
        text: root.character
        textStyle: VeskoText.CodeDigit
        Accessible.ignored: true
    }
}
