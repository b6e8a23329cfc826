import QtQuick
import Vesko.Design
import Vesko.Transcript

// The inline editor that takes a speaker pill's place: type a name and save it (Return or the
// check button) for every turn of the speaker or for this turn alone, or pick another speaker
// of the note for this turn, or cancel (the cross, or Escape while typing). It decides nothing:
// its owner gets the outcome and closes it. The name and the flag are the owner's.
Item {
    id: root

    required property string currentSpeakerName
    required property string colorToken
    required property string checkboxLabel
    required property SwitchSpeakersModel otherSpeakers
    required property string label
    required property bool applyToAll

    // The field's text as typed (not trimmed) and the flag; or a speaker's id and false.
    signal commit(string label, bool applyToAll)
    signal cancel
    signal labelEdited(string label)
    signal applyToAllToggled

    implicitWidth: column.implicitWidth + 16
    implicitHeight: column.implicitHeight + 16
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("Edit speaker")

    function submit() {
        root.commit(field.text, root.applyToAll);
    }

    KeyMonitor {
        handler: event => {
            if (event.key !== Qt.Key_Escape || !field.activeFocus)
                return false;
            root.cancel();
            return true;
        }
    }

    ShadowStack {
        anchors.fill: parent
        layers: [{ color: Theme.shadowTint(0x000000, 0.08), radius: 8, x: 0, y: 4 }]

        Rectangle {
            width: root.width
            height: root.height
            radius: 8
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.neutral200
        }
    }

    Column {
        id: column
        x: 8
        y: 8
        spacing: 6

        Row {
            spacing: 6

            Rectangle {
                objectName: "editorDot"
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: Theme.token(root.colorToken)
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 140
                height: field.implicitHeight + 6
                radius: 4
                color: field.activeFocus ? Theme.surface : Theme.neutral100
                border.width: 1
                border.color: field.activeFocus ? Theme.accent : Theme.neutral300

                TextInput {
                    id: field
                    objectName: "speakerNameField"
                    x: 6
                    y: 3
                    width: parent.width - 12
                    clip: true
                    text: root.label
                    font: Theme.appFont("Satoshi-Bold", 12.5)
                    color: Theme.neutral900
                    selectByMouse: true
                    activeFocusOnTab: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: qsTr("Speaker name")
                    onTextEdited: root.labelEdited(field.text)
                    onAccepted: root.submit()
                }

                Text {
                    x: 6
                    y: 3
                    visible: field.text.length === 0
                    text: qsTr("Speaker name")
                    textFormat: Text.PlainText
                    font: field.font
                    color: Theme.neutral400
                    Accessible.ignored: true
                }
            }

            SquareGlyphButton {
                objectName: "saveSpeaker"
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\u2713"
                glyphSize: 12
                foreground: Theme.white
                fill: Theme.accent
                hoverFill: Theme.token("accentHover")
                helpText: qsTr("Save speaker name (Enter)")
                Accessible.name: qsTr("Save speaker name")
                onClicked: root.submit()
            }

            SquareGlyphButton {
                objectName: "cancelSpeaker"
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\u2715"
                glyphSize: 11
                foreground: Theme.neutral500
                hoverForeground: Theme.neutral900
                fill: Theme.neutral100
                hoverFill: Theme.neutral200
                border: Theme.neutral200
                helpText: qsTr("Cancel (Esc)")
                Accessible.name: qsTr("Cancel")
                onClicked: root.cancel()
            }
        }

        Row {
            objectName: "switchRow"
            visible: chips.count > 0
            spacing: 6

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Switch:")
                textFormat: Text.PlainText
                font: Theme.appFont("Satoshi-Medium", 11)
                color: Theme.neutral500
            }

            Repeater {
                id: chips
                model: root.otherSpeakers

                SwitchSpeakerChip {
                    required property string speakerId
                    required property string colorToken

                    objectName: "switchChip_" + speakerId
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    dotColor: Theme.token(colorToken)
                    onClicked: root.commit(speakerId, false)
                }
            }
        }

        Item {
            implicitWidth: checkbox.implicitWidth
            implicitHeight: checkbox.implicitHeight + 2

            ApplyToAllCheckbox {
                id: checkbox
                objectName: "applyToAll"
                y: 2
                width: implicitWidth
                height: implicitHeight
                isOn: root.applyToAll
                text: root.checkboxLabel
                onToggled: root.applyToAllToggled()
            }
        }
    }

    // The field takes the focus just after the card opens.
    Component.onCompleted: Qt.callLater(() => field.forceActiveFocus())
}
