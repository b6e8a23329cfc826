import QtQuick
import Vesko.Act
import Vesko.Design

// A sent file: its icon, its name, its type and size; a click opens it.
HoverButton {
    id: root

    required property var attachment
    property real cardWidth: 280

    readonly property string caption: ActScreen.fileCardCaption(root.attachment.name, root.attachment.size)

    radius: 16
    Accessible.name: qsTr("File ") + root.attachment.name
    tooltipTitle: qsTr("Open ") + root.attachment.name
    Accessible.description: root.tooltipTitle

    Rectangle {
        width: root.cardWidth
        height: Math.max(36, texts.implicitHeight) + 20
        radius: 16
        color: root.lit ? Theme.token("actQuietFill") : Theme.token("actCardSurface")
        Behavior on color { ActEase {} }
        border.width: 1
        border.color: Theme.token("actHairline")

        Rectangle {
            id: tile
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 9
            color: Qt.alpha(Theme.token("actAccent"), 0.1)

            VeskoIcon {
                anchors.centerIn: parent
                name: "fileTextLu"
                size: 17
                lineWidth: 1.8
                roundCaps: true
                color: Theme.token("actAccent")
            }
        }

        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 10
            anchors.right: glyph.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            VeskoText {
                objectName: "fileName"
                width: parent.width
                text: root.attachment.name !== "" ? root.attachment.name : qsTr("File")
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
                color: Theme.neutral900
            }

            VeskoText {
                objectName: "fileCaption"
                visible: root.caption !== ""
                width: parent.width
                text: root.caption
                font: Theme.variableFont("Inter-Regular", 12, 400, 14)
                color: Theme.token("actSecondary")
            }
        }

        VeskoIcon {
            id: glyph
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "download"
            size: 15
            lineWidth: 1.8
            roundCaps: true
            color: root.lit ? Theme.token("actAccent") : Theme.token("actSecondary")
            Behavior on color { ActEase {} }
        }
    }
}
