import QtQuick
import Vesko.Design

// A label between two hairline rules that share the remaining width.
Item {
    id: root

    property string text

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

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        font: {
            const face = Theme.appFont("Satoshi-Bold", 11)
            face.letterSpacing = 0.8
            return face
        }
        color: Theme.signInInkFaint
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
