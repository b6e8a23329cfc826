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
    // A line's height as the field's document lays it (the font's height in whole pixels), with
    // the space the title sets between its lines.
    readonly property real lineHeight: Math.ceil(fieldMetrics.height) + priv.lineSpacing

    implicitHeight: Math.min(field.contentHeight,
                             root.maxLines > 0 ? root.maxLines * root.lineHeight : field.contentHeight) + 8
    height: implicitHeight

    QtObject {
        id: priv

        readonly property real lineSpacing: 1.7
        readonly property font titleFont: {
            const face = Theme.appFont("Satoshi-Bold", 34);
            face.letterSpacing = -0.85;
            return face;
        }
        // 1 while the field has the focus, 0 while not: focus changes ease in on the quick
        // curve, hover changes show at once.
        property real focusLevel: field.activeFocus ? 1 : 0

        Behavior on focusLevel {
            NumberAnimation {
                duration: Theme.quickEaseDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: Theme.quickEaseCurve
            }
        }
    }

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
        color: Theme.borderTint(0x000000, 0.035 * priv.focusLevel
                                + (hover.hovered ? 0.02 : 0) * (1 - priv.focusLevel))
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
            font: priv.titleFont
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

            TextLineSpacing {
                document: field.textDocument
                spacing: priv.lineSpacing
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
