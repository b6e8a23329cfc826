import QtQuick
import QtQuick.Shapes
import Vesko.Design

// The round done checkbox of a hub row. It shows the done state it is given, draws a faint mark
// while hovered, strokes the mark in when it comes into view, shrinks while pressed and gives a
// short pop (the box bounces, a halo spreads and fades) when a toggle starts. All motion stops
// under reduce motion.
HoverButton {
    id: root

    required property bool isDone
    // The done state a settling toggle is heading for; undefined while none settles.
    property var pending: undefined

    readonly property bool reduceMotion: Theme.reduceMotion
    readonly property bool shown: root.isDone || root.hovered
    readonly property bool pendingSet: root.pending !== undefined && root.pending !== null
    readonly property var greenCurve: [0.25, 0.1, 0.25, 1, 1, 1]

    implicitWidth: 18
    implicitHeight: 18
    radius: 9
    text: root.isDone ? qsTr("Mark task as incomplete") : qsTr("Mark task as completed")
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: root.isDone
    Accessible.selected: root.isDone
    // A screen reader toggles a check box rather than pressing it.
    Accessible.onToggleAction: {
        if (root.enabled)
            root.clicked();
    }

    onPendingSetChanged: {
        if (root.pendingSet && !root.reduceMotion)
            pop.restart();
    }

    HubTooltip {
        helpText: root.isDone ? qsTr("Mark as incomplete") : qsTr("Mark as completed")
        shown: root.hovered
    }

    Item {
        id: face

        property real shadowAlpha: root.isDone ? 0.3 : 0

        objectName: "checkboxFace"
        width: 18
        height: 18
        transformOrigin: Item.Center
        scale: (root.down ? 0.88 : 1) * pop.boxScale

        Behavior on shadowAlpha {
            enabled: !root.reduceMotion
            NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: root.greenCurve }
        }

        Behavior on scale {
            enabled: !root.reduceMotion && !pop.running
            NumberAnimation {
                duration: 140
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1]
            }
        }

        // The pop's halo, behind the box.
        Rectangle {
            objectName: "popHalo"
            anchors.centerIn: parent
            width: 21
            height: 21
            radius: width / 2
            color: root.pending === false ? Theme.borderTint(0x18181B, 0.16)
                                          : Qt.alpha(Theme.emerald, 0.35)
            scale: pop.haloScale
            opacity: pop.haloOpacity
        }

        Rectangle {
            objectName: "hoverHalo"
            anchors.centerIn: parent
            width: 26
            height: 26
            radius: 13
            color: root.isDone ? Qt.alpha(Theme.emerald, 0.14) : Theme.borderTint(0x18181B, 0.04)
            opacity: root.hovered ? 1 : 0

            Behavior on opacity {
                enabled: !root.reduceMotion
                NumberAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: root.greenCurve }
            }
        }

        // The box, with the soft green shadow of a done one under it.
        ShadowStack {
            width: 18
            height: 18
            layers: [{ color: Qt.alpha(Theme.emerald, face.shadowAlpha), radius: 1, x: 0, y: 1 }]

            Rectangle {
                objectName: "checkboxBox"
                width: 18
                height: 18
                radius: 9
                color: root.isDone ? (root.hovered ? Theme.token("checkboxGreenDeep") : Theme.emerald)
                                   : Theme.surface
                border.width: 1.5
                border.color: root.isDone ? (root.hovered ? Theme.token("checkboxGreenDeep") : Theme.emerald)
                                          : (root.hovered ? Theme.neutral400 : Theme.token("checkboxBorder"))

                Behavior on color {
                    enabled: !root.reduceMotion
                    ColorAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: root.greenCurve }
                }
                Behavior on border.color {
                    enabled: !root.reduceMotion
                    ColorAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: root.greenCurve }
                }
            }
        }

        // The mark, drawn along its length as `drawn` goes from 0 to 1.
        Shape {
            id: mark
            objectName: "checkMark"

            // How far the mark is drawn, and how much of it shows, follow its coming into view and
            // going out of it; its ink and depth follow the done state.
            property real drawn: root.shown ? 1 : 0
            property real shownFactor: root.shown ? 1 : 0
            property real inkFactor: root.isDone ? 1 : 0.4
            property color ink: root.isDone ? Theme.white : Theme.neutral400
            // A completion drawn in waits a moment for the pop to start.
            readonly property bool completing: root.pendingSet && root.pending === true
            readonly property real unit: 11 / 24

            x: 3.5
            y: 3.5
            width: 11
            height: 11
            opacity: mark.shownFactor * mark.inkFactor
            scale: 0.8 + 0.2 * mark.shownFactor
            layer.enabled: true
            layer.samples: 4

            Behavior on drawn {
                enabled: !root.reduceMotion
                SequentialAnimation {
                    PauseAnimation { duration: mark.completing ? 40 : 0 }
                    NumberAnimation {
                        duration: mark.completing ? 240 : 220
                        easing.type: Easing.Bezier
                        easing.bezierCurve: [0.65, 0, 0.35, 1, 1, 1]
                    }
                }
            }
            Behavior on shownFactor {
                enabled: !root.reduceMotion
                SequentialAnimation {
                    PauseAnimation { duration: mark.completing ? 40 : 0 }
                    NumberAnimation {
                        duration: mark.completing ? 240 : 220
                        easing.type: Easing.Bezier
                        easing.bezierCurve: [0.65, 0, 0.35, 1, 1, 1]
                    }
                }
            }
            Behavior on inkFactor {
                enabled: !root.reduceMotion
                NumberAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: root.greenCurve }
            }
            Behavior on ink {
                enabled: !root.reduceMotion
                ColorAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: root.greenCurve }
            }

            // The tick on its 24-unit grid: (20, 6) to (9, 17) to (4, 12), anchored at the top left.
            function points(progress) {
                const a = Qt.point(20 * unit, 6 * unit);
                const b = Qt.point(9 * unit, 17 * unit);
                const c = Qt.point(4 * unit, 12 * unit);
                const first = Math.hypot(a.x - b.x, a.y - b.y);
                const second = Math.hypot(b.x - c.x, b.y - c.y);
                const along = Math.max(0, Math.min(1, progress)) * (first + second);
                if (along <= first) {
                    const t = first > 0 ? along / first : 0;
                    return [a, Qt.point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t)];
                }
                const t = second > 0 ? (along - first) / second : 0;
                return [a, b, Qt.point(b.x + (c.x - b.x) * t, b.y + (c.y - b.y) * t)];
            }

            ShapePath {
                strokeColor: mark.ink
                strokeWidth: 1.4895833
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                miterLimit: 10
                PathPolyline { path: mark.drawn > 0 ? mark.points(mark.drawn) : [] }
            }
        }
    }

    // The pop: the box dips to 0.84, overshoots to 1.12 and settles, while the halo spreads from
    // 0.85 to twice its size and fades from 0.45 to nothing.
    QtObject {
        id: pop

        property real boxScale: 1
        property real haloScale: 0.85
        property real haloOpacity: 0
        readonly property bool running: popAnimation.running

        function restart() {
            popAnimation.restart();
        }

        readonly property ParallelAnimation popAnimation: ParallelAnimation {
            SequentialAnimation {
                NumberAnimation { target: pop; property: "boxScale"; to: 0.84; duration: 133; easing.type: Easing.InOutCubic }
                NumberAnimation { target: pop; property: "boxScale"; to: 1.12; duration: 133; easing.type: Easing.InOutCubic }
                NumberAnimation { target: pop; property: "boxScale"; to: 1.0; duration: 114; easing.type: Easing.InOutCubic }
            }
            SequentialAnimation {
                PropertyAction { target: pop; property: "haloScale"; value: 0.85 }
                NumberAnimation {
                    target: pop; property: "haloScale"; to: 2.0; duration: 480
                    easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1]
                }
            }
            SequentialAnimation {
                PropertyAction { target: pop; property: "haloOpacity"; value: 0.45 }
                NumberAnimation {
                    target: pop; property: "haloOpacity"; to: 0; duration: 480
                    easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1]
                }
            }
        }
    }
}
