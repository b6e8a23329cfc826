import QtQuick
import Vesko.Design

// The capsule under the mascot that says in words what the Act agent does: "Vesko", "Vesko is
// thinking" or "Vesko is working". A new text rises into place from 5 points below as it fades
// in, while the old one fades away downwards.
Item {
    id: root

    // "idle", "thinking" or "working".
    property string mascotState: "idle"
    property bool reduceMotion: Theme.reduceMotion
    readonly property string label: root.mascotState === "thinking" ? qsTr("Vesko is thinking")
                                  : root.mascotState === "working" ? qsTr("Vesko is working")
                                  : qsTr("Vesko")

    implicitWidth: priv.textWidth + 26
    implicitHeight: 30

    Accessible.role: Accessible.StaticText
    Accessible.name: root.label

    Behavior on implicitWidth {
        enabled: !root.reduceMotion
        NumberAnimation {
            duration: 420
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.32, 0.72, 0, 1, 1, 1]
        }
    }

    QtObject {
        id: priv

        // Which of the two texts holds the current label.
        property bool firstIsCurrent: true
        readonly property real textWidth: priv.firstIsCurrent ? first.implicitWidth : second.implicitWidth

        function show(label) {
            const incoming = priv.firstIsCurrent ? second : first
            const outgoing = priv.firstIsCurrent ? first : second
            incoming.text = label
            priv.firstIsCurrent = !priv.firstIsCurrent
            transition.stop()
            if (root.reduceMotion) {
                incoming.opacity = 1
                incoming.shift = 0
                outgoing.opacity = 0
                outgoing.shift = 0
                return
            }
            incoming.opacity = 0
            incoming.shift = 5
            transition.incoming = incoming
            transition.outgoing = outgoing
            transition.start()
        }
    }

    onLabelChanged: priv.show(root.label)

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.06), radius: 3, x: 0, y: 2 },
                 { color: Theme.shadowTint(0x000000, 0.12), radius: 11, x: 0, y: 8 }]

        Rectangle {
            objectName: "capsule"
            width: root.width
            height: root.height
            radius: height / 2
            color: Theme.surfaceFrosted
            border.width: 0.5
            border.color: Theme.borderTint(0x000000, 0.08)
        }
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 13
        anchors.rightMargin: 13
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        clip: true

        PillText {
            id: first
            objectName: "pillTextA"
            text: root.label
        }

        PillText {
            id: second
            objectName: "pillTextB"
            opacity: 0
        }
    }

    ParallelAnimation {
        id: transition

        property Item incoming: first
        property Item outgoing: second

        NumberAnimation {
            target: transition.incoming
            properties: "opacity"
            to: 1
            duration: 420
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.32, 0.72, 0, 1, 1, 1]
        }
        NumberAnimation {
            target: transition.incoming
            properties: "shift"
            to: 0
            duration: 420
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.32, 0.72, 0, 1, 1, 1]
        }
        NumberAnimation {
            target: transition.outgoing
            properties: "opacity"
            to: 0
            duration: 420
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.32, 0.72, 0, 1, 1, 1]
        }
        NumberAnimation {
            target: transition.outgoing
            properties: "shift"
            to: 5
            duration: 420
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.32, 0.72, 0, 1, 1, 1]
        }
    }

    component PillText: VeskoText {
        property real shift: 0

        anchors.horizontalCenter: parent.horizontalCenter
        y: (parent.height - height) / 2 + shift
        height: 20
        verticalAlignment: Text.AlignVCenter
        font: {
            const face = Theme.variableFont("Inter-Regular", 13.5, 600, 14)
            face.letterSpacing = -0.135
            return face
        }
        color: Theme.neutral900
        maximumLineCount: 1
        Accessible.ignored: true
    }
}
