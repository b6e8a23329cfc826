import QtQuick
import Vesko.Act
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Store

// The Ask tab: the welcome view while the chat is empty, the chat workspace once it holds a
// message, and the Act thread in Act mode; the history panel slides over the Ask content from the
// trailing edge behind a scrim, and the tab's toast sits at the bottom. It owns the tab's model
// for as long as it lives; everything it shows follows that model.
Item {
    id: root

    required property WorkspaceStore store
    readonly property AskVeskoTabModel model: tabModel
    readonly property bool compact: AskScreens.isCompact(root.width)
    readonly property bool historyShown: tabModel.isHistoryOpen && tabModel.mode === "ask"

    clip: true

    AskVeskoTabModel {
        id: tabModel
        scope.store: root.store
    }

    // A saved chat deleted while on screen leaves a new chat in its place once the service
    // confirmed it.
    Connections {
        target: tabModel.history
        function onConversationDeleted(id) {
            if (tabModel.conversationId !== "" && tabModel.conversationId === id)
                tabModel.newChat()
        }
    }

    // Leaving the screen ends a streaming answer, a pending mode change and dictation.
    Component.onDestruction: tabModel.teardown()

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    Component {
        id: regularToggle
        VeskoModeToggle {
            mode: tabModel.toggleMode
            small: false
            onChangeRequested: chosen => tabModel.setMode(chosen, Theme.reduceMotion)
        }
    }
    Component {
        id: smallToggle
        VeskoModeToggle {
            mode: tabModel.toggleMode
            small: true
            onChangeRequested: chosen => tabModel.setMode(chosen, Theme.reduceMotion)
        }
    }

    Loader {
        id: askContent
        objectName: "askContent"
        anchors.fill: parent
        opacity: tabModel.mode === "ask" ? 1 : 0
        active: tabModel.mode === "ask" || opacity > 0
        visible: active
        sourceComponent: tabModel.chat.messages.count === 0 ? welcomeScreen : chatScreen

        Behavior on opacity { NumberAnimation { duration: Theme.motion(220); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    Component {
        id: welcomeScreen
        AskVeskoWelcomeView {
            store: root.store
            model: tabModel
            compact: root.compact
            toggle: regularToggle
        }
    }
    Component {
        id: chatScreen
        AskVeskoChatWorkspace {
            store: root.store
            model: tabModel
            compact: root.compact
            toggle: smallToggle
        }
    }

    // The Act thread lives only in Act mode: each entry makes a new thread model.
    Loader {
        id: actContent
        objectName: "actContent"
        anchors.fill: parent
        opacity: tabModel.mode === "act" ? 1 : 0
        active: tabModel.mode === "act" || opacity > 0
        visible: active
        sourceComponent: Item {
            readonly property ActThreadModel thread: session.model

            ActThreadSession {
                id: session
            }
            ActThreadView {
                anchors.fill: parent
                thread: session.model
                store: root.store
                dictation: tabModel.chat.dictation
                compact: root.compact
                toggle: smallToggle
            }
        }

        Behavior on opacity { NumberAnimation { duration: Theme.motion(220); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
    }

    Rectangle {
        id: scrim
        objectName: "historyScrim"
        anchors.fill: parent
        color: Theme.overlayTint(0x000000, 0.12)
        opacity: root.historyShown ? 1 : 0
        visible: opacity > 0
        Accessible.ignored: true

        Behavior on opacity { NumberAnimation { duration: Theme.motion(320); easing.type: Easing.Bezier; easing.bezierCurve: [0.32, 0.72, 0, 1, 1, 1] } }

        MouseArea {
            anchors.fill: parent
            enabled: root.historyShown
            onClicked: tabModel.closeHistory()
        }
    }

    Loader {
        id: historyPanel
        objectName: "historyPanel"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.rightMargin: root.historyShown ? 0 : -width
        width: AskScreens.historyPanelWidth(root.width)
        active: root.historyShown || anchors.rightMargin > -width
        visible: active
        sourceComponent: AskHistoryPanel {
            store: root.store
            model: tabModel
        }

        Behavior on anchors.rightMargin { NumberAnimation { duration: Theme.motion(320); easing.type: Easing.Bezier; easing.bezierCurve: [0.32, 0.72, 0, 1, 1, 1] } }
    }

    // A new text is a new toast, which plays its entrance; the same text keeps the one showing.
    Loader {
        id: toast
        objectName: "tabToast"
        property string shownText
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        z: 10
        active: false
        sourceComponent: AskTabToast {
            text: toast.shownText
            isError: false
        }

        Connections {
            target: tabModel
            function onToastChanged() {
                if (tabModel.toast === toast.shownText && toast.active)
                    return
                toast.active = false
                toast.shownText = tabModel.toast
                toast.active = tabModel.toast !== ""
            }
        }
    }
}
