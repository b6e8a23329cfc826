import QtQuick
import Vesko.Design

// A turn's time range ("1:15 - 1:23") with a play mark; a click plays the recording from the
// turn's start.
HoverButton {
    id: root

    required property string timeRange
    required property string helpText

    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 4
    activeFocusOnTab: true
    Accessible.name: root.helpText
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Rectangle {
        objectName: "chipFill"
        anchors.fill: parent
        radius: height / 2
        color: root.hovered ? Theme.accent : Theme.borderTint(0x000000, 0.04)
        border.width: 1
        border.color: root.hovered ? Theme.accent : Theme.borderTint(0x000000, 0.06)
        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    Row {
        id: content
        x: 8
        y: 2
        spacing: 2

        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 10

            VeskoIcon {
                width: 10
                height: 10
                name: "play"
                size: 10
                lineWidth: 2
                roundCaps: true
                color: root.hovered ? Theme.white : Theme.neutral600
                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            }
        }

        Text {
            objectName: "timeRange"
            anchors.verticalCenter: parent.verticalCenter
            text: root.timeRange
            textFormat: Text.PlainText
            font: Theme.systemFont(11.5, 500)
            color: root.hovered ? Theme.white : Theme.neutral600
            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }
    }

    HoverHelp {
        objectName: "helpTip"
        helpText: root.helpText
        shown: root.hovered
    }
}
