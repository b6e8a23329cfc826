import QtQuick

// Gives its children the pointer's hover flag (`hovered`) without being a button; it takes no
// clicks.
Item {
    id: root

    readonly property bool hovered: handler.hovered
    default property alias content: contentBox.data

    implicitWidth: contentBox.childrenRect.width
    implicitHeight: contentBox.childrenRect.height

    HoverHandler {
        id: handler
    }

    Item {
        id: contentBox
        anchors.fill: parent
    }
}
