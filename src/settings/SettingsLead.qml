import QtQuick
import Vesko.Design

// The lead paragraph under a page title: 13 pt in the secondary colour, wrapping to the page's
// width. It starts 12 pt below the title (the title's 20 less 8) and keeps 18 pt below. Its
// content is the paragraph's text, or a row of its own (text and a button) in `content`.
Item {
    id: root

    property string text
    default property alias content: box.data

    implicitWidth: box.children.length > 0 ? box.childrenRect.width : paragraph.implicitWidth
    implicitHeight: -8 + (box.children.length > 0 ? box.childrenRect.height : paragraph.implicitHeight) + 18

    SettingsLabel {
        id: paragraph
        objectName: "leadText"
        y: -8
        width: root.width
        visible: box.children.length === 0
        text: root.text
        size: 13
        color: Theme.neutral500
        lineMultiple: 1.5
        wrapMode: Text.Wrap
    }

    Item {
        id: box
        y: -8
        width: root.width
        height: childrenRect.height
    }
}
