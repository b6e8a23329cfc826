import QtQuick
import Vesko.ActionItems
import Vesko.Design

// The chip that plays the meeting's recording from the moment an item was said: a play glyph
// and the moment, the equalizer while it plays, a spinner while it loads. Resting on it readies
// the recording; leaving it drops that.
HoverButton {
    id: root

    required property ActionItemsAudioPlayer player
    required property ActionItemsHubModel model
    required property var store
    required property string itemKey
    required property string itemText
    // "1:05"; "0:00" for a moment that is not a time.
    required property string momentLabel
    property bool revealed: false

    readonly property bool active: root.player.isPlaying && root.player.trackItemKey === root.itemKey
    readonly property bool loading: root.active && root.player.isBuffering
    property color ink: root.lit || root.active ? Theme.neutral900 : Theme.neutral500

    text: root.loading ? qsTr("Loading recording")
        : root.active ? qsTr("Pause recording")
        : qsTr("Play recording from %1").arg(root.momentLabel)
    implicitWidth: 8 + 11 + 6 + moment.implicitWidth + 8
    implicitHeight: 26
    radius: 7
    opacity: root.revealed ? 1 : 0
    Accessible.description: root.itemText

    Behavior on opacity {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: 140; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
    }
    Behavior on ink {
        ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
    }

    onHoveredChanged: {
        if (root.hovered)
            root.player.preloadItem(root.model, root.itemKey, root.store);
        else
            root.player.cancelPreload();
    }
    onClicked: root.player.playItem(root.model, root.itemKey, root.store)

    Rectangle {
        objectName: "chipFill"
        width: root.width
        height: root.height
        radius: 7
        color: Theme.borderTint(0x000000, 0.05)
        opacity: root.lit ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
        }
    }

    Item {
        id: glyph
        x: 8
        width: 11
        height: 11
        anchors.verticalCenter: parent.verticalCenter

        ActivitySpinner {
            objectName: "chipSpinner"
            anchors.centerIn: parent
            visible: root.loading
            size: 11
            lineWidth: 1.75
            color: root.ink
        }
        EqualizerBars {
            objectName: "chipEqualizer"
            anchors.centerIn: parent
            visible: root.active && !root.loading
            color: Theme.neutral900
        }
        VeskoIcon {
            objectName: "chipPlay"
            anchors.centerIn: parent
            visible: !root.active
            name: "play"
            size: 11
            lineWidth: 2
            roundCaps: true
            color: root.ink
        }
    }

    TabularDigitsText {
        id: moment
        objectName: "chipMoment"
        x: 8 + 11 + 6
        anchors.verticalCenter: parent.verticalCenter
        text: root.momentLabel
        font: Theme.variableFont("Inter-Regular", 12, 500, 14)
        color: root.ink
        Accessible.ignored: true
    }

    HubTooltip {
        helpText: qsTr("Hear this moment in the recording")
        shown: root.hovered
    }
}
