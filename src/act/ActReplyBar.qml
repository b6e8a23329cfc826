import QtQuick
import Vesko.Act
import Vesko.Design

// Above the composer while the user answers a message: whom, what, and a way out.
Rectangle {
    id: root

    required property string quoteText
    required property string quoteRole

    signal cancel()

    implicitHeight: Math.max(30, titles.implicitHeight) + 14
    radius: 16
    color: Theme.token("actQuietFill")

    Rectangle {
        id: accentBar
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        height: 30
        radius: 1.5
        color: Theme.token("actAccent")
    }

    Column {
        id: titles
        anchors.left: accentBar.right
        anchors.leftMargin: 10
        anchors.right: cancelButton.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1

        VeskoText {
            objectName: "replyTitle"
            width: parent.width
            text: ActScreen.replyBarTitle(root.quoteRole)
            font: Theme.variableFont("Inter-Regular", 12, 600, 14)
            color: Theme.token("actAccent")
        }

        VeskoText {
            objectName: "replyLine"
            width: parent.width
            text: ActScreen.replyBarText(root.quoteText)
            maximumLineCount: 1
            elide: Text.ElideRight
            font: Theme.variableFont("Inter-Regular", 12.5, 400, 14)
            color: Theme.token("actSecondary")
        }
    }

    HoverButton {
        id: cancelButton
        objectName: "cancelReply"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        radius: 12
        tooltipTitle: qsTr("Cancel reply")
        Accessible.name: qsTr("Cancel reply")
        onClicked: root.cancel()

        Rectangle {
            width: 24
            height: 24
            radius: 12
            color: cancelButton.lit ? Theme.token("actQuietFill") : "transparent"
            Behavior on color { ActEase {} }

            VeskoIcon {
                anchors.centerIn: parent
                name: "luX"
                size: 12
                lineWidth: 2.4
                roundCaps: true
                color: cancelButton.lit ? Theme.neutral900 : Theme.token("actSecondary")
                Behavior on color { ActEase {} }
            }
        }
    }
}
