import QtQuick
import Vesko.Design

// A small grey capsule beside a card's name ("Used for meetings", "Read only").
Rectangle {
    id: root

    required property string text

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 4
    radius: height / 2
    color: Theme.neutral100

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        font: Theme.appFont("Satoshi-Medium", 11.5)
        color: Theme.neutral600
        Accessible.ignored: true
    }
}
