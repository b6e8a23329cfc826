import QtQuick
import Vesko.Design

// One row of an assignee menu (an item's picker, the toolbar's filter): an avatar (or its empty
// place, so that titles line up), the title on one line, and a dot when the row is the current
// choice. It fills the menu's width.
HoverButton {
    id: root

    required property string title
    property bool showsAvatar: true
    // The avatar's name; empty shows the dashed ring of nobody.
    property string avatarName
    property bool selected: false

    property color ink: root.selected || root.lit ? Theme.neutral900 : Theme.neutral700

    Behavior on ink {
        ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
    }

    text: root.title
    implicitWidth: 8 + 20 + 9 + titleText.implicitWidth + 8 + 9 + 6 + 8
    implicitHeight: Math.max(20, titleText.implicitHeight) + 12
    radius: 7
    Accessible.selected: root.selected

    Rectangle {
        objectName: "menuRowFill"
        width: root.width
        height: root.height
        radius: 7
        color: Theme.token("hubRowHover")
        opacity: root.lit ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
        }
    }

    AssigneeAvatar {
        objectName: "menuRowAvatar"
        x: 8
        y: (root.height - height) / 2
        visible: root.showsAvatar
        name: root.avatarName
    }

    Text {
        id: titleText
        objectName: "menuRowTitle"
        x: 8 + 20 + 9
        y: (root.height - height) / 2
        width: Math.min(implicitWidth, root.width - x - 8 - 9 - 6 - 8)
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.variableFont("Inter-Regular", 13, root.selected ? 550 : 400, 14)
        color: root.ink
    }

    Rectangle {
        objectName: "selectedDot"
        x: root.width - 8 - width
        y: (root.height - height) / 2
        visible: root.selected
        width: 6
        height: 6
        radius: 3
        color: Theme.neutral900
    }
}
