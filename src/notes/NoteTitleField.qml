import QtQuick
import Vesko.Design
import Vesko.Notes
import Vesko.Store

// The editable title of a note, in plain text. Typing goes to the store at once; Return or a line
// break ends editing; leaving the field stores "Untitled" for a blank title and saves now.
Item {
    id: root

    required property WorkspaceStore store
    required property string noteId
    // 0: no limit; the transcript view shows at most 2 lines.
    required property int maxLines

    readonly property bool focused: field.activeFocus
    readonly property real lineHeight: fieldMetrics.height

    implicitHeight: Math.min(field.contentHeight,
                             root.maxLines > 0 ? root.maxLines * root.lineHeight : field.contentHeight) + 8
    height: implicitHeight

    NoteTitleEditor {
        id: editor
        store: root.store
        noteId: root.noteId
    }

    FontMetrics {
        id: fieldMetrics
        font: field.font
    }

    HoverHandler {
        id: hover
    }

    Rectangle {
        x: -6
        width: root.width + 6
        height: root.height
        radius: 6
        color: field.activeFocus ? Theme.borderTint(0x000000, 0.035)
             : hover.hovered ? Theme.borderTint(0x000000, 0.02) : Theme.token("clear")

        Behavior on color {
            ColorAnimation {
                duration: Theme.motion(150)
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

    Item {
        x: 0
        y: 4
        width: root.width - 6
        height: root.height - 8
        clip: root.maxLines > 0

        TextEdit {
            id: field
            objectName: "titleField"

            width: parent.width
            text: editor.title
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            persistentSelection: false
            font: Theme.appFont("Satoshi-Bold", 34)
            color: Theme.ink
            selectionColor: Theme.accentSurface
            selectedTextColor: Theme.ink
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: qsTr("Note title")
            Accessible.description: editor.title

            onTextChanged: {
                if (field.text === editor.title)
                    return;
                if (editor.edit(field.text))
                    field.focus = false;
            }
            onActiveFocusChanged: {
                if (field.activeFocus)
                    editor.endOnPressOutside(field);
                else
                    editor.finishEditing();
            }
            Keys.onReturnPressed: field.focus = false
            Keys.onEnterPressed: field.focus = false
            Keys.onEscapePressed: event => {
                field.focus = false;
                event.accepted = false;
            }
        }

        Text {
            objectName: "titlePlaceholder"
            visible: editor.title.length === 0 && field.text.length === 0
            text: qsTr("Untitled")
            textFormat: Text.PlainText
            font: field.font
            color: Theme.gray400
            Accessible.ignored: true
        }
    }
}
