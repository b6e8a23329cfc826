import QtQuick
import Vesko.Design

// The thread's notice above its bottom edge.
Rectangle {
    id: root

    required property string text
    property bool isError: false

    implicitWidth: label.implicitWidth + 32
    implicitHeight: label.implicitHeight + 18
    radius: height / 2
    color: root.isError ? Theme.token("actDanger") : Theme.neutral900
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    VeskoText {
        id: label
        anchors.centerIn: parent
        text: root.text
        font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
        color: root.isError ? Theme.token("onDanger") : Theme.surface
        Accessible.ignored: true
    }
}
