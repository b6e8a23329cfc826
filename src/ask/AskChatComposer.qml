import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Dictation
import Vesko.Store

// The chat's composer: a field that grows to five lines over the microphone and send buttons,
// which turn into the dictation controls while dictating. Return sends, Shift+Return breaks the
// line, and a word an input method is still composing is left to it.
Item {
    id: root

    required property WorkspaceStore store
    required property AskVeskoTabModel model
    required property bool compact
    readonly property DictationController dictation: root.model.chat.dictation
    readonly property bool dictating: root.dictation.isDictating
    readonly property bool focused: input.activeFocus
    readonly property bool sendable: AskScreens.isSendable(root.model.chat.query)
    readonly property real fontSize: root.compact ? 14 : 14.5
    readonly property real cardRadius: root.compact ? 14 : 16
    readonly property var outer: root.compact ? [8, 12, 16, 12] : [10, 24, 20, 24]
    readonly property var inner: root.compact ? [10, 12, 8, 12] : [12, 16, 10, 14]
    readonly property alias field: input
    // How far the card is lifted by the focus, eased as the focus comes and goes.
    property real lift: root.focused ? 1 : 0

    function focusField() { input.forceActiveFocus() }

    // What Return does in the field: true when the key press is taken. A word the input method
    // is still composing is its business: the key neither sends nor breaks the line under it.
    function handleReturn(event) {
        if (input.preeditText !== "")
            return true
        if (event.modifiers & Qt.ShiftModifier) {
            input.insert(input.cursorPosition, "\n")
            return true
        }
        root.model.send(root.store)
        return true
    }

    implicitHeight: card.height + root.outer[0] + root.outer[2]

    Behavior on lift { NumberAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

    // The question changes outside the field too (sent, dictated, a new chat); setting the
    // field's text only then keeps the caret where the user types.
    Connections {
        target: root.model.chat
        function onQueryChanged() {
            if (input.text !== root.model.chat.query)
                input.text = root.model.chat.query
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.paper
    }

    Item {
        id: card
        readonly property real room: root.width - root.outer[1] - root.outer[3]
        readonly property real fullWidth: Math.max(0, Math.min(780, card.room))
        x: root.outer[1] + (card.room - card.fullWidth) / 2
        y: root.outer[0]
        width: card.fullWidth
        height: column.implicitHeight + root.inner[0] + root.inner[2]

        Rectangle {
            objectName: "focusHalo"
            anchors.fill: parent
            anchors.margins: -3
            radius: root.cardRadius + 3
            color: Theme.borderTint(0x18181B, 0.05)
            opacity: root.focused && !root.dictating ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }

        DictationGlow {
            anchors.fill: parent
            meter: root.dictation.meter
            isActive: root.dictating
            accent: Theme.accent
            cornerRadius: root.cardRadius

            ShadowStack {
                anchors.fill: parent
                layers: [{ color: Theme.shadowTint(0x000000, 0.03 + 0.02 * root.lift), radius: 5 + root.lift,
                           x: 0, y: 2 }]

                Rectangle {
                    objectName: "cardSurface"
                    width: card.width
                    height: card.height
                    radius: root.cardRadius
                    color: Theme.surface
                }
            }
            Rectangle {
                objectName: "cardBorder"
                anchors.fill: parent
                radius: root.cardRadius
                color: "transparent"
                border.width: 1
                border.color: root.focused ? Theme.neutral400 : Theme.neutral200
                opacity: root.dictating ? 0 : 1
                Behavior on border.color { ColorAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            }
        }

        Column {
            id: column
            x: root.inner[1]
            y: root.inner[0]
            width: card.width - root.inner[1] - root.inner[3]
            spacing: 8

            Flickable {
                id: fieldScroll
                objectName: "askFieldScroll"
                width: column.width
                // One to five lines, then it scrolls.
                height: Math.max(24, Math.min(input.implicitHeight,
                                              5 * fieldMetrics.lineSpacing + input.topPadding + input.bottomPadding))

                FontMetrics {
                    id: fieldMetrics
                    font: input.font
                }
                contentHeight: input.implicitHeight
                contentWidth: width
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                TextEdit {
                    id: input
                    objectName: "askInput"
                    width: fieldScroll.width
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    Component.onCompleted: input.text = root.model.chat.query
                    font: Theme.variableFont("Inter-Regular", root.fontSize, 400, Math.min(32, Math.max(14, root.fontSize)))
                    color: Theme.neutral900
                    selectionColor: Qt.alpha(Theme.accent, 0.22)
                    selectByMouse: true
                    onTextChanged: if (input.text !== root.model.chat.query) root.model.chat.query = input.text
                    onCursorRectangleChanged: fieldScroll.contentY = Math.max(0, Math.min(input.cursorRectangle.y, fieldScroll.contentHeight - fieldScroll.height))
                    Keys.onReturnPressed: event => event.accepted = root.handleReturn(event)
                    Keys.onEnterPressed: event => event.accepted = root.handleReturn(event)
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Ask a follow-up")

                    Text {
                        objectName: "placeholder"
                        width: parent.width
                        visible: input.text === "" && input.preeditText === ""
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: AskScreens.placeholder(root.dictating, root.dictation.isTranscribing, qsTr("Ask a follow-up"))
                        font: input.font
                        color: Theme.gray400
                        Accessible.ignored: true
                    }
                }
            }

            Row {
                id: buttons
                visible: !root.dictating
                topPadding: 2
                layoutDirection: Qt.RightToLeft
                width: column.width
                spacing: 8

                HoverButton {
                    id: send
                    objectName: "sendButton"
                    width: 32
                    height: 32
                    radius: 16
                    enabled: root.sendable && !root.model.chat.isAnswering
                    onClicked: root.model.send(root.store)
                    Accessible.name: qsTr("Send message")

                    HelpTip {
                        helpText: qsTr("Send message")
                        shown: send.hovered
                    }
                    Rectangle {
                        width: 32
                        height: 32
                        radius: 16
                        y: root.sendable && send.lit ? -1 : 0
                        color: !root.sendable ? Theme.neutral200 : send.lit ? Theme.neutral800 : Theme.neutral900
                        Behavior on color { ColorAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

                        VeskoIcon {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            name: "arrowUp"
                            size: 16
                            lineWidth: 2.4
                            roundCaps: true
                            color: root.sendable ? Theme.onInk : Theme.neutral400
                            Behavior on color { ColorAnimation { duration: Theme.motion(150); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                        }
                    }
                }
                DictationMicButton {
                    objectName: "micButton"
                    size: 32
                    iconSize: 16
                    isListening: false
                    isTranscribing: root.dictation.isTranscribing
                    enabled: !root.model.chat.isAnswering && !root.dictation.isTranscribing
                    onClicked: root.model.toggleDictation(root.store)
                    onHoveredChanged: if (hovered) root.model.chat.prewarmDictation(root.store)
                }
            }

            DictationControls {
                objectName: "dictationControls"
                visible: root.dictating
                width: column.width
                dictation: root.dictation
                accent: Theme.accent
                size: 32
                canSend: !root.model.chat.isAnswering
                onSend: root.model.send(root.store)
            }
        }
    }
}
