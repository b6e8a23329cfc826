import QtQuick
import Vesko.Design
import Vesko.Notes

// The shape of a note still being made: the status banner, the recording card with its breathing
// waveform and length, the title's outline, and cards that mimic the summary or the transcript.
// Assistive technology reads it as the status text alone.
Item {
    id: root

    required property real durationSeconds
    required property bool showsTranscript
    required property string statusText

    property bool appeared: false

    implicitHeight: column.implicitHeight + 8 + 64
    height: implicitHeight
    opacity: root.appeared ? 1 : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: root.statusText

    transform: Translate {
        y: root.appeared ? 0 : 6
        Behavior on y {
            NumberAnimation { duration: Theme.motion(400); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve }
        }
    }
    Behavior on opacity {
        NumberAnimation { duration: Theme.motion(400); easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeOutCurve }
    }
    Component.onCompleted: root.appeared = true

    Column {
        id: column
        y: 8
        width: Math.min(root.width, 860)
        spacing: 28

        StatusBanner {
            objectName: "statusBanner"
            width: parent.width
            text: root.statusText
            Accessible.ignored: true
        }

        // The recording card.
        Item {
            width: parent.width
            height: 36 + 24
            Accessible.ignored: true

            ShadowStack {
                anchors.fill: parent
                layers: [{ color: Theme.shadowTint(0x000000, 0.02), radius: 1.5, x: 0, y: 1 }]

                Rectangle {
                    width: parent.width
                    height: parent.height
                    radius: 12
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.skeletonStrong
                }
            }
            Rectangle {
                id: dot
                x: 18
                y: 12
                width: 36
                height: 36
                radius: 18
                color: Theme.skeleton
            }
            Shimmer {
                anchors.fill: dot
                target: dot
            }
            PulsingWaveform {
                id: waveform
                objectName: "waveform"
                x: dot.x + dot.width + 16
                y: 14
                width: chip.x - 16 - x
                height: 32
                dark: Theme.dark
                elapsed: waveformClock.elapsed

                // It breathes with the shimmers, on the shared clock that stops off screen.
                AmbientClock {
                    id: waveformClock
                    running: !Theme.reduceMotion
                }
            }
            Item {
                id: chip
                x: parent.width - 18 - width
                y: (parent.height - height) / 2
                width: Math.max(44, lengthText.implicitWidth + 12)
                height: 18

                SkeletonBlock {
                    anchors.fill: parent
                    height: 18
                    radius: 4
                }
                Text {
                    id: lengthText
                    objectName: "lengthLabel"
                    anchors.centerIn: parent
                    text: waveform.lengthLabel(root.durationSeconds)
                    textFormat: Text.PlainText
                    font: Theme.appFont("Satoshi-Medium", 11)
                    color: Theme.slate500
                }
            }
        }

        // The title's outline.
        Column {
            width: parent.width
            spacing: 0
            Accessible.ignored: true

            FractionBar {
                width: parent.width
                fraction: 0.55
                barHeight: 34
                radius: 8
            }
            Item { width: 1; height: 6 }
            Row {
                spacing: 12
                SkeletonBlock { width: 90; height: 14; radius: 4 }
                SkeletonBlock { width: 60; height: 14; radius: 4 }
            }
            Item { width: 1; height: 8 }
        }

        Loader {
            objectName: root.showsTranscript ? "transcriptSections" : "summarySections"
            width: parent.width
            Accessible.ignored: true
            sourceComponent: root.showsTranscript ? transcriptSections : summarySections
        }
    }

    Component {
        id: transcriptSections

        SectionCard {
            headerWidth: 180
            width: parent ? parent.width : 0

            Column {
                width: parent.width
                spacing: 14
                Repeater {
                    model: 3
                    Row {
                        required property int index
                        width: parent.width
                        spacing: 12
                        Rectangle {
                            id: speakerDot
                            width: 32
                            height: 32
                            radius: 16
                            color: Theme.skeleton

                            Shimmer {
                                anchors.fill: parent
                                target: speakerDot
                            }
                        }
                        Column {
                            width: parent.width - 44
                            spacing: 8
                            SkeletonBlock { width: 120; height: 14; radius: 4 }
                            FractionBar { width: parent.width; fraction: 0.96 }
                            FractionBar { width: parent.width; fraction: 0.84 }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: summarySections

        Column {
            width: parent ? parent.width : 0
            spacing: 28

            SectionCard {
                objectName: "sectionCard150"
                width: parent.width
                headerWidth: 150
                Column {
                    width: parent.width
                    spacing: 10
                    Repeater {
                        model: [1.0, 0.95, 0.92, 0.74]
                        FractionBar { required property real modelData; width: parent.width; fraction: modelData }
                    }
                }
            }
            SectionCard {
                objectName: "sectionCard140"
                width: parent.width
                headerWidth: 140
                Column {
                    width: parent.width
                    spacing: 14
                    Repeater {
                        model: [[0.94, 0.78], [0.88, 0.6], [0.92, 0.7]]
                        Row {
                            required property var modelData
                            width: parent.width
                            spacing: 12
                            Rectangle {
                                id: bulletDot
                                y: 5
                                width: 7
                                height: 7
                                radius: 3.5
                                color: Theme.skeleton

                                Shimmer {
                                    anchors.fill: parent
                                    target: bulletDot
                                }
                            }
                            Column {
                                width: parent.width - 19
                                spacing: 8
                                FractionBar { width: parent.width; fraction: modelData[0] }
                                FractionBar { width: parent.width; fraction: modelData[1] }
                            }
                        }
                    }
                }
            }
            SectionCard {
                objectName: "sectionCard120"
                width: parent.width
                headerWidth: 120
                Column {
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: [0.8, 0.65, 0.75]
                        Item {
                            required property real modelData
                            width: parent.width
                            height: 18 + 16
                            Rectangle {
                                anchors.fill: parent
                                radius: 8
                                color: Theme.token("skeletonRowFill")
                                border.width: 1
                                border.color: Theme.token("skeletonRowBorder")
                            }
                            Row {
                                x: 12
                                y: 8
                                width: parent.width - 24
                                spacing: 12
                                SkeletonBlock { width: 18; height: 18; radius: 4 }
                                FractionBar {
                                    width: parent.width - 30
                                    y: 2
                                    fraction: modelData
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
