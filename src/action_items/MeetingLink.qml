import QtQuick
import Vesko.Design

// The link above a meeting's items: a microphone tile, the meeting's title and its time of day;
// a click opens the note.
HoverButton {
    id: root

    required property string noteTitle
    // The meeting's time of day; empty when it has none.
    required property string timeLabel

    property color ink: root.lit ? Theme.neutral900 : Theme.neutral500
    readonly property font linkFont: Theme.variableFont("Inter-Regular", 12.5, 500, 14)

    text: qsTr("Open %1").arg(root.noteTitle)
    implicitWidth: 2 + tile.width + 8 + title.implicitWidth
                   + (time.visible ? 8 + time.implicitWidth : 0) + 8 + 12 + 6
    implicitHeight: Math.max(20, title.implicitHeight) + 6
    radius: 7

    Behavior on ink { ColorAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

    HubTooltip {
        helpText: qsTr("Open note")
        shown: root.hovered
    }

    Rectangle {
        objectName: "linkFill"
        width: root.width
        height: root.height
        radius: 7
        color: Theme.token("hubRowHover")
        opacity: root.lit ? 1 : 0
        visible: opacity > 0

        Behavior on opacity { NumberAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    Row {
        x: 2
        y: 3
        width: root.width - 8
        spacing: 8

        Rectangle {
            id: tile
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 6
            color: Theme.token("hubTile")

            VeskoIcon {
                anchors.centerIn: parent
                name: "luMic"
                size: 11
                lineWidth: 2.25
                roundCaps: true
                color: root.ink
            }
        }

        Text {
            id: title
            objectName: "meetingTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - tile.width - 8 - 12 - 8
                            - (time.visible ? time.implicitWidth + 8 : 0))
            text: root.noteTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: root.linkFont
            color: root.ink
        }

        TabularDigitsText {
            id: time
            objectName: "meetingTime"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.timeLabel !== ""
            text: "·  " + root.timeLabel
            font: Theme.variableFont("Inter-Regular", 12.5, 450, 14)
            color: Theme.neutral400
            Accessible.ignored: true
        }

        VeskoIcon {
            objectName: "openIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: "externalLink"
            size: 12
            lineWidth: 2
            roundCaps: true
            color: root.ink
            opacity: root.lit ? 1 : 0

            Behavior on opacity { NumberAnimation { duration: Theme.quickEaseDuration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }
    }
}
