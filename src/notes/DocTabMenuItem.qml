import QtQuick
import Vesko.Design

// One item of a tab's menu: an icon, a label and a hint below it.
HoverButton {
    id: root

    required property string icon
    required property string caption
    required property string hint
    required property bool isEnabled

    signal activated

    enabled: root.isEnabled
    opacity: root.isEnabled ? 1 : 0.45
    implicitWidth: 244
    implicitHeight: column.implicitHeight + 18
    activeFocusOnTab: true
    action: () => root.activated()
    Accessible.name: root.caption
    Accessible.description: root.hint
    Keys.onSpacePressed: root.activated()
    Keys.onReturnPressed: root.activated()

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: root.hovered ? Theme.tabSelected : Theme.token("clear")
    }

    VeskoIcon {
        x: 11
        y: 9 + 2
        name: root.icon
        size: 14
        lineWidth: 2
        roundCaps: true
        color: Theme.neutral500
        Accessible.ignored: true
    }

    Column {
        id: column
        x: 11 + 14 + 10
        y: 9
        width: root.width - x - 11
        spacing: 1

        Text {
            width: parent.width
            text: root.caption
            textFormat: Text.PlainText
            font: Theme.appFont("Satoshi-Bold", 13)
            color: Theme.ink
        }
        Text {
            width: parent.width
            text: root.hint
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: Theme.appFont("Satoshi-Regular", 11.5)
            color: Theme.neutral400
        }
    }
}
