import QtQuick
import Vesko.Design

// The prompt of a note without a summary: a line and a button that asks for one. While the note
// is still transcribed the button reads "Transcribing…" and stays disabled.
Item {
    id: root

    required property string label
    required property bool available

    signal generate

    implicitHeight: column.implicitHeight + 112
    height: implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 14

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("No summary has been generated yet")
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Regular", 14)
            color: Theme.neutral500
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        HoverButton {
            id: button
            objectName: "generateButton"
            anchors.horizontalCenter: parent.horizontalCenter
            enabled: root.available
            opacity: root.available ? 1 : 0.55
            width: label.implicitWidth + 36
            height: label.implicitHeight + 16
            activeFocusOnTab: true
            onClicked: root.generate()
            Accessible.name: root.label
            Keys.onSpacePressed: root.generate()
            Keys.onReturnPressed: root.generate()

            Rectangle {
                objectName: "generateFace"
                anchors.fill: parent
                radius: 8
                // A disabled button shows no hover.
                color: button.lit ? Theme.neutral100 : Theme.surface
                border.width: 1
                border.color: button.lit ? Theme.neutral400 : Theme.neutral300

                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            }
            Text {
                id: label
                anchors.centerIn: parent
                text: root.label
                textFormat: Text.PlainText
                font: Theme.systemFont(13.5, Theme.fontWeight(600))
                color: Theme.ink
            }
        }
    }
}
