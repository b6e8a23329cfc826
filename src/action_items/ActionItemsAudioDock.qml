import QtQuick
import QtQuick.Shapes
import Vesko.ActionItems
import Vesko.Design

// The floating bar that controls the hub's player while an item's moment plays: play and pause
// (with a turning ring while it loads), the item and its meeting, the position with skips, and a
// close button. Every action is a call on the player.
Item {
    id: root

    required property ActionItemsAudioPlayer player

    readonly property bool loading: root.player.isPlaying && root.player.isBuffering
    readonly property real total: root.player.duration > 0 ? root.player.duration
                                                           : root.player.trackDuration

    implicitWidth: 720
    implicitHeight: 10 + 36 + 10
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Audio player")

    ShadowStack {
        anchors.fill: parent
        layers: [
            { color: Theme.shadowTint(0x000000, 0.18), radius: 20, x: 0, y: 14 },
            { color: Theme.shadowTint(0x000000, 0.06), radius: 7, x: 0, y: 5 }
        ]

        Rectangle {
            objectName: "dockSurface"
            width: root.width
            height: root.height
            radius: 16
            color: Qt.alpha(Theme.surface, 0.96)
            border.width: 1
            border.color: Theme.borderTint(0x000000, 0.06)
        }
    }

    Item {
        id: leading
        x: 10
        y: 10
        width: Math.min(240, Math.max(36, root.width * 0.34))
        height: 36

        HoverButton {
            id: playButton
            objectName: "dockPlay"
            implicitWidth: 36
            implicitHeight: 36
            radius: 18
            text: root.loading ? qsTr("Loading") : root.player.isPlaying ? qsTr("Pause") : qsTr("Play")
            scale: playButton.down ? 0.95 : playButton.lit ? 1.05 : 1
            onClicked: root.player.togglePlayback()

            Behavior on scale {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 1, 0.36, 1, 1, 1] }
            }

            HubTooltip {
                helpText: root.player.isPlaying ? qsTr("Pause") : qsTr("Play")
                shown: playButton.hovered
            }

            Rectangle {
                width: 36
                height: 36
                radius: 18
                color: playButton.lit ? Theme.inkAbsolute : Theme.neutral900

                Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            }

            VeskoIcon {
                objectName: "dockPlayIcon"
                anchors.centerIn: parent
                width: 14
                height: 14
                name: root.player.isPlaying ? "pauseBars" : "play"
                size: 14
                lineWidth: 2
                roundCaps: true
                color: Theme.onInk
            }

            // The buffering ring, 3 points outside the circle: a quarter turning once in 0.8 s.
            Shape {
                objectName: "bufferingRing"
                x: -3
                y: -3
                width: 42
                height: 42
                visible: root.loading
                layer.enabled: true
                layer.samples: 4

                ShapePath {
                    strokeColor: Theme.neutral900
                    strokeWidth: 2
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 21
                        centerY: 21
                        radiusX: 20
                        radiusY: 20
                        startAngle: -90
                        sweepAngle: 90
                    }
                }

                RotationAnimation on rotation {
                    from: 0
                    to: 360
                    duration: 800
                    loops: Animation.Infinite
                    running: root.loading && !Theme.reduceMotion
                }
            }
        }

        Column {
            x: playButton.width + 10
            width: leading.width - x
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            Text {
                objectName: "dockTask"
                width: parent.width
                text: root.player.trackTaskText
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.variableFont("Inter-Regular", 13, 550, 14)
                color: Theme.neutral900
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                objectName: "dockMeeting"
                width: parent.width
                text: root.loading ? qsTr("Loading recording…") : root.player.trackNoteTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.variableFont("Inter-Regular", 11.5, 400, 14)
                color: Theme.neutral500
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    DockScrubber {
        objectName: "dockScrubber"
        x: leading.x + leading.width + 16
        width: closeButton.x - 16 - x
        anchors.verticalCenter: parent.verticalCenter
        player: root.player
        total: root.total
    }

    HoverButton {
        id: closeButton
        objectName: "dockClose"
        x: root.width - 10 - width
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 28
        implicitHeight: 28
        radius: 8
        text: qsTr("Close player")
        onClicked: root.player.close()

        HubTooltip {
            helpText: closeButton.text
            shown: closeButton.hovered
        }

        Rectangle {
            width: 28
            height: 28
            radius: 8
            color: Theme.borderTint(0x000000, 0.05)
            opacity: closeButton.lit ? 1 : 0
            visible: opacity > 0

            Behavior on opacity { NumberAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }

        VeskoIcon {
            anchors.centerIn: parent
            width: 14
            height: 14
            name: "x"
            size: 14
            lineWidth: 2
            roundCaps: true
            color: closeButton.lit ? Theme.neutral900 : Theme.neutral500

            Behavior on color { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }
    }
}
