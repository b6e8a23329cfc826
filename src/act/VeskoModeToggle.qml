import QtQuick
import Vesko.Design
import Vesko.Act

// The two-segment switch between Ask (questions about the user's meetings) and Act (the agent
// that gets things done). It holds no state: it shows `mode` and reports a click on the other
// segment through `changeRequested`; the owner passes the new mode back in, and the indicator
// slides over behind it.
Item {
    id: root

    // "ask" or "act".
    property string mode: "ask"
    // The smaller variant, for headers with other controls beside it.
    property bool small: false
    property bool reduceMotion: Theme.reduceMotion

    signal changeRequested(string mode)

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6

    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Vesko mode")

    QtObject {
        id: priv

        readonly property bool act: root.mode === "act"
        readonly property int duration: root.reduceMotion ? 0 : 260
        readonly property var curve: [0.2, 0.8, 0.2, 1, 1, 1]
        readonly property real segmentWidth: Math.max(0, (row.width - 2) * 0.5)
        property real actShare: priv.act ? 1 : 0

        Behavior on actShare {
            NumberAnimation {
                duration: priv.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: priv.curve
            }
        }
    }

    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: 12
        color: Theme.borderTint(0x000000, 0.04)
        border.width: 1
        border.color: Theme.borderTint(0x000000, 0.05)
    }

    // Behind the chosen segment; it slides with the mode.
    ShadowStack {
        id: indicator
        objectName: "indicator"
        x: 3 + (priv.act ? priv.segmentWidth + 2 : 0)
        y: 3
        width: priv.segmentWidth
        height: row.height
        // The blue glow of Act and the grey shadow of Ask hand over as the indicator slides.
        layers: [{ color: Qt.alpha(Theme.token("modeAccent"), 0.35 * priv.actShare), radius: 1.5, x: 0, y: 1 },
                 { color: Theme.shadowTint(0x000000, 0.08 * (1 - priv.actShare)), radius: 1, x: 0, y: 1 }]

        Behavior on x {
            NumberAnimation {
                duration: priv.duration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: priv.curve
            }
        }

        Rectangle {
            objectName: "indicatorFill"
            width: indicator.width
            height: indicator.height
            radius: 9
            color: priv.act ? Theme.token("modeAccent") : Theme.surfaceTop

            Behavior on color {
                ColorAnimation {
                    duration: priv.duration
                    easing.type: Easing.BezierSpline
                    easing.bezierCurve: priv.curve
                }
            }
        }
    }

    EqualWidthHStack {
        id: row
        objectName: "segments"
        x: 3
        y: 3
        spacing: 2

        VeskoModeSegment {
            objectName: "askSegment"
            title: qsTr("Ask")
            iconName: "messageCircle"
            tooltip: qsTr("Ask: questions about your meetings")
            chosen: !priv.act
            onAccent: false
            small: root.small
            duration: priv.duration
            onChoose: root.changeRequested("ask")
        }

        VeskoModeSegment {
            objectName: "actSegment"
            title: qsTr("Act")
            iconName: "sparkles"
            tooltip: qsTr("Act: have Vesko get things done")
            chosen: priv.act
            onAccent: true
            small: root.small
            duration: priv.duration
            onChoose: root.changeRequested("act")
        }
    }
}
