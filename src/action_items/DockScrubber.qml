import QtQuick
import Vesko.ActionItems
import Vesko.Design

// The dock's position: back 10 s, the elapsed time, a slider over the recording, its length and
// forward 10 s. While the thumb is dragged it follows the pointer and the player stays put; the
// release seeks once. Only this view watches the clock.
Item {
    id: root

    required property ActionItemsAudioPlayer player
    // The recording's length: the loaded one, else the note's; 0 when neither is known.
    required property real total

    readonly property real clockTime: root.player.progress.time
    property var scrubTime: undefined
    property bool isDragging: false
    readonly property real range: Math.max(root.total, 1)
    readonly property real shownTime: root.scrubTime !== undefined ? root.scrubTime : root.clockTime
    readonly property real sliderValue: root.scrubTime !== undefined
                                        ? root.scrubTime : Math.min(root.clockTime, root.range)

    implicitHeight: 32

    SkipButton {
        id: back
        objectName: "skipBack"
        anchors.verticalCenter: parent.verticalCenter
        seconds: -10
        onClicked: root.player.seek(root.clockTime - 10)
    }

    TabularDigitsText {
        id: elapsed
        objectName: "elapsedTime"
        x: back.width + 8
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(34, implicitWidth)
        text: ActionItemsLook.elapsedLabel(root.shownTime)
        font: Theme.variableFont("Inter-Regular", 11.5, 400, 14)
        color: Theme.neutral500
    }

    Item {
        id: slider
        objectName: "positionSlider"

        readonly property bool enabledState: root.total > 0
        readonly property real fraction: Math.max(0, Math.min(1, root.sliderValue / root.range))

        x: elapsed.x + elapsed.width + 8
        width: Math.max(0, total.x - 8 - x)
        height: 20
        anchors.verticalCenter: parent.verticalCenter
        enabled: slider.enabledState
        opacity: slider.enabledState ? 1 : 0.5
        activeFocusOnTab: true
        Accessible.role: Accessible.Slider
        Accessible.name: qsTr("Playback position")
        Accessible.description: elapsed.text + " of " + total.text
        Keys.onLeftPressed: root.player.seek(root.clockTime - 5)
        Keys.onRightPressed: root.player.seek(root.clockTime + 5)

        function valueAt(x) {
            return Math.max(0, Math.min(1, x / Math.max(1, slider.width))) * root.range;
        }

        Rectangle {
            objectName: "sliderTrack"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 4
            radius: 2
            color: Theme.neutral200
        }
        Rectangle {
            objectName: "sliderFill"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width * slider.fraction
            height: 4
            radius: 2
            color: Theme.neutral900
        }
        Rectangle {
            objectName: "sliderThumb"
            x: parent.width * slider.fraction - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            radius: 6
            color: Theme.surface
            border.width: 1
            border.color: Theme.neutral900
        }

        MouseArea {
            anchors.fill: parent
            anchors.topMargin: -6
            anchors.bottomMargin: -6
            enabled: slider.enabledState
            preventStealing: true
            onPressed: mouse => {
                root.isDragging = true;
                root.scrubTime = slider.valueAt(mouse.x);
            }
            onPositionChanged: mouse => {
                if (root.isDragging)
                    root.scrubTime = slider.valueAt(mouse.x);
            }
            onReleased: {
                const target = root.scrubTime;
                root.isDragging = false;
                root.scrubTime = undefined;
                if (target !== undefined)
                    root.player.seek(target);
            }
            onCanceled: {
                root.isDragging = false;
                root.scrubTime = undefined;
            }
        }
    }

    TabularDigitsText {
        id: total
        objectName: "totalTime"
        x: forward.x - 8 - width
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(34, implicitWidth)
        text: ActionItemsLook.totalLabel(root.total)
        font: Theme.variableFont("Inter-Regular", 11.5, 400, 14)
        color: Theme.neutral500
    }

    SkipButton {
        id: forward
        objectName: "skipForward"
        x: root.width - width
        anchors.verticalCenter: parent.verticalCenter
        seconds: 10
        onClicked: root.player.seek(root.clockTime + 10)
    }
}
