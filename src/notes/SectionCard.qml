import QtQuick
import Vesko.Design

// One section of the processing placeholder: a header of two blocks above its content.
Item {
    id: root

    required property real headerWidth
    default property alias content: body.data

    implicitHeight: column.implicitHeight + 48
    height: implicitHeight

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.02), radius: 4, x: 0, y: 2 }]

        Rectangle {
            width: root.width
            height: root.height
            radius: 12
            color: Theme.surface
            border.width: 1
            border.color: Theme.token("sectionCardBorder")
        }
    }

    Column {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16

        Row {
            spacing: 10
            SkeletonBlock {
                width: 18
                height: 18
                radius: 4
            }
            SkeletonBlock {
                width: root.headerWidth
                height: 20
                radius: 6
            }
        }

        Column {
            id: body
            width: parent.width
        }
    }
}
