import QtQuick
import Vesko.Design

// What the list shows with nothing to list: an icon tile, a title, a message and, for a search or
// filter that hides everything, a button that clears them. It fades in while rising 6 points.
Item {
    id: root

    required property string icon
    required property string title
    required property string message
    // The button's title; empty for no button.
    property string actionTitle

    signal action

    implicitHeight: 72 + column.implicitHeight + 72
    Accessible.role: Accessible.Grouping
    Accessible.name: root.title

    Column {
        id: column
        objectName: "emptyState"
        x: 24
        y: 72
        width: root.width - 48
        spacing: 0
        opacity: 0
        transform: Translate { id: rise; y: 6 }

        ShadowStack {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
            layers: [{ color: Theme.shadowTint(0x000000, 0.04), radius: 3, x: 0, y: 2 }]

            Rectangle {
                objectName: "emptyTile"
                width: 44
                height: 44
                radius: 12
                color: Theme.surface
                border.width: 1
                border.color: Theme.token("hubHairline")

                VeskoIcon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: 19
                    lineWidth: 1.75
                    roundCaps: true
                    color: Theme.neutral500
                }
            }
        }

        Item { width: 1; height: 16 }

        Text {
            objectName: "emptyTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, column.width)
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: {
                const face = Theme.variableFont("Inter-Regular", 15, 600, 15);
                face.letterSpacing = -0.15;
                return face;
            }
            color: Theme.neutral900
            Accessible.role: Accessible.Heading
            Accessible.name: root.title
        }

        Item { width: 1; height: 6 }

        Text {
            objectName: "emptyMessage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(340, column.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: messageMetrics.height + 4.05
            text: root.message
            textFormat: Text.PlainText
            font: Theme.variableFont("Inter-Regular", 13.5, 400, 14)
            color: Theme.neutral500
            Accessible.role: Accessible.StaticText
            Accessible.name: root.message

            FontMetrics {
                id: messageMetrics
                font: Theme.variableFont("Inter-Regular", 13.5, 400, 14)
            }
        }

        Item { width: 1; height: 16; visible: root.actionTitle !== "" }

        HoverButton {
            id: button
            objectName: "clearFilters"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.actionTitle !== ""
            text: root.actionTitle
            implicitWidth: buttonLabel.implicitWidth + 28
            implicitHeight: 32
            radius: 9
            onClicked: root.action()

            Rectangle {
                width: button.width
                height: button.height
                radius: 9
                // The resting face is the surface: a white face would hold light text in the dark look.
                color: button.lit ? Theme.surfaceMuted : Theme.surface
                border.width: 1
                border.color: button.lit ? Theme.neutral400 : Theme.token("hubControlBorder")

                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                Behavior on border.color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            }

            Text {
                id: buttonLabel
                anchors.centerIn: parent
                text: root.actionTitle
                textFormat: Text.PlainText
                font: Theme.variableFont("Inter-Regular", 13, 500, 14)
                color: Theme.neutral900
            }
        }
    }

    ParallelAnimation {
        running: true
        NumberAnimation {
            target: column
            property: "opacity"
            from: 0
            to: 1
            duration: Theme.motion(280)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.entranceCurve
        }
        NumberAnimation {
            target: rise
            property: "y"
            from: 6
            to: 0
            duration: Theme.motion(280)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.entranceCurve
        }
    }
}
