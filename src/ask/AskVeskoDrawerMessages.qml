import QtQuick
import QtQuick.Controls
import Vesko.Ask
import Vesko.Design
import Vesko.Store

// The drawer's conversation, oldest first, kept scrolled to its end: at once when it shows, with
// a short ease as each streamed piece or a new question lengthens it.
Flickable {
    id: root

    required property WorkspaceStore store
    required property AskVeskoDrawerModel model

    readonly property real bottomY: Math.max(0, root.contentHeight - root.height)

    clip: true
    contentWidth: width
    contentHeight: column.height + 32
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Conversation")

    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        x: 20
        y: 16
        width: root.width - 40
        spacing: 14

        Repeater {
            model: root.model.chat.messages
            delegate: DrawerMessageRow {
                width: column.width
                store: root.store
                drawerModel: root.model
            }
        }
    }

    NumberAnimation {
        id: follow
        target: root
        property: "contentY"
        duration: Theme.motion(300)
        easing.type: Easing.Bezier
        easing.bezierCurve: Theme.quickEaseCurve
    }

    QtObject {
        id: priv
        property bool shown: false

        function scrollToEnd(animated) {
            if (!animated || !priv.shown) {
                follow.stop()
                root.contentY = root.bottomY
                return
            }
            follow.to = root.bottomY
            follow.restart()
        }
    }

    onContentHeightChanged: priv.scrollToEnd(true)
    onHeightChanged: priv.scrollToEnd(false)
    Connections {
        target: root.model.chat
        function onIsAnsweringChanged() {
            priv.scrollToEnd(true)
        }
    }
    Component.onCompleted: {
        priv.scrollToEnd(false)
        priv.shown = true
    }
}
