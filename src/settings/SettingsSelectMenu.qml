import QtQuick
import QtQuick.Controls
import Vesko.Design
import Vesko.Settings

// The open menu of a settings select: its options in a list that keeps the highlighted row in
// view, on a rounded white card with a three-layer shadow. It plays its entrance each time it
// opens (from 97 % about its top-right corner, 6 pt higher, transparent) and takes the keys while
// it is on screen.
Item {
    id: root
    objectName: "selectMenu"

    required property SettingsSelectModel model
    required property string accessibleLabel

    implicitWidth: root.model.menuWidth
    implicitHeight: root.model.menuHeight

    Accessible.role: Accessible.List
    Accessible.name: root.accessibleLabel

    KeyMonitor {
        handler: event => root.model.handleMenuKey(event.key)
    }

    Item {
        id: body
        width: root.width
        height: root.height
        opacity: 0
        transform: [
            Scale {
                id: grow
                origin.x: body.width
                origin.y: 0
                xScale: 0.97
                yScale: 0.97
            },
            Translate {
                id: drop
                y: -6
            }
        ]

        ShadowStack {
            anchors.fill: parent
            layers: [
                { color: Theme.shadowTint(0x18181B, 0.04), radius: 0.5, x: 0, y: 1 },
                { color: Theme.shadowTint(0x18181B, 0.16), radius: 16, x: 0, y: 14 },
                { color: Theme.shadowTint(0x18181B, 0.09), radius: 7, x: 0, y: 6 }
            ]

            Rectangle {
                width: body.width
                height: body.height
                radius: 14
                color: Theme.surfaceRaised
            }
        }

        ListView {
            id: list
            objectName: "optionList"
            x: 1
            y: 1
            width: parent.width - 2
            height: parent.height - 2
            topMargin: 6
            bottomMargin: 6
            leftMargin: 6
            rightMargin: 6
            spacing: 1
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.model
            currentIndex: root.model.activeIndex
            highlightFollowsCurrentItem: false
            ScrollBar.vertical: ScrollBar {
                policy: root.model.showsScrollIndicators ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            delegate: SettingsSelectOptionRow {
                width: list.width - 12
                onHover: index => root.model.activeIndex = index
                onCommit: index => root.model.commit(index)
            }

            onCurrentIndexChanged: list.positionViewAtIndex(list.currentIndex, ListView.Contain)
            Component.onCompleted: list.positionViewAtIndex(list.currentIndex, ListView.Contain)
        }

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: "transparent"
            border.width: 1
            border.color: Theme.token("settingsMenuBorder")
        }
    }

    ParallelAnimation {
        running: true
        NumberAnimation { target: body; property: "opacity"; to: 1; duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve }
        NumberAnimation { target: grow; property: "xScale"; to: 1; duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve }
        NumberAnimation { target: grow; property: "yScale"; to: 1; duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve }
        NumberAnimation { target: drop; property: "y"; to: 0; duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve }
    }
}
