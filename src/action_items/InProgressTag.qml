import QtQuick
import Vesko.Design

// The amber "In progress" mark under a started item.
Row {
    id: root

    spacing: 5
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("In progress")

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: Theme.noticeAmber
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("In progress")
        textFormat: Text.PlainText
        font: Theme.variableFont("Inter-Regular", 11.5, 500, 14)
        color: Theme.noticeAmberText
        Accessible.ignored: true
    }
}
