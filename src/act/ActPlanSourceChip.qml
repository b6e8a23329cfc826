import QtQuick
import Vesko.Act
import Vesko.Design

// A note the plan drew on: its title (cut at 220 pt) and, when its date reads, " · Mar 2".
HoverButton {
    id: root

    required property string title
    required property string dateText
    required property ActPlanPalette colors

    objectName: "sourceChip"
    implicitWidth: row.implicitWidth + 18
    implicitHeight: 24
    radius: 12
    tooltipTitle: root.Accessible.name

    Rectangle {
        width: root.width
        height: root.height
        radius: height / 2
        color: root.lit ? root.colors.chipHover : root.colors.hoverFill
        Behavior on color { ActEase {} }
    }

    Row {
        id: row
        x: 9
        height: root.height
        spacing: 4

        VeskoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "fileTextLu"
            size: 11
            lineWidth: 2
            roundCaps: true
            color: root.colors.valueInk
        }

        VeskoText {
            objectName: "sourceTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 220)
            text: root.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.variableFont("Inter-Regular", 12.5, 400, 14)
            color: root.colors.valueInk
            Accessible.ignored: true
        }

        VeskoText {
            objectName: "sourceDate"
            visible: root.dateText !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: root.dateText
            font: Theme.variableFont("Inter-Regular", 12.5, 400, 14)
            color: root.colors.secondaryText
            Accessible.ignored: true
        }
    }
}
