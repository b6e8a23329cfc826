import QtQuick
import Vesko.Act
import Vesko.Design

// The composer's send button: full blue while the draft can go, faint while it cannot, a spinner
// while a send waits for its uploads. The button sits inside its help, which follows the pointer
// over it even while the button is disabled and takes no hover: "Sending when uploads finish"
// belongs to that time.
Item {
    id: root

    required property bool canSend
    required property bool waiting

    signal send()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    // Above its neighbours while its help shows.
    z: help.hovered ? 100 : 0

    SideTooltipModifier {
        id: help
        objectName: "sendHelp"
        title: root.waiting ? qsTr("Sending when uploads finish") : qsTr("Send")

        HoverButton {
            id: button
            objectName: "sendButton"
            enabled: root.canSend && !root.waiting
            radius: 20
            Accessible.name: qsTr("Send")
            Accessible.description: help.title
            onClicked: root.send()

            Item {
                width: 40
                height: 40

                Rectangle {
                    anchors.centerIn: parent
                    width: 34
                    height: 34
                    radius: 17
                    color: Theme.token("actAccent")
                    opacity: root.canSend ? (button.lit ? 0.9 : 1) : 0.35

                    // Able and unable to send fade into each other; the hover's shade eases.
                    Behavior on opacity {
                        ActEase { fades: true }
                    }

                    VeskoIcon {
                        anchors.centerIn: parent
                        visible: !root.waiting
                        name: "arrowUp"
                        size: 17
                        lineWidth: 2.4
                        roundCaps: true
                        color: Theme.token("onDanger")
                    }

                    RingSpinner {
                        anchors.centerIn: parent
                        visible: root.waiting
                        spinning: visible
                        size: 14
                        arc: Theme.token("onDanger")
                        track: Qt.alpha(Theme.token("onDanger"), 0.3)
                    }
                }
            }
        }
    }
}
