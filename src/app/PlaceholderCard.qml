import QtQuick
import Vesko.Design

// The card of a stand-in screen: its name, one line saying the screen comes later, and, when it
// can be closed, a "Close" button that takes the keyboard.
FocusScope {
    id: root
    objectName: "placeholderCard"

    required property string title
    property string message: qsTr("This part of Vesko is not available yet.")
    property bool closable: false

    signal close

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 40
    Accessible.role: root.closable ? Accessible.Dialog : Accessible.Pane
    Accessible.name: root.title

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.surface
        border.width: 1
        border.color: Theme.borderTint(0x000000, 0.06)
    }

    Column {
        id: column
        x: 22
        y: 20
        width: parent.width - 44
        spacing: 8

        VeskoText {
            objectName: "placeholderTitle"
            width: parent.width
            text: root.title
            textStyle: VeskoText.CardTitle
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }
        VeskoText {
            width: parent.width
            text: root.message
            textStyle: VeskoText.DialogBody
            wrapMode: Text.Wrap
        }
        Item {
            width: parent.width
            height: root.closable ? closeButton.height + 4 : 0
            visible: root.closable

            VeskoButton {
                id: closeButton
                objectName: "placeholderClose"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                variant: VeskoButton.Secondary
                text: qsTr("Close")
                focus: true
                onClicked: root.close()
            }
        }
    }
}
