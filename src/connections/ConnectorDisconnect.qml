import QtQuick
import Vesko.Design

// Disconnecting in two steps: "Disconnect" asks, then a red "Disconnect" confirms and "Keep"
// steps back. The page holds which row asks and which one is busy; this control only reports.
Row {
    id: root

    required property string name
    required property bool confirming
    required property bool busy
    required property bool anyBusy

    signal ask()
    signal keep()
    signal confirm()

    spacing: 8

    ConnectorTextButton {
        objectName: "askButton"
        anchors.verticalCenter: parent.verticalCenter
        visible: !root.confirming
        title: qsTr("Disconnect")
        enabled: !root.anyBusy
        Accessible.name: qsTr("Disconnect %1").arg(root.name)
        onClicked: root.ask()
    }

    HoverButton {
        id: confirmButton
        objectName: "confirmButton"
        anchors.verticalCenter: parent.verticalCenter
        visible: root.confirming
        enabled: !root.anyBusy
        radius: 8
        Accessible.name: qsTr("Confirm disconnect %1").arg(root.name)
        onClicked: root.confirm()

        Rectangle {
            implicitWidth: confirmLabel.implicitWidth + 24
            implicitHeight: confirmLabel.implicitHeight + 14
            width: implicitWidth
            height: implicitHeight
            radius: 8
            color: confirmButton.lit ? Theme.dangerStrong : Theme.danger

            Behavior on color {
                ColorAnimation {
                    duration: Theme.quickEaseDuration
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.quickEaseCurve
                }
            }

            Text {
                id: confirmLabel
                objectName: "confirmLabel"
                anchors.centerIn: parent
                text: root.busy ? qsTr("Disconnecting\u2026") : qsTr("Disconnect")
                textFormat: Text.PlainText
                font: Theme.systemFont(13, Theme.fontWeight(600))
                color: Theme.white
                Accessible.ignored: true
            }
        }
    }

    ConnectorTextButton {
        objectName: "keepButton"
        anchors.verticalCenter: parent.verticalCenter
        visible: root.confirming
        title: qsTr("Keep")
        enabled: !root.busy
        onClicked: root.keep()
    }
}
