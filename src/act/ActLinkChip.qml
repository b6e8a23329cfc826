import QtQuick
import Vesko.Design

// One result link under a carried-out plan ("Open in Linear", "Open note"). Given less than its
// width, it keeps its height and cuts its title.
HoverButton {
    id: root

    required property string title
    property bool external: false

    readonly property real iconSpace: root.external ? 4 + 11 : 0

    implicitWidth: chipTitle.implicitWidth + root.iconSpace + 20
    implicitHeight: 26
    radius: 13
    tooltipTitle: root.title
    Accessible.name: root.title

    Rectangle {
        width: root.width
        height: 26
        radius: 13
        color: root.lit ? Qt.alpha(Theme.token("actAccent"), 0.1) : Theme.token("actQuietFill")
        Behavior on color { ActEase {} }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4

            VeskoText {
                id: chipTitle
                objectName: "chipTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, root.width - root.iconSpace - 20))
                text: root.title
                elide: Text.ElideRight
                maximumLineCount: 1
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
