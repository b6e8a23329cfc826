import QtQuick
import Vesko.Design
import Vesko.Transcript

// Skips back or forward by a number of seconds: a circular arrow with the number in a 28-pt
// circle that shades on hover.
HoverButton {
    id: root

    // Negative skips back.
    required property real seconds
    required property string name

    implicitWidth: 28
    implicitHeight: 28
    activeFocusOnTab: true
    Accessible.name: root.name
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Rectangle {
        objectName: "skipCircle"
        anchors.fill: parent
        radius: width / 2
        color: root.hovered ? Theme.borderTint(0x000000, 0.05) : Theme.token("clear")
        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

        SkipGlyph {
            objectName: "skipGlyph"
            anchors.centerIn: parent
            seconds: Math.floor(Math.abs(root.seconds))
            forward: root.seconds >= 0
            color: root.hovered ? Theme.neutral900 : Theme.neutral600
            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }
    }

    HoverHelp {
        objectName: "helpTip"
        helpText: root.name
        shown: root.hovered
    }
}
