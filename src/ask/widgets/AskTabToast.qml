import QtQuick
import Vesko.Design

// The short pill message at the bottom of the Ask tab and of the Act thread: dark in the light
// appearance, light in the dark, with the alert icon before an error. It rises 8 pt and fades in
// once when it first shows; a new text on the same toast does not play that again (a caller that
// wants a fresh entrance makes a new toast).
Item {
    id: root

    property string text
    property bool isError: false
    property bool appeared: false

    implicitWidth: pill.width
    implicitHeight: pill.height
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    Component.onCompleted: root.appeared = true

    // The pill and its shadow rise and fade in together.
    ShadowStack {
        id: pill
        objectName: "toastPill"
        width: row.implicitWidth + 32
        height: row.implicitHeight + 16
        opacity: root.appeared ? 1 : 0
        layers: [{ color: Theme.shadowTint(0x000000, 0.15), radius: 10, x: 0, y: 8 }]
        transform: Translate {
            y: root.appeared ? 0 : 8
            Behavior on y { NumberAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }

        Behavior on opacity { NumberAnimation { duration: Theme.motion(200); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

        Rectangle {
            width: pill.width
            height: pill.height
            radius: height / 2
            color: Theme.neutral900
        }

        Row {
            id: row
            x: 16
            y: 8
            spacing: 7

            VeskoIcon {
                objectName: "toastAlert"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.isError
                width: 14
                height: 14
                name: "alertCircle"
                size: 14
                lineWidth: 2.2
                roundCaps: true
                color: Theme.dangerBright
            }
            Text {
                objectName: "toastText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                textFormat: Text.PlainText
                font: Theme.variableFont("Inter-Regular", 13, 500, 14)
                color: Theme.onInk
                Accessible.ignored: true
            }
        }
    }
}
