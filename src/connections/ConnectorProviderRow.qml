import QtQuick
import QtQuick.Layouts
import Vesko.Design
import Vesko.Settings

// A provider on the Browse tab: its mark, name and description, and its connect button, over
// the settings rows' divider.
Item {
    id: root

    required property string title
    required property string description
    required property string markAsset
    required property string markLetter
    required property color markBadge
    required property string buttonTitle
    required property string buttonIcon
    required property bool buttonBusy
    required property bool buttonEnabled
    required property string buttonAccessibleName

    signal connectClicked()

    implicitHeight: layout.implicitHeight + 26

    RowLayout {
        id: layout
        x: 0
        y: 13
        width: root.width
        spacing: 24

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ProviderMark {
                iconAsset: root.markAsset
                letter: root.markLetter
                badge: root.markBadge
                size: 34
            }

            SettingsRowText {
                Layout.fillWidth: true
                title: root.title
                description: root.description
            }
        }

        ConnectorButton {
            objectName: "connectButton"
            title: root.buttonTitle
            glyph: root.buttonIcon
            busy: root.buttonBusy
            enabled: root.buttonEnabled
            Accessible.name: root.buttonAccessibleName
            onClicked: root.connectClicked()
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: root.width
        height: 1
        color: Theme.fillSubtle
    }
}
