import QtQuick
import Vesko.Design

// The speaker editor's "Rename all …" box: the whole row, box and text, toggles it.
HoverButton {
    id: root

    required property bool isOn

    signal toggled

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight
    activeFocusOnTab: true
    onClicked: root.toggled()
    Accessible.role: Accessible.CheckBox
    Accessible.name: root.text
    Accessible.checkable: true
    Accessible.checked: root.isOn
    Accessible.description: root.isOn ? qsTr("On") : qsTr("Off")

    Row {
        id: content
        spacing: 6

        Rectangle {
            objectName: "checkBox"
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            radius: 3
            color: root.isOn ? Theme.accent : Theme.checkboxFill
            border.width: root.isOn ? 0 : 1
            border.color: Theme.neutral400

            VeskoIcon {
                anchors.centerIn: parent
                visible: root.isOn
                name: "check"
                size: 10
                lineWidth: 3.5
                roundCaps: true
                color: Theme.white
            }
        }

        Text {
            objectName: "checkboxLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            maximumLineCount: 1
            font: Theme.appFont("Satoshi-Regular", 11)
            color: Theme.neutral600
        }
    }
}
