import QtQuick
import Vesko.Design

// Another speaker of the note, offered in the speaker editor: a click moves this one turn to
// that speaker.
HoverButton {
    id: root

    required property string speakerName
    required property color dotColor
    required property string helpText

    implicitWidth: content.implicitWidth + 14
    implicitHeight: content.implicitHeight + 4
    activeFocusOnTab: true
    Accessible.name: root.helpText
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Rectangle {
        objectName: "chipFill"
        anchors.fill: parent
        radius: height / 2
        color: root.hovered ? Theme.neutral200 : Theme.neutral100
        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        border.width: 1
        border.color: Theme.neutral200
    }

    Row {
        id: content
        x: 7
        y: 2
        spacing: 4

        Rectangle {
            objectName: "chipDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: root.dotColor
        }

        Text {
            objectName: "chipLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.speakerName
            textFormat: Text.PlainText
            maximumLineCount: 1
            font: Theme.appFont("Satoshi-Medium", 11)
            color: root.hovered ? Theme.neutral900 : Theme.neutral700
            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }
    }

    HoverHelp {
        objectName: "helpTip"
        helpText: root.helpText
        shown: root.hovered
    }
}
