import QtQuick
import Vesko.Design

// One result link under a carried-out plan ("Open in Linear", "Open note").
HoverButton {
    id: root

    required property string title
    property bool external: false

    radius: 13
    Accessible.name: root.title

    Rectangle {
        implicitWidth: row.implicitWidth + 20
        width: implicitWidth
        height: 26
        radius: 13
        color: root.lit ? Qt.alpha(Theme.token("actAccent"), 0.1) : Theme.token("actQuietFill")

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4

            VeskoText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
                color: Theme.token("actAccent")
            }

            VeskoIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.external
                name: "externalLink"
                size: 11
                lineWidth: 2
                roundCaps: true
                color: Theme.token("actAccent")
            }
        }
    }
}
