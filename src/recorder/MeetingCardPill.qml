import QtQuick
import Vesko.Design
import Vesko.Recorder

// The recording card folded away: the live dot, the running time and, when only the microphone
// is recorded, an amber dot. A click opens the full card.
HoverButton {
    id: root

    required property var card

    Accessible.name: "Vesko is recording. Click for controls."
    Accessible.description: root.card.isMicOnly ? "Microphone only" : ""
    onClicked: root.card.pillClicked()

    Row {
        height: 28
        leftPadding: 10
        rightPadding: 10
        spacing: 6

        Item {
            width: 13
            height: 13
            anchors.verticalCenter: parent.verticalCenter

            LiveDot {
                anchors.centerIn: parent
                scale: 0.7
                visible: root.card.panelShown
            }
        }

        TabularDigitsText {
            objectName: "pillElapsed"
            anchors.verticalCenter: parent.verticalCenter
            text: root.card.elapsedText
            font: Theme.appFont("Satoshi-Bold", 12.5)
            color: Theme.neutral600
        }

        Rectangle {
            objectName: "micOnlyDot"
            visible: root.card.isMicOnly
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: Theme.noticeAmber
            Accessible.ignored: true
        }
    }
}
