import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Store

// The drawer's title with its New Chat and close buttons.
Item {
    id: root

    required property WorkspaceStore store
    required property AskVeskoDrawerModel model

    implicitHeight: Math.max(title.implicitHeight, buttons.implicitHeight) + 32 + 1

    Row {
        id: title
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -0.5
        spacing: 8

        VeskoIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            name: "sparkle4"
            size: 16
            lineWidth: 2.5
            roundCaps: true
            color: Theme.accent
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Ask Vesko")
            textFormat: Text.PlainText
            font: {
                const face = Theme.appFont("Satoshi-Bold", 15)
                face.letterSpacing = -0.33
                return face
            }
            color: Theme.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: title.verticalCenter
        spacing: 8

        HoverButton {
            id: newChat
            objectName: "newChatButton"
            anchors.verticalCenter: parent.verticalCenter
            width: newChatLabel.implicitWidth + 18
            height: newChatLabel.implicitHeight + 8
            radius: 6
            Accessible.name: qsTr("New Chat")
            onClicked: root.model.newChat()

            HelpTip {
                helpText: qsTr("Start a new chat conversation")
                shown: newChat.hovered
            }

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: Theme.borderTint(0x000000, newChat.lit ? 0.07 : 0.04)
                border.width: 1
                border.color: Theme.borderTint(0x000000, newChat.lit ? 0.12 : 0.07)
                scale: newChat.down ? 0.97 : 1
                Behavior on scale { NumberAnimation { duration: Theme.motion(120); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

                Row {
                    id: newChatLabel
                    anchors.centerIn: parent
                    spacing: 5

                    VeskoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        name: "rotateCcw"
                        size: 12
                        lineWidth: 2
                        roundCaps: true
                        color: newChat.lit ? Theme.neutral900 : Theme.neutral600
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("New Chat")
                        textFormat: Text.PlainText
                        font: {
                            const face = Theme.appFont("Satoshi-Bold", 12)
                            face.letterSpacing = -0.12
                            return face
                        }
                        color: newChat.lit ? Theme.neutral900 : Theme.neutral600
                        Accessible.ignored: true
                    }
                }
            }
        }

        HoverButton {
            id: close
            objectName: "closeDrawerButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 4
            Accessible.name: qsTr("Close Ask Vesko")
            onClicked: root.store.isAskDrawerOpen = false

            Rectangle {
                anchors.fill: parent
                radius: 4
                color: close.lit ? Theme.neutral100 : Theme.token("clear")

                VeskoIcon {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    name: "x"
                    size: 16
                    lineWidth: 2
                    roundCaps: false
                    color: close.lit ? Theme.ink : Theme.neutral500
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }
}
