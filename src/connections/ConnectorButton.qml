import QtQuick
import Vesko.Design

// The page's outlined action button (Connect, Reconnect, Use for meetings …). It never disables
// itself: the page decides. While busy it shows a spinner and keeps its full strength even when
// disabled; a disabled idle button is drawn at half strength.
HoverButton {
    id: root

    required property string title
    property string glyph
    property bool busy: false

    radius: 8
    opacity: !root.enabled && !root.busy ? 0.5 : 1
    Accessible.name: root.title

    Rectangle {
        implicitWidth: row.implicitWidth + 28
        implicitHeight: row.implicitHeight + 14
        width: implicitWidth
        height: implicitHeight
        radius: 8
        color: root.lit ? Theme.surfaceMuted : Theme.surface
        border.width: 1
        border.color: root.lit ? Theme.neutral300 : Theme.neutral200

        Behavior on color {
            ColorAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
        Behavior on border.color {
            ColorAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            RingSpinner {
                objectName: "spinner"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.busy
                size: 12
                lineWidth: 1.5
                track: Theme.fillStrong
                arc: Theme.neutral500
                period: 0.7
                spinning: root.busy
            }

            VeskoIcon {
                objectName: "icon"
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.busy && root.glyph !== ""
                name: root.glyph
                size: 13
                lineWidth: 2
                roundCaps: true
                color: Theme.neutral900
            }

            Text {
                objectName: "title"
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                textFormat: Text.PlainText
                font: Theme.systemFont(13, Theme.fontWeight(500))
                color: Theme.neutral900
                maximumLineCount: 1
                Accessible.ignored: true
            }
        }
    }
}
