import QtQuick
import Vesko.ActionItems
import Vesko.Design

// One row of the hub's flat list, in the centred column: a meeting's link, with the space above
// it that parts meetings, or one of its items. The last row of a day keeps 18 points below it.
Item {
    id: root

    required property string kind
    required property string rowKey
    required property string noteId
    required property string noteTitle
    required property string timeLabel
    required property bool firstMeeting
    required property bool lastInDay
    required property string text
    required property bool done
    required property bool settling
    required property var pending
    required property bool inProgress
    required property string momentLabel
    required property string assignee
    required property var assigneeOptions

    property ActionItemsHubModel hub
    property ActionItemsAudioPlayer player
    property var store
    property real columnX: 0
    property real columnWidth: width

    readonly property bool isMeeting: root.kind === "meeting"
    readonly property real topSpace: root.isMeeting ? (root.firstMeeting ? 12 : 14) : 0
    readonly property real bottomSpace: (root.isMeeting ? 2 : 0) + (root.lastInDay ? 18 : 0)

    implicitHeight: root.topSpace + (body.item ? body.item.implicitHeight : 0) + root.bottomSpace
    z: body.item && body.item.z > 0 ? body.item.z : 0

    Loader {
        id: body
        x: root.columnX
        y: root.topSpace
        width: root.columnWidth
        sourceComponent: root.isMeeting ? meetingComponent : itemComponent
    }

    Component {
        id: meetingComponent

        Item {
            implicitHeight: link.implicitHeight

            MeetingLink {
                id: link
                objectName: "meetingLink"
                x: -2
                width: Math.min(implicitWidth, parent.width + 2)
                noteTitle: root.noteTitle
                timeLabel: root.timeLabel
                onClicked: {
                    if (root.store)
                        root.store.requestOpenNote(root.noteId);
                }
            }
        }
    }

    Component {
        id: itemComponent

        ActionItemRow {
            objectName: "actionItemRow"
            model: root.hub
            player: root.player
            store: root.store
            itemKey: root.rowKey
            text: root.text
            done: root.done
            settling: root.settling
            pending: root.pending
            inProgress: root.inProgress
            momentLabel: root.momentLabel
            assignee: root.assignee
            assigneeOptions: root.assigneeOptions
        }
    }
}
