import QtQuick
import Vesko.Design

// A 22-pt square button showing one character (the speaker editor's save and cancel).
HoverButton {
    id: root

    required property string glyph
    required property real glyphSize
    required property color foreground
    property color hoverForeground: root.foreground
    required property color fill
    required property color hoverFill
    property color border: Theme.token("clear")
    property string helpText

    implicitWidth: 22
    implicitHeight: 22
    activeFocusOnTab: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Rectangle {
        objectName: "glyphBackground"
        anchors.fill: parent
        radius: 4
        color: root.hovered ? root.hoverFill : root.fill
        Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        border.width: root.border.a > 0 ? 1 : 0
        border.color: root.border

        Text {
            objectName: "glyph"
            anchors.centerIn: parent
            text: root.glyph
            textFormat: Text.PlainText
            font: Theme.systemFont(root.glyphSize, 700)
            color: root.hovered ? root.hoverForeground : root.foreground
            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }
    }

    HoverHelp {
        objectName: "helpTip"
        helpText: root.helpText
        shown: root.hovered
    }
}
