import QtQuick
import QtQuick.Controls
import Vesko.ActionItems
import Vesko.Design

// The hub's one scrolling column: the header and toolbar at the top, then the visible items in
// sections by day (the current day's header pinned at the top while its day scrolls), each
// meeting's link above its items; or an empty state. Rows are built only as they scroll into
// view.
ListView {
    id: root

    required property ActionItemsHubModel hub
    required property ActionItemsAudioPlayer player
    required property ActionItemsListModel listModel
    required property var store

    readonly property real columnWidth: Math.max(0, Math.min(760, root.width - 64))
    readonly property real columnX: Math.round((root.width - root.columnWidth) / 2)
    readonly property Item toolbar: root.headerItem ? root.headerItem.toolbarItem : null

    objectName: "actionItemsList"
    model: root.listModel
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    bottomMargin: root.player.hasTrack ? 200 : 120
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Action items")

    Behavior on bottomMargin {
        enabled: !Theme.reduceMotion
        NumberAnimation { duration: 280; easing.type: Easing.Bezier; easing.bezierCurve: Theme.entranceCurve }
    }

    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
    }

    header: Item {
        readonly property Item toolbarItem: toolbarLoader.item

        width: root.width
        height: 48 + header.implicitHeight + 22 + (toolbarLoader.active ? 34 + 8 : 0)
        z: 20

        ActionItemsHeader {
            id: header
            objectName: "hubHeader"
            x: root.columnX
            y: 48
            width: root.columnWidth
            model: root.hub
        }

        Loader {
            id: toolbarLoader
            objectName: "toolbarLoader"
            x: root.columnX
            y: header.y + header.implicitHeight + 22
            width: root.columnWidth
            active: root.hub.itemCount > 0
            sourceComponent: ActionItemsToolbar {
                objectName: "hubToolbar"
                model: root.hub
            }
        }
    }

    footer: Item {
        width: root.width
        height: empty.active && empty.item ? empty.item.implicitHeight : 0

        Loader {
            id: empty
            x: root.columnX
            width: root.columnWidth
            active: root.listModel.emptyState !== ""
            sourceComponent: ActionItemsEmptyState {
                icon: root.listModel.emptyIcon
                title: root.listModel.emptyTitle
                message: root.listModel.emptyMessage
                actionTitle: root.listModel.emptyActionTitle
                onAction: root.hub.clearFilters()
            }
        }
    }

    section.property: "dayKey"
    section.criteria: ViewSection.FullString
    section.labelPositioning: ViewSection.InlineLabels | ViewSection.CurrentLabelAtStart
    // The day key arrives as the context property `section`, not as a required property: the
    // pinned label of the current day is one item whose key the view changes in place, which a
    // required property would not follow.
    section.delegate: Item {
        width: root.width
        height: dayHeader.implicitHeight
        z: 5

        DayHeader {
            id: dayHeader
            objectName: "dayHeader"
            x: root.columnX
            width: root.columnWidth
            title: (root.listModel.dayRevision, root.listModel.dayTitle(section))
            caption: (root.listModel.dayRevision, root.listModel.dayCaption(section))
            progress: (root.listModel.dayRevision, root.listModel.dayProgress(section))
        }
    }

    delegate: ActionItemsListRow {
        width: root.width
        hub: root.hub
        player: root.player
        store: root.store
        columnX: root.columnX
        columnWidth: root.columnWidth
    }

    // New items over a filled list move into place on a gently damped spring (response 0.36 s,
    // damping 0.9, here as the cubic that follows it to within a percent, over the 0.32 s it
    // takes to settle); rows that come and go fade. The first fill, the search and the filter
    // show at once, and so does everything under reduce motion.
    readonly property bool animatesChanges: root.listModel.animatesChanges && !Theme.reduceMotion
    readonly property var springCurve: [0.24, 0.12, 0.24, 1, 1, 1]

    add: Transition {
        enabled: root.animatesChanges
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 320; easing.type: Easing.Bezier; easing.bezierCurve: root.springCurve }
    }
    remove: Transition {
        enabled: root.animatesChanges
        NumberAnimation { property: "opacity"; to: 0; duration: 320; easing.type: Easing.Bezier; easing.bezierCurve: root.springCurve }
    }
    move: Transition {
        enabled: root.animatesChanges
        NumberAnimation { property: "y"; duration: 320; easing.type: Easing.Bezier; easing.bezierCurve: root.springCurve }
    }
    displaced: Transition {
        enabled: root.animatesChanges
        NumberAnimation { property: "y"; duration: 320; easing.type: Easing.Bezier; easing.bezierCurve: root.springCurve }
        // A row displaced while it faded in still ends fully shown.
        NumberAnimation { property: "opacity"; to: 1; duration: 320; easing.type: Easing.Bezier; easing.bezierCurve: root.springCurve }
    }
}
