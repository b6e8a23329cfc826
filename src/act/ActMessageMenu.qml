import QtQuick
import Vesko.Act
import Vesko.Design

// The menu of one bubble over the whole thread: the thread washed out, the bubble lifted at its
// place, the quick reactions above it and the actions below (or every reaction, or the two ways
// to share). Every choice closes it; so does a click anywhere else.
Item {
    id: root

    // {messageId, part, text, role, bubble, click, showsPicker, showsShare}
    required property var target
    required property ActThreadModel thread
    // The overlay's origin in window coordinates.
    property point origin: Qt.point(0, 0)

    readonly property bool exists: root.thread.messages.count >= 0
                                   && root.thread.messages.indexOf(root.target.messageId) >= 0
    readonly property bool canReact: root.thread.messages.canReactTo(root.target.messageId)
    readonly property string current: root.thread.messages.reactionOf(root.target.messageId, root.target.part)
    readonly property var actions: ActScreen.menuActions(root.thread.messages, root.target.messageId)
    readonly property var layout: ActScreen.menuLayout(root.target.bubble, root.target.click,
                                                       root.target.role, root.canReact,
                                                       ActScreen.menuPanelHeight(root.actions),
                                                       Qt.size(root.width, root.height), root.origin)
    readonly property bool isUser: root.target.role === "user"

    signal close()
    signal select(string messageId)
    signal morePicked()
    signal shareOpened()

    visible: root.exists

    Rectangle {
        objectName: "menuBackdrop"
        anchors.fill: parent
        color: Qt.alpha(Theme.surface, 0.62)
        Accessible.ignored: true

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: root.close()
        }
    }

    ShadowStack {
        x: root.layout.bubble.x
        y: root.layout.bubble.y
        width: root.layout.bubble.width
        height: root.layout.bubble.height
        layers: [{ color: Theme.shadowTint(0x000000, 0.08), radius: 3, x: 0, y: 2 },
                 { color: Theme.shadowTint(0x000000, 0.12), radius: 14, x: 0, y: 10 }]
        // The bubble's own corners: the bubble is no plain rectangle the stack could read them
        // from.
        cornerRadius: 22
        enabled: false

        ActMessageBubble {
            width: parent.width
            height: parent.height
            text: root.target.text
            isUser: root.isUser
            maxWidth: parent.width
            selectable: false
            reaction: root.current
        }
    }

    ActEmojiPicker {
        id: picker
        objectName: "emojiPicker"
        visible: root.target.showsPicker
        x: root.layout.picker.x
        y: root.layout.picker.y
        current: root.current
        onPick: emoji => {
            root.thread.react(root.target.messageId, root.target.part, emoji)
            root.close()
        }
        ModalEntrance { target: picker; duration: 0.18; scale: 0.96; offsetY: 6 }
    }

    ActTapbackPill {
        id: pill
        objectName: "tapbackPill"
        visible: !root.target.showsPicker && !root.target.showsShare && root.canReact
        x: root.layout.pill.x
        y: root.layout.pill.y
        current: root.current
        onPick: emoji => {
            root.thread.react(root.target.messageId, root.target.part, emoji)
            root.close()
        }
        onMore: root.morePicked()
        ModalEntrance { target: pill; duration: 0.22; scale: 0.9; offsetY: 8 }
    }

    ActMessageMenuPanel {
        id: panel
        objectName: "menuPanel"
        visible: !root.target.showsPicker && !root.target.showsShare
        x: root.layout.menu.x
        y: root.layout.menu.y
        actions: root.actions
        onPerform: kind => root.perform(kind)
        ModalEntrance { target: panel; duration: 0.18; scale: 0.96; offsetY: -6 }
    }

    ActSharePopover {
        objectName: "sharePopover"
        visible: root.target.showsShare === true
        x: Math.min(Math.max(8, root.isUser ? root.layout.bubble.x + root.layout.bubble.width - width
                                             : root.layout.bubble.x),
                    Math.max(8, root.width - width - 8))
        y: root.layout.menu.y
        text: root.thread.messages.textOf(root.target.messageId)
        onCopyRequested: {
            const full = text + "\n\n" + ActScreen.shareUrl().toString()
            root.close()
            root.thread.showToast(ActScreen.copyText(full) ? qsTr("Copied")
                                  : qsTr("Couldn\u2019t copy. Select the text instead."), false)
        }
        onMailRequested: {
            root.close()
            if (!ActScreen.openLink(ActScreen.shareMailUrl(text)))
                root.thread.showToast(qsTr("Couldn\u2019t open your mail app."), false)
        }
    }

    function perform(kind) {
        const id = root.target.messageId
        switch (kind) {
        case ActScreen.Reply:
            root.close()
            root.thread.reply(id)
            break
        case ActScreen.Copy: {
            const text = root.thread.messages.textOf(id)
            root.close()
            root.thread.showToast(ActScreen.copyText(text) ? qsTr("Copied")
                                  : qsTr("Couldn\u2019t copy. Select the text instead."), false)
            break
        }
        case ActScreen.Select:
            root.close()
            root.select(id)
            root.thread.showToast(qsTr("Drag across the text to select it"), false)
            break
        case ActScreen.Share:
            root.shareOpened()
            break
        case ActScreen.Delete:
            root.close()
            root.thread.deleteMessage(id)
            break
        }
    }
}
