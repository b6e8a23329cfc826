import QtQuick
import QtQuick.Controls
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Store

// The Ask tab's chat: a header with the mode toggle, the scope of the questions, History and
// "New Chat"; the conversation (questions as bubbles at the trailing edge, answers as assistant
// turns) kept scrolled to its end; and the composer. The only state here is focus.
Item {
    id: root

    required property WorkspaceStore store
    required property AskVeskoTabModel model
    required property bool compact
    required property Component toggle
    readonly property real contentWidth: AskScreens.chatContentWidth(root.width, root.compact)

    Component.onCompleted: composer.focusField()

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    Item {
        id: header
        objectName: "chatHeader"
        width: parent.width
        height: root.compact ? 44 : 48
        z: 2

        Rectangle {
            anchors.fill: parent
            color: Theme.paper
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.neutral100
        }

        Row {
            id: headerRow
            readonly property real pad: root.compact ? 16 : 24
            width: Math.max(0, Math.min(780, header.width - 2 * pad))
            x: (header.width - width) / 2
            height: header.height
            spacing: 12

            Loader {
                id: toggleLoader
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.toggle
            }
            Row {
                id: scope
                objectName: "scopeLine"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, headerRow.width - toggleLoader.width - actions.width - 2 * 12)
                spacing: 8
                Accessible.role: Accessible.StaticText
                Accessible.name: scopePrefix.text + scopeLabel.text
                Accessible.description: root.model.scope.scopeTooltip

                HoverHandler { id: scopeHover }
                HelpTip {
                    helpText: root.model.scope.scopeTooltip
                    shown: scopeHover.hovered
                }

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.emerald
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter

                    Text {
                        id: scopePrefix
                        objectName: "scopePrefix"
                        anchors.baseline: scopeLabel.baseline
                        text: qsTr("Querying across: ")
                        textFormat: Text.PlainText
                        font: Theme.variableFont("Inter-Regular", 12.5, 700, 14)
                        color: Theme.neutral500
                        Accessible.ignored: true
                    }
                    Text {
                        id: scopeLabel
                        objectName: "scopeText"
                        width: Math.max(0, scope.width - 14 - scopePrefix.implicitWidth)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                        text: root.model.scope.scopeText
                        font: Theme.variableFont("Inter-Regular", 12.5, 450, 14)
                        color: Theme.neutral500
                        Accessible.ignored: true
                    }
                }
            }
            Row {
                id: actions
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                AskHistoryButton {
                    objectName: "historyButton"
                    anchors.verticalCenter: parent.verticalCenter
                    compact: root.compact
                    enabled: !root.model.isOpeningConversation
                    onClicked: root.model.openHistory(root.store)
                }
                HoverButton {
                    id: newChat
                    objectName: "newChatButton"
                    anchors.verticalCenter: parent.verticalCenter
                    width: newChatRow.implicitWidth + 20
                    height: newChatRow.implicitHeight + 10
                    radius: 8
                    onClicked: root.model.newChat()
                    Accessible.name: qsTr("New Chat")
                    Accessible.description: qsTr("Start a new conversation")

                    HelpTip {
                        helpText: qsTr("Start a new conversation")
                        shown: newChat.hovered
                    }
                    Rectangle {
                        width: newChat.width
                        height: newChat.height
                        radius: 8
                        color: newChat.lit ? Theme.neutral100 : "transparent"
                        border.width: 1
                        border.color: newChat.lit ? Theme.neutral300 : Theme.neutral200

                        Row {
                            id: newChatRow
                            anchors.centerIn: parent
                            spacing: 6
                            VeskoIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 13
                                height: 13
                                name: "rotateCcw"
                                size: 13
                                lineWidth: 2
                                roundCaps: true
                                color: newChat.lit ? Theme.neutral900 : Theme.neutral600
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("New Chat")
                                textFormat: Text.PlainText
                                font: Theme.variableFont("Inter-Regular", 12, 500, 14)
                                color: newChat.lit ? Theme.neutral900 : Theme.neutral600
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }
        }
    }

    ListView {
        id: conversation
        objectName: "conversation"
        anchors.top: header.bottom
        anchors.bottom: composer.top
        width: parent.width
        clip: true
        spacing: 24
        topMargin: root.compact ? 16 : 24
        bottomMargin: root.compact ? 18 : 28
        boundsBehavior: Flickable.StopAtBounds
        model: root.model.chat.messages
        reuseItems: true
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Conversation")

        delegate: AskChatRow {
            x: (conversation.width - root.contentWidth) / 2
            width: root.contentWidth
            store: root.store
            tabModel: root.model
            compact: root.compact
        }

        // Kept at its end: each question, each streamed piece and the end of an answer.
        ListEndFollower.follows: true
        ListEndFollower.policy: ListEndFollower.Always
        ListEndFollower.reduceMotion: Theme.reduceMotion
        onCountChanged: {
            if (conversation.count > 0)
                composer.focusField()
        }
        Connections {
            target: root.model.chat
            function onIsAnsweringChanged() { conversation.ListEndFollower.follow() }
        }
        Connections {
            target: root.model.chat.messages
            function onDataChanged() { conversation.ListEndFollower.follow() }
        }
    }

    AskChatComposer {
        id: composer
        objectName: "composer"
        anchors.bottom: parent.bottom
        width: parent.width
        store: root.store
        model: root.model
        compact: root.compact
    }
}
