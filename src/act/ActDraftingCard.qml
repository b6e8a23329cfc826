import QtQuick
import Vesko.Act
import Vesko.Design

// The card that stands in while a plan is being drafted: a label over three pulsing bars.
Item {
    id: root

    property real cardWidth: 540
    property bool reduceMotion: Theme.reduceMotion
    property real time: 0

    implicitWidth: root.cardWidth
    implicitHeight: column.implicitHeight + 34
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Vesko is drafting the plan")

    FrameAnimation {
        running: !root.reduceMotion && root.visible
        onTriggered: root.time += frameTime
    }

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.04), radius: 1, x: 0, y: 1 },
                 { color: Theme.shadowTint(0x000000, 0.05), radius: 12, x: 0, y: 6 }]

        Rectangle {
            anchors.fill: parent
            radius: 22
            color: Theme.token("actCardSurface")
            border.width: 1
            border.color: Theme.token("actHairline")
        }
    }

    Column {
        id: column
        x: 18
        y: 16
        spacing: 10

        VeskoText {
            bottomPadding: 2
            text: qsTr("Drafting the plan")
            font: Theme.variableFont("Inter-Regular", 12.5, 500, 14)
            color: Theme.token("actSecondary")
            Accessible.ignored: true
        }

        Repeater {
            model: [0.62, 0.84, 0.48]

            Rectangle {
                required property real modelData
                required property int index
                objectName: "draftingBar"
                width: Math.max(0, (root.cardWidth - 36) * modelData)
                height: 10
                radius: 6
                color: Theme.token("actQuietFill")
                opacity: 1 - 0.55 * (root.reduceMotion ? 0 : ActScreen.draftingWave(root.time, index))
            }
        }
    }
}
