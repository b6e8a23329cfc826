import QtQuick
import Vesko.Design

// One row of the industry rail: its title and count, the active look (surface, border, marker)
// when it is the rail's selection, and the industry's blurb as a tooltip where it has one.
HoverButton {
    id: root

    required property string title
    required property int count
    property string blurb
    required property bool isActive

    implicitHeight: 36.8
    radius: 8
    tooltipTitle: root.blurb !== "" ? root.title : ""
    tooltipDescription: root.blurb
    Accessible.name: root.title
    Accessible.description: String(root.count)
    Accessible.selected: root.isActive

    Rectangle {
        objectName: "railFill"
        width: root.width
        height: root.height
        radius: 8
        color: root.isActive ? Theme.surface : root.lit ? Theme.railHover : "transparent"
        border.width: 1
        border.color: root.isActive ? Theme.fillSelected : "transparent"

        Behavior on color {
            ColorAnimation { duration: Theme.motion(140); easing.type: Easing.OutQuad }
        }

        // The active marker on the leading edge.
        Rectangle {
            objectName: "railMarker"
            visible: root.isActive
            x: 0
            y: 8
            width: 2
            height: parent.height - 16
            radius: 1
            color: Theme.ink
        }
    }

    GalleryText {
        objectName: "railLabel"
        x: 11
        width: root.width - 22 - countText.implicitWidth - 10
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        size: 13
        weight: root.isActive ? 650 : 500
        tracking: -0.065
        elide: Text.ElideRight
        maximumLineCount: 1
        color: root.isActive || root.lit ? Theme.ink : Theme.neutral600
        Accessible.ignored: true
    }

    TabularDigitsText {
        id: countText
        objectName: "railCount"
        x: root.width - 11 - width
        anchors.verticalCenter: parent.verticalCenter
        text: String(root.count)
        font: Theme.variableFont("PlusJakartaSans-Regular", 11, 400)
        color: Theme.neutral400
        Accessible.ignored: true
    }
}
