import QtQuick
import Vesko.ActionItems
import Vesko.Design

// One action item of the hub: its done checkbox, its text (struck through when done, with an
// "In progress" tag under a started item), and at the trailing edge the play-moment chip and the
// assignee chip. The chips stay hidden until the pointer is over the row unless they carry
// something. The row is tinted while hovered or while its menu is open, deeper while the player
// holds its moment; everything it shows comes from the hub model and the player.
Item {
    id: root

    required property ActionItemsHubModel model
    required property ActionItemsAudioPlayer player
    required property var store
    required property string itemKey
    required property string text
    required property bool done
    required property bool settling
    required property var pending
    required property bool inProgress
    required property string momentLabel
    required property string assignee
    required property var assigneeOptions

    readonly property bool hovered: hover.hovered
    readonly property bool menuOpen: root.model.openAssigneeMenu === root.itemKey
    readonly property bool isCurrentTrack: root.player.hasTrack
                                           && root.player.trackItemKey === root.itemKey

    implicitHeight: Math.max(textColumn.implicitHeight + 1, 18 + 2, 26 - 1) + 18
    z: root.menuOpen ? 10 : 0
    opacity: root.settling ? 0.6 : 1

    Behavior on opacity {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: 240; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
    }

    HoverHandler {
        id: hover
    }

    // The tint: the hover shade, and over it the deeper shade of the moment the player holds,
    // which wins while both apply. The hover shade follows the pointer quickly; the player's comes
    // and goes with the dock.
    Rectangle {
        objectName: "rowTint"
        x: -10
        width: root.width + 20
        height: root.height
        radius: 10
        color: Theme.token("hubRowHover")
        opacity: root.hovered || root.menuOpen ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
        }
    }

    Rectangle {
        objectName: "trackTint"
        x: -10
        width: root.width + 20
        height: root.height
        radius: 10
        color: Theme.token("hubRowPlaying")
        opacity: root.isCurrentTrack ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            enabled: !Theme.reduceMotion
            NumberAnimation { duration: 280; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve }
        }
    }

    ActionCheckbox {
        id: checkbox
        objectName: "itemCheckbox"
        x: 0
        y: 9 + 2
        isDone: root.done
        pending: root.pending
        Accessible.description: root.text
        onClicked: root.model.toggleItem(root.itemKey, root.store)
    }

    Column {
        id: textColumn
        x: checkbox.width + 12
        y: 9 + 1
        width: Math.max(0, chips.x - 12 - x)
        spacing: 4

        ActionItemText {
            objectName: "itemText"
            width: parent.width
            text: root.text
            isDone: root.done
        }

        InProgressTag {
            objectName: "inProgressTag"
            visible: root.inProgress && !root.done
        }
    }

    Row {
        id: chips
        x: root.width - width
        y: 9 - 1
        spacing: 4

        PlayMomentChip {
            objectName: "playMomentChip"
            player: root.player
            model: root.model
            store: root.store
            itemKey: root.itemKey
            itemText: root.text
            momentLabel: root.momentLabel
            revealed: root.hovered || root.isCurrentTrack
        }

        AssigneePicker {
            objectName: "assigneePicker"
            model: root.model
            store: root.store
            itemKey: root.itemKey
            itemText: root.text
            assignee: root.assignee
            options: root.assigneeOptions
            rowHovered: root.hovered

            Behavior on opacity {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve }
            }
        }
    }
}
