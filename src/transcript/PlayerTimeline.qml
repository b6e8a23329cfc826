import QtQuick
import Vesko.Design
import Vesko.Transcript
import Vesko.Store

// The middle of the player bar: the elapsed and total time, then a strip of 32 waveform bars
// that is the bar's seek control. Hover shows the time under the pointer; a click seeks there; a
// drag scrubs and seeks once, on release; the arrow keys step 5 s (30 s with Shift). It observes
// only the player's position, so a clock tick redraws nothing else of the bar.
Row {
    id: root

    required property NoteAudioPlayer player
    // 32 heights, 1.0 being a full bar.
    required property var bars
    required property real duration

    readonly property alias model: timelineModel

    spacing: 10

    PlayerTimelineModel {
        id: timelineModel
        player: root.player
        bars: root.bars
        duration: root.duration
    }

    TabularDigitsText {
        objectName: "timeLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: timelineModel.timeLabel
        color: Theme.neutral600
        font: {
            const f = Theme.appFont("Satoshi-Medium", 12);
            f.letterSpacing = -0.12;
            return f;
        }
    }

    Item {
        id: strip
        objectName: "waveformStrip"

        anchors.verticalCenter: parent.verticalCenter
        width: 126
        height: 20
        activeFocusOnTab: true

        Accessible.role: Accessible.Slider
        Accessible.name: qsTr("Playback position")
        Accessible.description: timelineModel.accessibleValue
        Accessible.focusable: true
        Accessible.onIncreaseAction: timelineModel.increment()
        Accessible.onDecreaseAction: timelineModel.decrement()

        Keys.onPressed: event => {
            if (event.key !== Qt.Key_Left && event.key !== Qt.Key_Right)
                return;
            timelineModel.step(event.key === Qt.Key_Right, (event.modifiers & Qt.ShiftModifier) !== 0);
            event.accepted = true;
        }

        Row {
            spacing: 2

            Repeater {
                model: timelineModel.barHeights

                WaveformBar {
                    required property int index
                    required property int modelData

                    objectName: "waveformBar_" + index
                    barHeight: modelData
                    isPlayed: index < timelineModel.playedCount
                    isHovered: index === timelineModel.hoveredIndex
                }
            }
        }

        MouseArea {
            objectName: "stripArea"
            anchors.fill: parent
            hoverEnabled: true
            onPositionChanged: mouse => {
                if (pressed)
                    timelineModel.drag(mouse.x);
                else
                    timelineModel.hover(mouse.x);
            }
            onEntered: timelineModel.hover(mouseX)
            onPressed: mouse => timelineModel.press(mouse.x)
            onReleased: mouse => timelineModel.release(mouse.x)
            onExited: timelineModel.leave()
        }

        Rectangle {
            objectName: "timelineTooltip"
            visible: timelineModel.tooltipVisible
            x: timelineModel.tooltipX - width / 2
            y: 30
            width: tooltipText.width + 12
            height: tooltipText.height + 4
            radius: height / 2
            color: Theme.ink
            Accessible.ignored: true

            TabularDigitsText {
                id: tooltipText
                x: 6
                y: 2
                text: timelineModel.tooltipText
                color: Theme.onInk
                font: Theme.appFont("Satoshi-Medium", 11)
            }
        }
    }
}
