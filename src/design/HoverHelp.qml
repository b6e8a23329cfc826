import QtQuick
import QtQuick.Controls
import Vesko.Design

// Hover help of a control: a tooltip in plain text (note text may stand in it). Declare it inside
// the control and bind `shown` to its hover flag.
ToolTip {
    id: root

    required property string helpText
    property bool shown: false

    visible: root.shown && root.helpText !== ""
    delay: 600
    text: root.helpText

    contentItem: Text {
        text: root.helpText
        textFormat: Text.PlainText
        font: Theme.systemFont(12, 400)
        color: Theme.onInk
    }
    background: Rectangle {
        radius: 6
        color: Theme.neutral900
    }
}
