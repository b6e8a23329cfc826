import QtQuick
import Vesko.Act
import Vesko.Design

// The output inside the card's grey panel: the rows of its kind, then its main text (an editor
// while editing, else selectable text cut to a preview), then "Show full draft" / "Show less".
Column {
    id: root

    required property ActPlanCardModel card
    required property ActPlanPalette colors

    spacing: 0

    // E-mail: recipients (editable while the plan is pending) and subject.
    ActDraftField {
        objectName: "toRow"
        visible: root.card.kind === "email"
        width: root.width
        label: qsTr("To")
        colors: root.colors

        ActPlanAddressField {
            width: parent.width
            card: root.card
            colors: root.colors
            placeholder: qsTr("Add recipient email")
            accessibleName: qsTr("Recipients")
            readOnlyText: root.card.email.recipientsText
        }
    }

    ActDraftField {
        objectName: "subjectRow"
        visible: root.card.kind === "email"
        width: root.width
        label: qsTr("Subject")
        colors: root.colors

        ActPlanTextField {
            objectName: "subjectField"
            visible: root.card.editing
            width: parent.width
            colors: root.colors
            text: root.card.email.subject
            Accessible.name: qsTr("Subject")
            onTextEdited: root.card.email.subject = text
        }

        VeskoText {
            objectName: "subjectText"
            visible: !root.card.editing
            width: parent.width
            text: root.card.email.subjectText
            wrapMode: Text.Wrap
            font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
            color: root.colors.valueInk
        }
    }

    ActDraftField {
        objectName: "noteRow"
        visible: root.card.kind === "note"
        width: root.width
        label: qsTr("Note")
        colors: root.colors

        ActPlanTextField {
            objectName: "noteTitleField"
            visible: root.card.editing
            width: parent.width
            colors: root.colors
            text: root.card.note.title
            Accessible.name: qsTr("Note title")
            onTextEdited: root.card.note.title = text
        }

        VeskoText {
            objectName: "noteTitleText"
            visible: !root.card.editing
            width: parent.width
            text: root.card.note.title
            wrapMode: Text.Wrap
            font: Theme.variableFont("Inter-Regular", 13.5, 500, 14)
            color: root.colors.valueInk
        }
    }

    Loader {
        objectName: "inviteFields"
        active: root.card.kind === "calendarEvent"
        visible: active
        width: root.width
        sourceComponent: ActPlanInviteFields {
            width: root.width
            card: root.card
            colors: root.colors
        }
    }

    Loader {
        objectName: "slackDraft"
        active: root.card.kind === "slackMessage"
        visible: active
        width: root.width
        sourceComponent: ActSlackDraft {
            width: root.width
            card: root.card
            colors: root.colors
        }
    }

    Loader {
        objectName: "tasksDraft"
        active: root.card.kind === "tasks"
        visible: active
        width: root.width
        sourceComponent: ActTasksDraft {
            width: root.width
            card: root.card
            colors: root.colors
        }
    }

    Item {
        visible: root.card.showsEditor
        width: root.width
        height: visible ? bodyEditor.implicitHeight + 10 : 0

        ActPlanTextEditor {
            id: bodyEditor
            objectName: "bodyEditor"
            y: 10
            width: parent.width
            colors: root.colors
            minimumHeight: root.card.editorMinHeight
            maximumHeight: 320
            borderColor: root.colors.accent
            accessibleName: root.card.editorName
            text: root.card.mainText
            onEdited: text => {
                if (root.card.showsEditor)
                    root.card.mainText = text;
            }
        }
    }

    ActPlanSelectableText {
        objectName: "bodyText"
        visible: root.card.showsText
        width: root.width
        topPadding: 10
        colors: root.colors
        plainText: root.card.shownText
        lineSpacing: 4.2
        font: Theme.variableFont("Inter-Regular", 14, 400, 14)
    }

    ActPlanTextLink {
        objectName: "expandToggle"
        visible: root.card.showsToggle
        topPadding: 6
        title: root.card.toggleTitle
        colors: root.colors
        onClicked: root.card.toggleExpanded()
    }
}
