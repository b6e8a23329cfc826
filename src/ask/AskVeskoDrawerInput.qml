import QtQuick
import Vesko.Ask
import Vesko.Ask.Widgets
import Vesko.Design
import Vesko.Dictation
import Vesko.Store

// The drawer's composer: a rounded field with the microphone and send buttons; while dictating,
// the dictation controls stand under the field and a glow follows the voice. Dictated words go
// into the model's question, at the caret of this field.
Rectangle {
    id: root

    required property WorkspaceStore store
    required property AskVeskoDrawerModel model
    readonly property DictationController dictation: root.model.chat.dictation
    readonly property bool dictating: root.dictation.isDictating
    readonly property bool focused: input.activeFocus

    color: Theme.surface
    implicitHeight: field.height + 13 + 14

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.divider
    }

    Item {
        id: field
        x: 16
        y: 13
        width: root.width - 32
        height: content.implicitHeight + 3 + (root.dictating ? 5 : 3)

        Behavior on height { NumberAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }

        Rectangle {
            objectName: "focusHalo"
            anchors.fill: parent
            anchors.margins: -3
            radius: 23
            color: Qt.alpha(Theme.accent, 0.12)
            opacity: root.focused && !root.dictating ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
        }

        DictationGlow {
            anchors.fill: parent
            meter: root.dictation.meter
            isActive: root.dictating
            accent: Theme.accent
            cornerRadius: 20

            BoxShadow {
                caster: Qt.rect(0, 1, field.width, field.height)
                corner: 20
                tint: Theme.shadowTint(0x000000, 0.03)
                blur: 1
            }
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: Theme.surface
            }
            // The edge takes the accent with focus and gives way to the glow's own while
            // dictating, easing as the halo does.
            Rectangle {
                objectName: "fieldBorder"
                anchors.fill: parent
                radius: 20
                color: Theme.token("clear")
                border.width: 1
                border.color: root.focused ? Theme.accent : Theme.border
                opacity: root.dictating ? 0 : 1
                Behavior on border.color { ColorAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
                Behavior on opacity { NumberAnimation { duration: Theme.motion(180); easing.type: Easing.Bezier; easing.bezierCurve: Theme.quickEaseCurve } }
            }
        }

        Column {
            id: content
            x: 14
            y: 3
            width: field.width - 14 - 5
            spacing: 4

            Item {
                width: content.width
                height: Math.max(input.implicitHeight + 12, root.dictating ? 0 : 30)

                TextInput {
                    id: input
                    objectName: "askInput"
                    anchors.verticalCenter: parent.verticalCenter
                    // 4 of the field's own trailing room, and 4 more before the buttons.
                    width: parent.width - 4 - (root.dictating ? 0 : trailing.width + 4)
                    clip: true
                    text: root.model.chat.query
                    font: {
                        const face = Theme.appFont("Satoshi-Regular", 13.5)
                        face.letterSpacing = -0.135
                        return face
                    }
                    color: Theme.neutral900
                    selectionColor: Qt.alpha(Theme.accent, 0.22)
                    selectedTextColor: Theme.ink
                    selectByMouse: true
                    onTextEdited: root.model.chat.query = input.text
                    onAccepted: root.model.send(root.store)
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Ask a question about this note")

                    Text {
                        objectName: "placeholder"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        visible: input.text === ""
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        text: root.dictating ? qsTr("Listening... speak now")
                            : root.dictation.isTranscribing ? qsTr("Transcribing speech...")
                            : qsTr("Ask a question about this note...")
                        font: {
                            const face = Theme.appFont(root.dictating ? "Satoshi-Medium" : "Satoshi-Regular", 13.5)
                            face.letterSpacing = -0.135
                            return face
                        }
                        color: root.dictating ? Theme.accent : Theme.neutral400
                        Accessible.ignored: true
                    }
                }

                Row {
                    id: trailing
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.dictating
                    spacing: 6

                    DictationMicButton {
                        id: mic
                        objectName: "micButton"
                        size: 30
                        iconSize: 17
                        isListening: false
                        isTranscribing: root.dictation.isTranscribing
                        enabled: !root.model.chat.isAnswering && !root.dictation.isTranscribing
                        onClicked: root.model.toggleDictation(root.store)
                        onHoveredChanged: if (mic.hovered) root.model.chat.prewarmDictation(root.store)
                    }
                    DrawerSendButton {
                        objectName: "sendButton"
                        canSend: root.model.chat.canSend
                        onClicked: root.model.send(root.store)
                    }
                }
            }

            DictationControls {
                objectName: "dictationControls"
                x: -9
                width: content.width + 9
                visible: root.dictating
                dictation: root.dictation
                accent: Theme.accent
                size: 30
                canSend: !root.model.chat.isAnswering
                onSend: root.model.send(root.store)
            }
        }
    }
}
