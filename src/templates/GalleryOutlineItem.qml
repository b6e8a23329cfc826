import QtQuick
import Vesko.Design

// One numbered section of a template's outline: the number in its badge, the heading, and the
// detail below it when the line has one. A screen reader hears it as one element.
Item {
    id: root

    required property int number
    required property string heading
    required property string detail

    implicitHeight: Math.max(19, texts.implicitHeight)
    Accessible.role: Accessible.ListItem
    Accessible.name: root.number + ". " + root.heading + (root.detail !== "" ? ". " + root.detail : "")

    Rectangle {
        y: 1
        width: 18
        height: 18
        radius: 5
        color: Theme.rowHover

        TabularDigitsText {
            objectName: "outlineNumber"
            anchors.centerIn: parent
            text: String(root.number)
            font: Theme.variableFont("PlusJakartaSans-Regular", 10.5, 650)
            color: Theme.neutral500
            Accessible.ignored: true
        }
    }

    Column {
        id: texts
        x: 26
        width: root.width - 26
        spacing: 0

        GalleryText {
            objectName: "outlineHeading"
            width: parent.width
            text: root.heading
            size: 13
            weight: 620
            tracking: -0.156
            lineSpacing: 1.95
            wrapMode: Text.Wrap
            Accessible.ignored: true
        }
        GalleryText {
            objectName: "outlineDetail"
            visible: root.detail !== ""
            width: parent.width
            topPadding: 1.875 + 2
            text: root.detail
            size: 12.5
            lineSpacing: 3.75
            wrapMode: Text.Wrap
            color: Theme.neutral500
            Accessible.ignored: true
        }
    }
}
