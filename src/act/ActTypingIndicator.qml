import QtQuick
import Vesko.Act
import Vesko.Design

// Three dots bouncing in an assistant bubble while the agent thinks; still under reduced motion.
Rectangle {
    id: root

    property bool reduceMotion: Theme.reduceMotion
    property real time: 0

    implicitWidth: dots.implicitWidth + 32
    implicitHeight: 7 + 28
    radius: 22
    color: Theme.token("actAssistantFill")
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Vesko is working")

    FrameAnimation {
        running: !root.reduceMotion && root.visible
        onTriggered: root.time += frameTime
    }

    Row {
        id: dots
        anchors.centerIn: parent
        spacing: 4

        Repeater {
            model: 3

            Rectangle {
                required property int index
                readonly property real level: root.reduceMotion
                    ? 0.5 : ActScreen.typingDotLevel(root.time, index * 0.15)
                width: 7
                height: 7
                radius: 3.5
                color: Theme.token("actSecondary")
                opacity: 0.35 + 0.65 * level
                transform: Translate { y: -2 * level }
            }
        }
    }
}
