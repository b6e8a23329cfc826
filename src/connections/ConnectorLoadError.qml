import QtQuick
import Vesko.Design
import Vesko.Settings

// A failed load: its message and a Retry button.
Item {
    id: root

    required property string message

    signal retry()

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 14

    Row {
        id: row
        spacing: 10

        Text {
            objectName: "loadErrorText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.message
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Regular", 13)
            color: Theme.danger
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        SettingsSecondaryButton {
            objectName: "retryButton"
            anchors.verticalCenter: parent.verticalCenter
            title: qsTr("Retry")
            onClicked: root.retry()
        }
    }
}
