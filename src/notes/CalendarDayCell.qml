import QtQuick
import Vesko.Design

// One day of the calendar: its number, today's bar, a dot on days with notes, and the look of the
// chosen range (its ends rounded on their outer side, the days between square).
HoverButton {
    id: root

    required property string key
    required property int day
    required property bool isCurrentMonth
    required property bool isToday
    required property bool hasNote
    required property bool isEndpoint
    required property bool isInRange
    required property real leftRadius
    required property real rightRadius

    signal picked(string key)

    height: 28
    enabled: root.isCurrentMonth
    action: () => root.picked(root.key)
    Accessible.name: root.key
    Accessible.checkable: true
    Accessible.checked: root.isEndpoint || root.isInRange

    readonly property color fill: root.isEndpoint ? Theme.accent
                                : root.isInRange ? Theme.accentSurface
                                : root.hovered ? Theme.neutral100 : Theme.token("clear")

    // Corners of two radii: a rounded shape, squared off on a side whose radius is 0.
    Rectangle {
        anchors.fill: parent
        radius: Math.max(root.leftRadius, root.rightRadius)
        color: root.fill
        Behavior on color {
            ColorAnimation { duration: Theme.motion(120); easing.type: Easing.InOutQuad }
        }
    }
    Rectangle {
        visible: root.leftRadius === 0
        width: parent.width / 2
        height: parent.height
        color: root.fill
    }
    Rectangle {
        visible: root.rightRadius === 0
        x: parent.width / 2
        width: parent.width / 2
        height: parent.height
        color: root.fill
    }

    Text {
        id: number
        anchors.centerIn: parent
        text: String(root.day)
        textFormat: Text.PlainText
        font: Theme.systemFont(11.5, Theme.fontWeight(root.isEndpoint ? 700 : 500))
        color: !root.isCurrentMonth ? Theme.neutral300
             : root.isEndpoint ? Theme.white
             : root.isInRange ? Theme.ink : Theme.neutral800
    }
    Rectangle {
        visible: root.isToday && !root.isEndpoint
        x: number.x
        y: number.y + number.height + 1 - 2
        width: number.width
        height: 2
        color: Theme.accent
    }
    Rectangle {
        visible: root.hasNote
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - 2 - height
        width: 3.5
        height: 3.5
        radius: 1.75
        color: root.isEndpoint ? Theme.white : Theme.accent
    }
}
