import QtQuick
import Vesko.Act
import Vesko.Design

// The composer's dictate button, dimmed and disabled while the words are transcribed. Under the
// pointer it asks for dictation to be made ready, so that a click starts at once. The button sits
// inside its help, which follows the pointer over it even while the button is disabled and takes
// no hover.
Item {
    id: root

    // A dictation controller is at hand.
    required property bool available
    required property bool transcribing

    signal prewarm()
    signal toggle()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    // Above its neighbours while its help shows.
    z: help.hovered ? 100 : 0

    SideTooltipModifier {
        id: help
        objectName: "dictateHelp"
        title: qsTr("Dictate")

        HoverButton {
            id: button
            objectName: "dictateButton"
            enabled: root.available && !root.transcribing
            radius: 20
            Accessible.name: qsTr("Dictate")
            onLitChanged: if (button.lit) root.prewarm()
            onClicked: root.toggle()

            Rectangle {
                width: 40
                height: 40
                radius: 20
                opacity: root.transcribing ? 0.5 : 1
                color: button.lit ? Theme.token("actQuietFill") : "transparent"
                Behavior on color { ActEase {} }

                VeskoIcon {
                    anchors.centerIn: parent
                    name: "luMic"
                    size: 19
                    lineWidth: 1.8
                    roundCaps: true
                    color: Theme.neutral900
                }
            }
        }
    }
}
