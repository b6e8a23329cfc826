import QtQuick
import Vesko.Design

// A label between two hairline rules that share the remaining width.
Item {
    id: root

    required property string text

    implicitHeight: label.implicitHeight
    Accessible.ignored: true

    Rectangle {
        anchors.left: parent.left
        anchors.right: label.left
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: Theme.signInHairline
    }

    VeskoText {
        id: label
        anchors.centerIn: parent
        text: root.text
        textStyle: VeskoText.SignInDivider
        Accessible.ignored: true
    }

    Rectangle {
        anchors.left: label.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: Theme.signInHairline
    }
}
