import QtQuick
import Vesko.Design

// The modal's error banner: the message, wrapping as it needs, and a "×" that dismisses it. It
// fades in when shown and reads as one alert.
Item {
    id: root
    objectName: "createNoteErrorBanner"

    required property string message

    signal dismiss

    property bool appeared: false

    implicitWidth: 300
    implicitHeight: Math.max(messageText.implicitHeight, dismissButton.implicitHeight) + 20
    opacity: root.appeared ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: Theme.fade(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve } }
    Component.onCompleted: root.appeared = true

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.message

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.token("dangerSurface")
        border.width: 1
        border.color: Theme.token("dangerBorder")
    }

    Text {
        id: messageText
        objectName: "errorMessage"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 28 - 8 - dismissButton.width
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Theme.appFont("Satoshi-Regular", 14)
        color: Theme.token("createNoteErrorInk")
        Accessible.ignored: true
    }

    HoverButton {
        id: dismissButton
        objectName: "dismissError"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        radius: 4
        Accessible.name: "Dismiss error"
        onClicked: root.dismiss()

        Text {
            width: implicitWidth + 8
            height: 20
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "×"
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Regular", 20)
            color: Theme.token("createNoteErrorInk")
            opacity: dismissButton.lit ? 1 : 0.7
            Behavior on opacity { NumberAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            Accessible.ignored: true
        }
    }
}
