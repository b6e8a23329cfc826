import QtQuick
import QtQuick.Layouts
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Dictation
import Vesko.Store

// The first screen of the Ask tab: the mode toggle, a greeting by first name, the filter chips,
// the composer and three suggested questions, centred in the tab (scrolling when the tab is too
// short), with the History button in the top trailing corner. Every action is one call on the tab
// model or its dictation; the only state here is the composer's focus.
Item {
    id: root

    required property WorkspaceStore store
    required property AskVeskoTabModel model
    required property bool compact
    required property Component toggle
    readonly property DictationController dictation: root.model.chat.dictation
    readonly property bool dictating: root.dictation.isDictating
    readonly property bool sendable: AskScreens.isSendable(root.model.chat.query)
    readonly property var suggestions: [
        qsTr("Generate key highlights from last week's meetings"),
        qsTr("List out my action items from the past week"),
        qsTr("What topics were covered in my meetings this week?")
    ]

    Connections {
        target: root.model
        function onFocusRequestChanged() { input.forceActiveFocus() }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * column.padV)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            readonly property real padV: root.compact ? 24 : 32
            readonly property real padH: root.compact ? 16 : 24
            width: Math.min(760, scroller.width - 2 * column.padH)
            x: (scroller.width - column.width) / 2
            y: Math.max(column.padV, (scroller.contentHeight - column.implicitHeight) / 2)
            spacing: 0

            Loader {
                objectName: "modeToggle"
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: root.toggle
            }
            Item { width: 1; height: root.compact ? 16 : 20 }

            Text {
                objectName: "greeting"
                width: column.width
                topPadding: root.compact ? 4 : 5
                bottomPadding: (root.compact ? 4 : 5) + (root.compact ? 16 : 20)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: AskScreens.greeting(root.store)
                font: {
                    const size = root.compact ? 24 : 28
                    const face = Theme.variableFont("Inter-Regular", size, 600, size)
                    face.letterSpacing = root.compact ? -0.48 : -0.7
                    return face
                }
                color: Theme.neutral900
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            AskVeskoFilterChips {
                objectName: "filterChips"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, column.width)
                z: root.model.openDropdown !== "" ? 10 : 0
                store: root.store
                model: root.model
                compact: root.compact
            }
            Item { width: 1; height: root.compact ? 18 : 24 }

            AskComposerCard {
                id: composer
                objectName: "composer"
                width: column.width
                store: root.store
                model: root.model
                compact: root.compact
                focused: input.activeFocus
                radius: root.compact ? 12 : 14

                TextInput {
                    id: input
                    objectName: "askInput"
                    width: composer.fieldWidth
                    height: Math.max(implicitHeight, 30)
                    verticalAlignment: TextInput.AlignVCenter
                    clip: true
                    text: root.model.chat.query
                    font: Theme.variableFont("Inter-Regular", root.compact ? 14 : 15, 400, root.compact ? 14 : 15)
                    color: Theme.neutral900
                    selectionColor: Qt.alpha(Theme.accent, 0.22)
                    selectByMouse: true
                    onTextEdited: root.model.chat.query = input.text
                    onAccepted: root.model.send(root.store)
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Ask anything across your meetings")

                    Text {
                        objectName: "placeholder"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        visible: input.text === "" && input.preeditText === ""
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: AskScreens.placeholder(root.dictating, root.dictation.isTranscribing,
                                                     qsTr("Ask anything across your meetings"))
                        font: input.font
                        color: Theme.gray400
                        Accessible.ignored: true
                    }
                }
            }

            Item { width: 1; height: root.compact ? 18 : 24 }

            GridLayout {
                objectName: "suggestions"
                width: column.width
                columns: root.compact ? 1 : 3
                rowSpacing: 10
                columnSpacing: 14

                Repeater {
                    model: root.suggestions
                    delegate: SuggestionCard {
                        required property string modelData
                        Layout.fillWidth: true
                        Layout.fillHeight: !root.compact
                        Layout.preferredWidth: root.compact ? -1 : 1
                        text: modelData
                        compact: root.compact
                        onClicked: root.model.sendText(modelData, root.store)
                    }
                }
            }
        }
    }

    AskHistoryButton {
        objectName: "historyButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 16
        anchors.rightMargin: 20
        compact: root.compact
        enabled: !root.model.isOpeningConversation
        onClicked: root.model.openHistory(root.store)
    }
}
