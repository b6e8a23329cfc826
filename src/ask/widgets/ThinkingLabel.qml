import QtQuick
import Vesko.Ask.Widgets
import Vesko.Design

// "Thinking" with a light sweeping through it and three dots that swell in turn.
Row {
    id: root

    property font font: Theme.appFont("Satoshi-Bold", 13)
    property real tracking: 0
    readonly property bool animating: root.visible && !Theme.reduceMotion
    property real time: FrameClock.now()

    spacing: 3.5
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Thinking")

    Text {
        id: word
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Thinking")
        textFormat: Text.PlainText
        font.family: root.font.family
        font.pointSize: root.font.pointSize
        font.weight: root.font.weight
        font.letterSpacing: root.tracking
        color: Theme.slate500
        Accessible.ignored: true

        SequentialAnimation on color {
            running: root.animating
            loops: Animation.Infinite
            ColorAnimation { to: Theme.accent; duration: 700; easing.type: Easing.Bezier; easing.bezierCurve: Theme.shimmerCurve }
            ColorAnimation { to: Theme.slate500; duration: 1300; easing.type: Easing.Bezier; easing.bezierCurve: Theme.shimmerCurve }
        }
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 1
        spacing: 2.5
        Accessible.ignored: true

        Repeater {
            model: 3
            delegate: ThinkingDot {
                required property int index
                time: root.time
            }
        }
    }

    FrameAnimation {
        running: root.animating
        onTriggered: root.time = FrameClock.now()
    }
}
