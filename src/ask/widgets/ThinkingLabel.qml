import QtQuick
import Qt5Compat.GraphicalEffects
import Vesko.Ask.Widgets
import Vesko.Design

// "Thinking" with a light sweeping through it and three dots that swell in turn.
Row {
    id: root

    property font font: Theme.appFont("Satoshi-Bold", 13)
    property real tracking: 0
    property bool reduceMotion: Theme.reduceMotion
    readonly property bool animating: root.visible && !root.reduceMotion
    property real time: FrameClock.now()

    spacing: 3.5
    Accessible.role: Accessible.StaticText
    Accessible.name: qsTr("Thinking")

    // The word in a clear colour gives the label its size; over it a band of the shimmer's
    // colours, seen only through the glyphs, sweeps from the leading edge every 2 s.
    Item {
        id: shimmer
        anchors.verticalCenter: parent.verticalCenter
        width: word.implicitWidth
        height: word.implicitHeight
        readonly property real sweep: FrameClock.shimmer(root.time)

        Text {
            id: word
            text: qsTr("Thinking")
            textFormat: Text.PlainText
            font.family: root.font.family
            font.pointSize: root.font.pointSize
            font.weight: root.font.weight
            font.letterSpacing: root.tracking
            color: "transparent"
            Accessible.ignored: true
        }
        Item {
            id: band
            anchors.fill: parent
            visible: false
            clip: true
            layer.enabled: true

            Row {
                x: 2 * shimmer.width * shimmer.sweep - 3 * shimmer.width
                Repeater {
                    model: 2
                    delegate: Rectangle {
                        width: 2 * shimmer.width
                        height: shimmer.height
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Theme.slate500 }
                            GradientStop { position: 0.18; color: Theme.slate400 }
                            GradientStop { position: 0.36; color: Theme.accent }
                            GradientStop { position: 0.46; color: Theme.token("askShimmerSky") }
                            GradientStop { position: 0.5; color: Theme.white }
                            GradientStop { position: 0.54; color: Theme.token("askShimmerSky") }
                            GradientStop { position: 0.64; color: Theme.accent }
                            GradientStop { position: 0.82; color: Theme.slate400 }
                            GradientStop { position: 1; color: Theme.slate500 }
                        }
                    }
                }
            }
        }
        Text {
            id: glyphs
            anchors.fill: parent
            visible: false
            layer.enabled: true
            text: word.text
            textFormat: Text.PlainText
            font: word.font
            // Only the glyphs' coverage counts: the mask reads alpha.
            color: Theme.white
        }
        OpacityMask {
            anchors.fill: parent
            source: band
            maskSource: glyphs
        }
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 1
        spacing: 2.5
        Accessible.ignored: true

        Repeater {
            model: 3
            delegate: ThinkingDot {
                required property int index
                time: root.time
            }
        }
    }

    FrameAnimation {
        running: root.animating
        onTriggered: root.time = FrameClock.now()
    }
}
