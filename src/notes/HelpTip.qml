import QtQuick
import Vesko.Design

// The help text of a control: after the pointer rests on the control for a moment, a small
// bubble with the text shows under it, until the pointer leaves. Put it inside the control and
// hand it the control's hover state; it takes no pointer events of its own.
Item {
    id: root

    property string text
    required property bool hovered

    anchors.fill: parent
    z: 100

    QtObject {
        id: priv
        property bool shown: false
    }

    onHoveredChanged: {
        if (!root.hovered)
            priv.shown = false;
    }

    Timer {
        interval: 700
        running: root.hovered && !priv.shown && root.text.length > 0
        onTriggered: priv.shown = true
    }

    Rectangle {
        objectName: "helpTip"
        visible: priv.shown
        x: (root.width - width) / 2
        y: root.height + 6
        width: tip.implicitWidth + 12
        height: tip.implicitHeight + 6
        radius: 5
        color: Theme.ink
        Accessible.ignored: true

        Text {
            id: tip
            objectName: "helpTipText"
            anchors.centerIn: parent
            text: root.text
            textFormat: Text.PlainText
            font: Theme.systemFont(11, 400)
            color: Theme.onInk
        }
    }
}
