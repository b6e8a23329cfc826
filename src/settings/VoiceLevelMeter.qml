pragma ComponentBehavior: Bound
import QtQuick
import Vesko.Design

// The level row of a recording voice sample: 32 teal bars (oldest at the left, each at least
// 0.06 of the meter's 32 pt) and the time against the 20-second aim.
Row {
    id: root

    required property var levels
    required property string timeLabel

    spacing: 12

    Row {
        id: meter
        objectName: "levelMeter"
        width: root.width - 12 - time.width
        height: 32
        spacing: 3
        Accessible.ignored: true

        Repeater {
            model: root.levels.length

            Rectangle {
                required property int index
                readonly property real level: Math.max(0.06, Math.min(1, root.levels[index] || 0))
                anchors.verticalCenter: parent.verticalCenter
                width: (meter.width - 3 * (root.levels.length - 1)) / root.levels.length
                height: 32 * level
                radius: width / 2
                color: Theme.teal
                Behavior on height { NumberAnimation { duration: Theme.motion(90) } }
            }
        }
    }

    TabularDigitsText {
        id: time
        objectName: "timeLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: root.timeLabel
        font: Theme.appFont("Satoshi-Regular", 12)
        color: Theme.neutral600
    }
}
