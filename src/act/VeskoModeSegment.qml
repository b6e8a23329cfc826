import QtQuick
import Vesko.Design

// One segment of the Ask/Act switch: its icon and title, coloured for the chosen segment (white
// on the blue of Act, primary text on the raised fill of Ask) or for the pointer over it. A click
// on the chosen segment does nothing.
HoverButton {
    id: root

    required property string title
    required property string iconName
    required property string tooltip
    required property bool chosen
    // The chosen look of this segment is white on the fixed blue.
    required property bool onAccent
    property bool small: false
    property int duration: 260

    signal choose()

    // Its own ideal size: the label's, padded; the row decides the width it gets.
    implicitWidth: content.implicitWidth + 2 * (root.small ? 10 : 12)
    implicitHeight: root.small ? 26 : 30
    text: root.title
    active: root.chosen
    tooltipTitle: root.tooltip
    onClicked: if (!root.chosen) root.choose()

    Item {
        anchors.fill: parent

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6

            readonly property color ink: root.chosen ? (root.onAccent ? Theme.token("onModeAccent") : Theme.neutral900)
                                                     : root.hovered ? Theme.neutral900 : Theme.neutral500

            VeskoIcon {
                objectName: "segmentIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: root.small ? 13 : 14
                lineWidth: 2
                roundCaps: true
                color: content.ink

                Behavior on color {
                    ColorAnimation {
                        duration: root.duration
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: [0.2, 0.8, 0.2, 1, 1, 1]
                    }
                }
            }

            VeskoText {
                objectName: "segmentTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                font: Theme.variableFont("Inter-Regular", root.small ? 12.5 : 13, 500, 14)
                color: content.ink
                maximumLineCount: 1
                Accessible.ignored: true

                Behavior on color {
                    ColorAnimation {
                        duration: root.duration
                        easing.type: Easing.BezierSpline
                        easing.bezierCurve: [0.2, 0.8, 0.2, 1, 1, 1]
                    }
                }
            }
        }
    }
}
