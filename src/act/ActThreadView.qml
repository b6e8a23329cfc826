import QtQuick
import QtQuick.Controls
import Vesko.Act
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Dictation
import Vesko.Store

// The Act thread on screen: the header with the mode toggle and the mascot, the list of
// messages, and the composer, with the new-messages pill, the toast and a bubble's menu over
// them. It starts the thread model when it shows and stops it when it goes; every action is one
// call of the model. The list is virtual: only the rows in view exist.
Item {
    id: root

    required property ActThreadModel thread
    required property WorkspaceStore store
    property DictationController dictation: null
    property bool compact: false
    // The Ask tab's mode toggle, drawn at the top leading corner.
    property Component toggle: null
    property bool reduceMotion: Theme.reduceMotion

    property string selectableId: ""
    // {messageId, part, text, role, bubble, click, showsPicker, showsShare} while a menu is open.
    property var menu: null
    property bool headerCompact: false

    readonly property var widths: ActScreen.widths(list.width, root.compact)
    readonly property alias list: list
    readonly property alias composer: composer
    readonly property alias registry: registry
    readonly property alias planCards: planCards

    function evaluate() {
        // The list's content, its top margin included, in the viewport's coordinates: 0 at rest,
        // negative once scrolled down.
        const frame = Qt.rect(0, list.originY - list.contentY - list.topMargin, list.width,
                              list.contentHeight + list.topMargin + list.bottomMargin)
        const e = ActScreen.evaluateScroll(frame, list.height, root.thread.loaded,
                                           root.thread.hasMore, root.thread.loadingOlder)
        if (root.headerCompact !== e.headerCompact)
            root.headerCompact = e.headerCompact
        root.thread.scroll.isAtBottom = e.atBottom
        if (e.atBottom)
            root.thread.scroll.markSeen()
        if (e.loadOlder)
            root.thread.loadOlder()
    }
    function closeMenu() {
        root.menu = null
    }
    function openMenu(entry, point) {
        if (root.selectableId !== entry.messageId)
            root.selectableId = ""
        root.menu = { messageId: entry.messageId, part: entry.part, text: entry.text,
                      role: entry.role, bubble: entry.frame, click: point,
                      showsPicker: false, showsShare: false }
    }
    function submitComposer() {
        root.thread.turns.submit(root.dictation)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    ActBubbleRegistry {
        id: registry
        onSecondaryClick: (entry, point) => root.openMenu(entry, point)
    }

    // The plan cards' models, kept by message id: a card's edits outlive its recycled row.
    ActPlanCards {
        id: planCards
        thread: root.thread
        store: root.store
        onOpenNoteRequested: noteId => root.store.requestOpenNote(noteId)
    }

    DictationFinisher {
        id: finisher
        onSendReady: root.submitComposer()
    }

    KeyMonitor {
        handler: function (event) {
            const composing = composer.field.preeditText !== ""
            const action = ActScreen.routeKey(event.key, event.modifiers, {
                dictating: root.dictation !== null && root.dictation.isDictating,
                menuOpen: root.menu !== null,
                selecting: root.selectableId !== "",
                composerFocused: composer.fieldFocused,
                replying: root.thread.composer.isReplying,
                composing: composing
            })
            switch (action) {
            case ActScreen.PassNoted:
                root.thread.composer.noteKeyPress()
                // Return commits what an input method composes; the field must not also take it
                // for a line break.
                return composing && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
            case ActScreen.CancelDictation:
                root.dictation.cancel()
                return true
            case ActScreen.CloseMenu:
                root.closeMenu()
                return true
            case ActScreen.ClearSelection:
                root.selectableId = ""
                return true
            case ActScreen.DropReply:
                root.thread.composer.clearReply()
                return true
            case ActScreen.InsertNewline:
                root.thread.composer.noteKeyPress()
                composer.breakLine()
                return true
            case ActScreen.Submit:
                root.thread.composer.noteKeyPress()
                root.submitComposer()
                return true
            case ActScreen.SubmitAfterDictation:
                root.thread.composer.noteKeyPress()
                finisher.finishAndSend(root.dictation)
                return true
            default:
                return false
            }
        }
    }

    Item {
        id: scrollArea
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: composerArea.top

        WindowFrameReader {
            anchors.fill: parent
            onChange: frame => registry.viewport = frame
        }

        ListView {
            id: list
            objectName: "threadList"
            anchors.fill: parent
            topMargin: root.compact ? 136 : 156
            bottomMargin: 20
            // The column is centred by placing rows, header and footer: a vertical list's side
            // margins only widen what can be flicked.
            readonly property real columnX: Math.max(0, (width - root.widths.content) / 2)
            clip: true
            reuseItems: false
            boundsBehavior: Flickable.StopAtBounds
            model: root.thread.messages
            cacheBuffer: 800
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            // Scrolling closes an open menu: its bubble would move away from under it.
            onContentYChanged: {
                root.evaluate()
                if (root.menu !== null)
                    root.closeMenu()
            }
            onContentHeightChanged: root.evaluate()
            onHeightChanged: root.evaluate()

            // A reader at the bottom stays there: when a message arrives below, when the rows
            // under them grow (a plan card arriving under its reply, a reply being written) and
            // when the list gets shorter (the composer growing as lines are typed or dictated).
            // Their own scrolling and a glide to a quoted message win.
            ListEndFollower.follows: true
            ListEndFollower.endSlack: ActScreen.bottomSlack
            ListEndFollower.reduceMotion: root.reduceMotion

            header: Column {
                x: list.columnX
                width: root.widths.content

                VeskoText {
                    objectName: "listState"
                    visible: text !== ""
                    width: parent.width
                    topPadding: 4
                    bottomPadding: 8
                    horizontalAlignment: Text.AlignHCenter
                    text: ActScreen.listStateLine(root.thread.loaded, root.thread.loadFailed,
                                                  root.thread.messages.count === 0,
                                                  root.thread.olderFailed,
                                                  root.thread.loadingOlder, root.thread.hasMore)
                    font: Theme.variableFont("Inter-Regular", 12, 400, 14)
                    color: Theme.token("actSecondary")
                    Accessible.name: text
                }

                Loader {
                    active: root.thread.loaded && root.thread.messages.count === 0
                    visible: active
                    width: parent.width
                    sourceComponent: ActThreadIntro {
                        width: root.widths.content
                        thread: root.thread
                        store: root.store
                        dictation: root.dictation
                        bubbleMax: root.widths.bubbleMax
                    }
                }
            }

            delegate: ActMessageRow {
                x: list.columnX
                width: root.widths.content
                thread: root.thread
                store: root.store
                registry: root.registry
                planCards: root.planCards
                selectableId: root.selectableId
                bubbleMax: root.widths.bubbleMax
                cardWidth: root.widths.cardWidth
                reduceMotion: root.reduceMotion
            }

            footer: Item {
                x: list.columnX
                width: root.widths.content
                height: typing.visible ? typing.height + 14 : 0

                ActTypingIndicator {
                    id: typing
                    objectName: "typingIndicator"
                    y: 14
                    visible: root.thread.turns.thinking
                }
            }

            // Rows come in fading from 6 below their place, and go fading 6 down. The shift is
            // the row's own, so that it never fights the list laying the rows out.
            add: Transition {
                enabled: !root.reduceMotion
                ActEase { property: "opacity"; from: 0; to: 1; seconds: 0.2 }
                ActEase { property: "enterShift"; from: 6; to: 0; seconds: 0.2 }
            }
            remove: Transition {
                enabled: !root.reduceMotion
                ActEase { property: "opacity"; to: 0; seconds: 0.2 }
                ActEase { property: "enterShift"; to: 6; seconds: 0.2 }
            }
        }
    }

    Item {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: headerColumn.y + headerColumn.height + 30

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.7; color: Theme.paper }
                GradientStop { position: 1.0; color: Qt.alpha(Theme.paper, 0) }
            }
        }

        WindowFrameReader {
            anchors.fill: parent
            onChange: frame => registry.header = frame
        }

        Loader {
            x: root.compact ? 16 : 20
            y: 20
            sourceComponent: root.toggle
        }

        Column {
            id: headerColumn
            readonly property real mascotSize: root.compact ? 76 : 96
            // The header settles as a sheet does: quick at first, long and soft at the end.
            readonly property var curve: [0.32, 0.72, 0, 1, 1, 1]
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16

            VeskoMascotView {
                objectName: "headerMascot"
                anchors.horizontalCenter: parent.horizontalCenter
                size: headerColumn.mascotSize
                mascotState: root.thread.mascotState
                transformOrigin: Item.Top
                scale: root.headerCompact ? 0.7 : 1
                Behavior on scale {
                    enabled: !root.reduceMotion
                    NumberAnimation { duration: 420; easing.type: Easing.Bezier; easing.bezierCurve: headerColumn.curve }
                }
            }

            MascotStatusPill {
                objectName: "headerPill"
                anchors.horizontalCenter: parent.horizontalCenter
                mascotState: root.thread.mascotState
                scale: root.headerCompact ? 0.94 : 1
                transform: Translate {
                    y: -14 - (root.headerCompact ? 0.3 * headerColumn.mascotSize : 0)
                    Behavior on y {
                        enabled: !root.reduceMotion
                        NumberAnimation { duration: 420; easing.type: Easing.Bezier; easing.bezierCurve: headerColumn.curve }
                    }
                }
                Behavior on scale {
                    enabled: !root.reduceMotion
                    NumberAnimation { duration: 420; easing.type: Easing.Bezier; easing.bezierCurve: headerColumn.curve }
                }
            }
        }
    }

    Rectangle {
        id: composerArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: composer.implicitHeight + 24
        color: Theme.paper

        ActComposer {
            id: composer
            objectName: "composer"
            y: 8
            width: Math.min(760, parent.width) - 2 * (root.compact ? 12 : 20)
            anchors.horizontalCenter: parent.horizontalCenter
            thread: root.thread
            store: root.store
            dictation: root.dictation
            reduceMotion: root.reduceMotion
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
        spacing: 12

        ActNewMessagesPill {
            objectName: "newMessagesPill"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.thread.scroll.unseen >= 1
            count: root.thread.scroll.unseen
            onClicked: root.thread.scroll.requestBottom()
        }

        // The Ask tab's toast: it rises and fades in each time a toast comes, and a new text on
        // a toast still showing takes its place without coming in again.
        Loader {
            objectName: "toast"
            anchors.horizontalCenter: parent.horizontalCenter
            active: root.thread.toast !== ""
            visible: active
            sourceComponent: AskTabToast {
                text: root.thread.toast
                isError: root.thread.toastIsError
            }
        }
    }

    // The menu fades in and out over the thread; while it fades out it shows the target it had
    // and takes no click.
    Loader {
        id: menuLoader
        objectName: "menuLayer"
        property var shown: null
        anchors.fill: parent
        active: false
        enabled: root.menu !== null
        opacity: 0

        sourceComponent: ActMessageMenu {
            target: menuLoader.shown
            thread: root.thread
            origin: {
                const p = root.mapToItem(null, 0, 0)
                return Qt.point(p.x, p.y)
            }
            onClose: root.closeMenu()
            onSelect: messageId => root.selectableId = messageId
            onMorePicked: {
                const next = Object.assign({}, root.menu)
                next.showsPicker = true
                root.menu = next
            }
            onShareOpened: {
                const next = Object.assign({}, root.menu)
                next.showsShare = true
                root.menu = next
            }
        }
    }

    ActEase {
        id: menuIn
        target: menuLoader
        property: "opacity"
        to: 1
        seconds: 0.16
        fades: true
    }
    ActEase {
        id: menuOut
        target: menuLoader
        property: "opacity"
        to: 0
        seconds: 0.12
        fades: true
        onFinished: {
            menuLoader.active = false
            menuLoader.shown = null
        }
    }
    onMenuChanged: {
        if (root.menu !== null) {
            menuOut.stop()
            menuLoader.shown = root.menu
            menuLoader.active = true
            menuIn.start()
        } else if (menuLoader.active) {
            menuIn.stop()
            menuOut.start()
        }
    }

    Connections {
        target: root.thread.composer
        function onFocusRequestChanged() {
            composer.focusField()
        }
    }

    Connections {
        target: root.thread.scroll
        function onBottomRequestChanged() {
            if (root.thread.scroll.bottomRequestAnimated)
                list.ListEndFollower.glideToEnd()
            else
                list.ListEndFollower.showEnd()
        }
        function onScrollAnchorChanged() {
            const row = root.thread.messages.indexOf(root.thread.scroll.scrollAnchorId)
            if (row >= 0)
                list.positionViewAtIndex(row, ListView.Beginning)
        }
        function onRevealRequestChanged() {
            const id = root.thread.scroll.revealRequestId
            if (root.thread.messages.indexOf(id) >= 0)
                list.ListEndFollower.glideTo(() => {
                    // The view may have gone by the time a glide settles.
                    if (!root)
                        return
                    // By id: rows may have moved while gliding.
                    const row = root.thread.messages.indexOf(id)
                    if (row >= 0)
                        list.positionViewAtIndex(row, ListView.Center)
                })
        }
    }

    Connections {
        target: root.thread
        function onLoadedChanged() {
            Qt.callLater(root.evaluate)
        }
    }

    Connections {
        target: Qt.application
        function onStateChanged() {
            if (Qt.application.state === Qt.ApplicationActive)
                root.thread.refresh()
        }
    }

    Component.onCompleted: root.thread.start(root.store)
    Component.onDestruction: root.thread.stop()
}
