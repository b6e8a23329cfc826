import QtQuick
import Vesko.Design

// A turn's speaker: a coloured dot, the name and a pencil. A click opens the speaker editor in
// its place.
HoverButton {
    id: root

    required property string speakerName
    required property color dotColor
    required property string accessibleName

    implicitWidth: content.implicitWidth + 16
    implicitHeight: content.implicitHeight + 4
    activeFocusOnTab: true
    Accessible.name: root.accessibleName
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Rectangle {
        objectName: "pillFill"
        anchors.fill: parent
        radius: 6
        color: Qt.alpha(Theme.accent, root.hovered ? 0.12 : 0.05)
        border.width: 1
        border.color: Qt.alpha(Theme.accent, root.hovered ? 0.35 : 0.15)
        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    Row {
        id: content
        x: 8
        y: 2
        spacing: 6

        Rectangle {
            objectName: "speakerDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: root.dotColor
        }

        Text {
            objectName: "speakerLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.speakerName
            textFormat: Text.PlainText
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            font: Theme.systemFont(12.5, 600)
            color: Theme.ink
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 2
            text: "\u270E"
            textFormat: Text.PlainText
            font: Theme.systemFont(11, 400)
            color: Theme.accent
            opacity: root.hovered ? 1 : 0.6
            Behavior on opacity { NumberAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            Accessible.ignored: true
        }
    }

    HoverHelp {
        objectName: "helpTip"
        helpText: qsTr("Click to edit speaker")
        shown: root.hovered
    }
}
