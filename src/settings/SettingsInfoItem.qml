import QtQuick
import Vesko.Design

// A labelled read-only value of the Account page: the value on one line, cut at its end, with the
// whole of it as a tooltip. One element for the screen reader.
Column {
    id: root

    required property string label
    required property string value

    spacing: 2
    Accessible.role: Accessible.StaticText
    Accessible.name: root.label + ", " + root.value

    SettingsLabel {
        width: root.width
        text: root.label
        face: "Satoshi-Medium"
        size: 14
        lineMultiple: 1.6
        Accessible.ignored: true
    }

    SettingsLabel {
        id: valueLabel
        objectName: "infoValue"
        width: root.width
        text: root.value
        size: 13
        lineMultiple: 1.6
        color: Theme.neutral500
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.ignored: true

        HoverHandler {
            id: hover
            onHoveredChanged: hover.hovered ? delay.restart() : (delay.stop(), tip.visible = false)
        }
        Timer {
            id: delay
            interval: 500
            onTriggered: tip.visible = root.value !== ""
        }

        // The whole value, under the pointer's line, while it rests there.
        Rectangle {
            id: tip
            objectName: "valueTooltip"
            visible: false
            z: 10
            y: valueLabel.height + 4
            width: tipText.implicitWidth + 16
            height: tipText.implicitHeight + 8
            radius: 6
            color: Theme.neutral900

            Text {
                id: tipText
                anchors.centerIn: parent
                text: root.value
                textFormat: Text.PlainText
                font: Theme.systemFont(12, Theme.fontWeight(500))
                color: Theme.onInk
            }
        }
    }
}
