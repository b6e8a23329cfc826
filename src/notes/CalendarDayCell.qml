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
    onClicked: root.picked(root.key)
    Accessible.name: root.key
    Accessible.checkable: true
    Accessible.checked: root.isEndpoint || root.isInRange

    // 1 under the pointer, 0 away from it: hover changes ease in and out over 0.12 s, a change
    // of the range shows at once. A day of another month is disabled and never hovered.
    property real hoverLevel: root.lit ? 1 : 0
    readonly property color cellFill: root.isEndpoint ? Theme.accent
                                : root.isInRange ? Theme.accentSurface
                                : Qt.alpha(Theme.neutral100, root.hoverLevel)

    Behavior on hoverLevel {
        NumberAnimation {
            duration: Theme.motion(120)
            easing.type: Easing.Bezier
            easing.bezierCurve: Theme.easeInOutCurve
        }
    }

    // Corners of two radii: a rounded shape, squared off on a side whose radius is 0.
    Rectangle {
        objectName: "dayFill"
        anchors.fill: parent
        radius: Math.max(root.leftRadius, root.rightRadius)
        color: root.cellFill
    }
    Rectangle {
        visible: root.leftRadius === 0
        width: parent.width / 2
        height: parent.height
        color: root.cellFill
    }
    Rectangle {
        visible: root.rightRadius === 0
        x: parent.width / 2
        width: parent.width / 2
        height: parent.height
        color: root.cellFill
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
